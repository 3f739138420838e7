// The word buffer, font marking and the escape sequences of text lines.
#pragma once

#include <cstdint>

namespace norva {

int16_t Addword(const char* bytes, int n); // 0, or 1 after " word too long"
void Endfont();
void Endword();

} // namespace norva
