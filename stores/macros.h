// The macro table and the line store of macro bodies.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/state.h"
#include "stores/strings.h"

namespace norva {

// The first two characters of a key (0 for none), which choose its bits of the name filters
// (Macknown, aliased, aliased_strings): the first shifted over the second, folded.
inline std::size_t Namefold(std::string_view key, int shift) {
    const std::size_t first = key.size() > 0 ? static_cast<unsigned char>(key[0]) : 0;
    const std::size_t second = key.size() > 1 ? static_cast<unsigned char>(key[1]) : 0;
    return first << shift ^ second;
}

// The bit of Macknown for a key.
inline std::size_t Knownbit(std::string_view key) {
    return Namefold(key, 4) & (Knownbits - 1);
}
static_assert(Knownbits == 1 << 12); // the fold of two bytes shifted by 4

// The bit of Stores::aliased and aliased_strings for a key.
inline std::size_t Aliasbit(std::string_view key) {
    return Namefold(key, 2) & (Aliasbits - 1);
}
static_assert(Aliasbits == 1 << 10); // the fold of two bytes shifted by 2

std::string_view Findalias(const Formatter& f, std::string_view name);
std::string_view Findregisteralias(const Formatter& f, std::string_view name);

// The name an alias of .als stands for, or the name itself; Aliasedregister for .aln. Most
// names are asked for with no alias of theirs: that is told at once.
inline std::string_view Aliasedobject(const Formatter& f, std::string_view name) {
    if (f.stores.object_aliases.empty() || !f.stores.aliased[Aliasbit(name)]) return name;
    return Findalias(f, name);
}
inline std::string_view Aliasedstring(const Formatter& f, std::string_view name) {
    if (f.stores.object_aliases.empty() || !f.stores.aliased_strings[Aliasbit(name)]) return name;
    return Findalias(f, name);
}
inline std::string_view Aliasedregister(const Formatter& f, std::string_view name) {
    return f.stores.register_aliases.empty() ? name : Findregisteralias(f, name);
}
// Makes alias stand for the macro, request or (with string) string target.
void Addalias(Formatter& f, const std::string& alias, const std::string& target, bool string);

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
// \$, or the pair \\ before a $, which the substitution leaves as it is), and the marks the
// router looks for: a quote or hash that may begin a comment (\" or \#), a star that may
// interpolate a string (\*).
namespace Bodyline {
constexpr std::uint8_t arguments = 1;
constexpr std::uint8_t marks = 2;
constexpr std::uint8_t unknown = arguments | marks; // a line not stored: scan it
} // namespace Bodyline

} // namespace norva
