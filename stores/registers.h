// Number registers.
#pragma once

#include <string_view>

#include "base/state.h"

namespace norva {

int Looknum(const char* name, int value, int16_t set);
// The row of the register of that whole name, or -1: a lookup that copies nothing.
int Findnum(std::string_view name);
void Delnum(int index);

} // namespace norva
