// The macro table and the line store of macro bodies.
#pragma once

#include <string_view>

#include "base/state.h"

namespace norva {

// The name an alias of .als stands for, or the name itself; Aliasedregister for .aln.
std::string_view Aliasedobject(const Formatter& f, std::string_view name);
std::string_view Aliasedregister(const Formatter& f, std::string_view name);

int Lookmacro(Formatter& f, const char* name, int16_t create);
// The row of the macro of that name (its first two characters in the specified language), or
// -1: a lookup that copies nothing.
int Findmacro(Formatter& f, std::string_view name);
void Delmacro(Formatter& f, int index);
// Moves the body of the macro at index to the end of the line store, so that lines can be
// appended to it (.am).
void Reopenmacro(Formatter& f, int index);
// Appends a body line to the macro at index; the run ends when the line store is full.
void Addmline(Formatter& f, int index, const char* line);

} // namespace norva
