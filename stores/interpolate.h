// Interpolation in copy mode: the strings and registers a text names, replaced by their values.
#pragma once

#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace norva {

struct Formatter;

// text with every \*x, \*(xy, \*[name] replaced by the string's value and every \nx, \n(xy,
// \n[name] by the register's value (interpolated strings are read again, to a bounded depth);
// other escapes stay.
std::string Interpolate(Formatter& f, std::string_view text);

// The text of a message (.tm, .tm1, .tmc, .ab) as groff reads it in copy mode: strings and
// registers interpolated, \\ a backslash, \t a tab, and the macro arguments of a line outside
// any macro nothing.
std::string Messagetext(Formatter& f, const char* text);

// Whether the text may hold \* or \n (a cheap test before Interpolate).
inline bool Interpolates(const char* text) {
    for (const char* p = std::strchr(text, '\\'); p != nullptr; p = std::strchr(p + 1, '\\'))
        if (p[1] == '*' || p[1] == 'n') return true;
    return false;
}

// The value of the string that \*[name args] names: with arguments, \$1 ... in it stand for
// them (\$* and \$@ for all, \$0 for the name), as groff reads a string called with arguments.
std::string Stringcall(Formatter& f, const std::string& call);

// A name given as a request argument, with the strings and registers it holds interpolated
// (.nr H\n(Hl +1 names the register H1 when Hl is 1).
std::string Argumentname(Formatter& f, std::string_view word);

// A name whose only escapes are plain register escapes (\nx, \n(xy, \n[name], no sign) with the
// registers' values put in, as Interpolate puts them, into a buffer of the caller's: the names
// of indexed registers (an-saved-margin\n[an-level]) without an allocation. Empty, with out
// unused, for a name with any other escape and for one that does not fit; the text in out
// ends in a NUL.
using Composedname = std::array<char, 64>;
std::string_view Composename(Formatter& f, std::string_view name, Composedname& out);
// The name after an escape letter at p, as Readescname reads it, with the escapes inside a
// bracketed name interpolated (\n[a\n[b]]); returns the position after the name.
const char* Readname(Formatter& f, const char* p, std::string& name);

} // namespace norva
