// Number registers.
#pragma once

#include "driver/state.h"

namespace norva {

int16_t Looknum(const char* name, int16_t value, int16_t set);
void Delnum(int16_t index);

} // namespace norva
