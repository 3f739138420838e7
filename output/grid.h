// The character grid: an output line whose text moves back over itself (\h with a negative
// distance, \z, \Z, \h'|N') is set cell by cell, as a terminal device of groff sets it.
#pragma once

#include <string>
#include <string_view>

#include "base/formatter.h"

namespace norva {

// The line as the device shows it: on the overstrike device each cell holds the characters set
// in it in their order, joined by backspaces, and an empty cell is a blank; a device of escape
// strings moves back with a backspace, as the terminal does. The motion bytes (Backmotion) are
// gone from what comes out.
void Setongrid(const DeviceState& device, std::string_view line, std::string& out);

} // namespace norva
