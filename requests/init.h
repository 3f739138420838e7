// The initialization requests of the library files (^b, ^c, ^f, ^l, ^r) and the position markers.
#pragma once

#include <cstdint>

namespace norva {

int16_t Doinitb(const char* line, int16_t brk);
int16_t Doinitc(const char* line, int16_t brk);
int16_t Doinitf(const char* line, int16_t brk);
int16_t Doinitr(const char* line, int16_t brk);
// ^l: the extended language from here to the end of the run.
int16_t Doinitl(const char* line, int16_t brk);
int16_t Doposition(const char* line, int16_t brk); // ^# and ^=

} // namespace norva
