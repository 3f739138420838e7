// The macro table and the line store of macro bodies.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/state.h"

namespace norva {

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

// What a stored body line holds, told once when it is stored (Stores::Mlineflags), so that the
// expansion scans only the lines that need it: a backslash before a dollar (an argument escape
// \$, or the pair \\ before a $, which the substitution leaves as it is), and a quote or hash
// that may begin a comment (\" or \#).
namespace Bodyline {
constexpr std::uint8_t arguments = 1;
constexpr std::uint8_t comment_marks = 2;
constexpr std::uint8_t unknown = arguments | comment_marks; // a line not stored: scan it
} // namespace Bodyline

} // namespace norva
