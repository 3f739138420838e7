// The word buffer, font marking and the escape sequences of text lines.
#pragma once

#include <cstdint>

namespace norva {

struct Formatter;

int16_t Addword(Formatter& f, const char* bytes, int n); // 0, or 1 after " word too long"
// Whether n bytes go into the word at once in the current font, none of them failing.
bool Fitsatonce(Formatter& f, int n);
void Endfont(Formatter& f);
// Appends the n bytes of one character (a UTF-8 sequence) in the current font, overstriking the
// whole character; 1 after " word too long".
int16_t Addchar(Formatter& f, const char* bytes, int n);
// Appends n blanks that belong to the word (unbreakable, in no font); 1 after " word too long".
int16_t Addblanks(Formatter& f, int n);
void Endword(Formatter& f);

} // namespace norva
