// The output device: built-in devices and the configuration file device.cf.
#pragma once

#include "base/state.h"

namespace norva {

int16_t Readdev(Formatter& f); // 0 on success, 1 after its messages

// Decodes an escape string; null after its message.
Strptr Convstr(Formatter& f, const char* text, int16_t& len);

// Splits and decodes a font line "NAME=ESCAPES"; the string's length, or negative on failure.
int Readfont(Formatter& f, const char* device, const char* text, Strptr& name, Strptr& str);

} // namespace norva
