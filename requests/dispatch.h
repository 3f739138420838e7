// The request table.
#pragma once

#include <cstdint>

namespace norva {

using Handler = void (*)(const char* line, int16_t brk);

void Dispatch(const char* line, int16_t brk);

} // namespace norva
