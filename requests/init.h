// The initialization requests of the library files (^b, ^c, ^f, ^l, ^r) and the position markers.
#pragma once

#include "base/command.h"

namespace norva {

void Doinitb(const char* line, Break brk);
void Doinitc(const char* line, Break brk);
void Doinitf(const char* line, Break brk);
void Doinitr(const char* line, Break brk);
// ^l: the extended language from here to the end of the run.
void Doinitl(const char* line, Break brk);
void Doposition(const char* line, Break brk); // ^# and ^=

} // namespace norva
