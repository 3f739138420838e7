// The request table.
#pragma once

#include <cstdint>

#include "output/command.h"

namespace norva {

using Handler = int16_t (*)(const char* line, Break brk);

int16_t Dispatch(const char* line, Break brk);

} // namespace norva
