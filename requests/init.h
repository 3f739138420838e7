// The initialization requests of the library files (^b, ^c, ^f, ^l, ^r) and the position markers.
#pragma once

#include "base/command.h"

namespace norva {

struct Formatter;

void Doinitb(Formatter& f, const char* line, Break brk);
void Doinitbext(Formatter& f, const char* line, Break brk);
void Doinitc(Formatter& f, const char* line, Break brk);
void Doinith(Formatter& f, const char* line, Break brk);
void Doinitf(Formatter& f, const char* line, Break brk);
void Doinitr(Formatter& f, const char* line, Break brk);
// ^l: the extended language from here to the end of the run.
void Doinitl(Formatter& f, const char* line, Break brk);
void Doposition(Formatter& f, const char* line, Break brk); // ^# and ^=

} // namespace norva
