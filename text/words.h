// The word buffer, font marking and the escape sequences of text lines.
#pragma once

#include <array>
#include <cstdint>

#include "base/formatter.h"

namespace norva {

// Whether n bytes of roman text go into the word at once (the word is roman and has room).
inline bool Romanfits(const Formatter& f, int n) {
    return f.env.Font != 'B' && f.env.Font != 'I' && f.env.Wfont == 'R' && n >= 0 &&
           f.env.Wlen + n <= Wbufsize - 1;
}

// Whether n bytes go into the word at once in the current font, none of them failing (asked of
// every run of plain characters).
inline bool Fitsatonce(const Formatter& f, int n) {
    if (Romanfits(f, n)) return true;
    const int most = f.env.Font == 'B' ? 5 : 3; // the bytes of an overstruck bold or italic byte
    return f.device.Devtype == 0 && f.env.Wfont == 'R' &&
           (f.env.Font == 'B' || f.env.Font == 'I') && n >= 0 &&
           f.env.Wlen + most * n <= Wbufsize - 1;
}

int16_t Addword(Formatter& f, const char* bytes, int n); // 0, or 1 after " word too long"
void Endfont(Formatter& f);
// Appends the n bytes of one character (a UTF-8 sequence) in the current font, overstriking the
// whole character; 1 after " word too long".
int16_t Addchar(Formatter& f, const char* bytes, int n);
// Appends n blanks that belong to the word (unbreakable, in no font); 1 after " word too long".
int16_t Addblanks(Formatter& f, int n);
void Endword(Formatter& f);

// Room for the underlined form of a hyphen string: three bytes for each byte of a short one.
using HyphenForm = std::array<char, 3 * 64 + 1>;
// The hyphen that breaks a word, as the current font shows it: in the extended language an
// italic hyphen on the overstrike device is underlined like the word's other characters (made
// in form); else, or when it is too long for form, the hyphen itself.
const char* italicHyphen(const Formatter& f, const char* hyphen, HyphenForm& form);

// Appends n bytes already rendered for the device (a piece of text set alone), width columns.
int16_t Addrendered(Formatter& f, const char* bytes, int n, int width);

// Moves the position n columns back over what the word holds: a motion byte each (the output
// pass sets such a line on the character grid); the word's width goes down by n.
int16_t Addbackmotion(Formatter& f, int n);

} // namespace norva
