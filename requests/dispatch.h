// The request table.
#pragma once

#include <cstdint>

namespace norva {

using Handler = int16_t (*)(const char* line, int16_t brk);

int16_t Dispatch(const char* line, int16_t brk);

} // namespace norva
