// The initialization requests of the library files (^b, ^c, ^f, ^l, ^r) and the position markers.
#pragma once

#include <cstdint>

#include "output/command.h"

namespace norva {

int16_t Doinitb(const char* line, Break brk);
int16_t Doinitc(const char* line, Break brk);
int16_t Doinitf(const char* line, Break brk);
int16_t Doinitr(const char* line, Break brk);
// ^l: the extended language from here to the end of the run.
int16_t Doinitl(const char* line, Break brk);
int16_t Doposition(const char* line, Break brk); // ^# and ^=

} // namespace norva
