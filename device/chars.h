// Named characters and the hyphen of each font.
#pragma once

#include <cstdint>

namespace norva {

int Lookchar(const char* name, int16_t width, const char* str, int16_t define);
int16_t Lookhyph(const char* str, int16_t width, int16_t define);

} // namespace norva
