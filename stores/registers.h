// Number registers.
#pragma once

#include <string_view>

#include "base/state.h"

namespace norva {

int Looknum(Formatter& f, const char* name, int value, int16_t set);
// The row of the register of that whole name, or -1: a lookup that copies nothing.
int Findnum(Formatter& f, std::string_view name);
void Delnum(Formatter& f, int index);

} // namespace norva
