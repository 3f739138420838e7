// The word buffer, font marking and the escape sequences of text lines.
#pragma once

#include <array>
#include <cstdint>

#include "base/formatter.h"
#include "device/links.h"

namespace norva {

// Whether the font is written in a form of its own (bold, italic, bold italic), not plainly.
inline bool Styled(char font) {
    return font != 'R' && (font == 'B' || font == 'I' || font == Bolditalic);
}

// Whether n bytes of roman text go into the word at once (the word is roman and has room).
inline bool Romanfits(const Formatter& f, int n) {
    return !Styled(f.env.Font) && f.env.Wfont == 'R' && n >= 0 && f.env.Wlen + n <= Wbufsize - 1;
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
// Opens the link in force in the word being built (where a word or a piece of a word broken at
// a hyphen starts, and where a link starts inside a word), and closes it (where the text's link
// ends or changes inside a word, and at the end of a word): so each word carries its link, as it
// carries its fonts, and no link crosses a line end.
void openWordLink(Formatter& f);
void closeWordLink(Formatter& f);

// Room for the underlined form of a hyphen string (three bytes for each byte of a short one),
// or for a hyphen in its font and link on the terminal device.
using HyphenForm = std::array<char, 3 * 64 + Maxlinklength + 64>;
// The hyphen that breaks a word, as the current font shows it (made in form): in the extended
// language an italic hyphen on the overstrike device is underlined like the word's other
// characters; on the terminal device a hyphen is in the word's font and link; else, or when it
// is too long for form, the hyphen itself.
const char* fontedHyphen(const Formatter& f, const char* hyphen, HyphenForm& form);

// Inserts counts[k] bytes of fill at each place places[k] of the word (ascending byte offsets
// within it), each place as wide as its count; 1 after " word too long".
int16_t Padword(Formatter& f, const int16_t* places, const int16_t* counts, int n, char fill);

// Appends n bytes already rendered for the device (a piece of text set alone), width columns.
int16_t Addrendered(Formatter& f, const char* bytes, int n, int width);

// Moves the position n columns back over what the word holds: a motion byte each (the output
// pass sets such a line on the character grid); the word's width goes down by n.
int16_t Addbackmotion(Formatter& f, int n);

} // namespace norva
