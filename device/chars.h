// Named characters and the hyphen of each font.
#pragma once

#include <cstdint>

namespace norva {

struct Formatter;

int Lookchar(Formatter& f, const char* name, int16_t width, const char* str, int16_t define);
int16_t Lookhyph(Formatter& f, const char* str, int16_t width, int16_t define);

} // namespace norva
