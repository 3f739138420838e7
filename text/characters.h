// Characters of the extended language: named characters by any name, from the glyph table of the
// library or the device's own characters, and UTF-8 input, each in the locale's rendering.
#pragma once

#include <string>
#include <string_view>

#include "text/scan.h"

namespace norva {

struct Formatter;

// Characters defined with .char: the text that stands for each (null when none), defined and
// removed by name.
const std::string* Userchar(Formatter& f, std::string_view name);
void Defineuserchar(Formatter& f, std::string_view name, std::string_view text);
void Removeuserchar(Formatter& f, std::string_view name);
// Whether the character name can be shown: defined with .char, an ordinary or UTF-8 character,
// or in the glyph table (.fchar and .schar define only the characters that can't).
bool Hasglyph(Formatter& f, std::string_view name);

// The rendering of a named character: one defined with .char, the glyph table's (UTF-8 or ASCII, as
// the locale is), else the device's character; false when the name is unknown.
bool Namedtext(Formatter& f, std::string_view name, std::string& bytes, int& width,
               bool user = true);

// Appends the named character to the word; an unknown name appends nothing. s.p goes to rest.
// With user false a character defined with .char is passed over (\- is not the - redefined).
Step Namedcharacter(Formatter& f, Scan& s, const std::string& name, const char* rest,
                    bool user = true);

// The character of UTF-8 input at s.p (its first byte is 0x80 or above): itself in a UTF-8
// locale, an invalid byte as the replacement character; in the C locale its ASCII rendering.
Step Inputcharacter(Formatter& f, Scan& s);

// The rendering of the input character that starts at p (0x80 or above): its bytes and width;
// returns the bytes it takes in the input.
int Inputtext(Formatter& f, const char* p, std::string& bytes, int& width);

} // namespace norva
