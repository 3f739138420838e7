// Number registers.
#pragma once

#include "driver/state.h"

namespace norva {

int Looknum(const char* name, int value, int16_t set);
void Delnum(int index);

} // namespace norva
