// The initialization requests of the library files (^b, ^c, ^f, ^l, ^r) and the position markers.
#pragma once

#include <cstdint>

namespace norva {

void Doinitb(const char* line, int16_t brk);
void Doinitc(const char* line, int16_t brk);
void Doinitf(const char* line, int16_t brk);
void Doinitr(const char* line, int16_t brk);
// ^l: the extended language from here to the end of the run.
void Doinitl(const char* line, int16_t brk);
void Doposition(const char* line, int16_t brk); // ^# and ^=

} // namespace norva
