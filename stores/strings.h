// String helpers and the table of named strings.
#pragma once

#include <string_view>

#include "base/state.h"

namespace norva {

Strptr Newstr(Formatter& f, const char* s);
Strptr Newstr(Formatter& f, const char* s,
              std::size_t n); // a copy of n bytes (NULs included) and a NUL
int16_t Freestr(Strptr& s);

// Counts change more bytes of string values and macro bodies held (fewer when negative). In the
// extended language a run that would hold more than Maxstoredbytes ends there: a string or a
// macro grown in a loop.
void Accountstored(Formatter& f, long change);

// The n-th blank- or tab-separated field of line (n from 1), or null. With copy non-zero the
// result is a new string kept in Fieldstr until the next copying call or until a caller takes
// it over with std::move(Fieldstr).
const char* Field(Formatter& f, int16_t n, const char* line, int16_t copy);

// A request argument name: blanks skipped, then two characters. Returns 0 (no name), 1 (the
// text ends after the first character) or 2.
int16_t Getname(const char* text, Name& name);

// The name after an escape letter at p: one character, or two after "(". Returns the position
// of the last character consumed (the name's last character, or the NUL when the text ends).
const char* Getescname(const char* p, Name& name);

// A decimal integer as the standard conversion reads it (leading white space, an optional sign,
// digits; 0 when there are none), kept within the 16-bit range.
int16_t Atoi16(const char* s);

// Two-byte key of a name: the second byte is 0 for a blank, a tab or no second character.
std::array<char, 2> Namekey(const char* name);
// Orders two keys as unsigned bytes, the first byte first; a 0 second byte sorts first. Keys
// with a 0 first byte are equal whatever follows.
inline int Keyorder(const std::array<char, 2>& key) {
    const auto first = static_cast<unsigned char>(key[0]);
    return first == 0 ? 0 : first << 8 | static_cast<unsigned char>(key[1]);
}
inline int Keycompare(const std::array<char, 2>& a, const std::array<char, 2>& b) {
    const int x = Keyorder(a), y = Keyorder(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

const char* Lookstr(Formatter& f, const char* name, const char* value, int16_t set);
void Delstr(Formatter& f, int index);
// Defines the named string with exactly this value (no quotes dropped).
void Setstr(Formatter& f, const char* name, std::string_view value);
// Appends tail (up to a NUL in it) to the named string, defining it when there is none.
void appendString(Formatter& f, const char* name, std::string_view tail);

} // namespace norva
