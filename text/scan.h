// Internals of pass 2 shared by the line scan (pass2.cpp) and the escapes (escapes.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/command.h"

namespace norva {

struct Formatter;

// The text still to be scanned after an interpolation: 254 bytes and a NUL at most; a mebibyte
// in the extended language, which bounds a string that doubles itself.
constexpr int Rescansize = 256;
constexpr int Extrescansize = 1 << 20;
// Interpolations allowed in one line, so that a string that names itself cannot loop.
constexpr int Maxinterpolations = 200;
constexpr int Extinterpolations = 20000;
// Bytes that the rescans of one line may copy in all: with the two bounds above alone, a line
// that keeps growing to the size of the rescan area would be copied 20000 times.
constexpr std::size_t Maxrescanned = std::size_t{1} << 25;

// The state of scanning one text line.
constexpr int Maxfieldpads = 32;

struct Scan {
    const char* p = nullptr;     // next character to examine
    int16_t spaces = 0;          // blanks since the last word ended
    bool inword = false;         // a word is started and not yet ended
    char mark = 0;               // '.' after a sentence-ending character
    bool after_sentence = false; // the blanks since the last word follow the end of a sentence
    int words = 0;               // words of the line sent so far
    bool unbroken = false;       // the word began with \%: no break at its hyphens
    int interpolations = 0;
    std::size_t rescanned = 0;         // bytes copied by the rescans of this line
    int area = 0;                      // which of the two rescan areas holds the text being scanned
    std::array<std::string, 2> rescan; // the text after the interpolations, two by turns
    // A field of .fc being set: where it began on the input line, and the places in the word of
    // its padding characters (those beyond Maxfieldpads are none).
    bool field_open = false;
    int field_start = 0;
    int field_pad_count = 0;
    std::array<int16_t, Maxfieldpads> field_pads;
};

enum class Step { Go, Stop }; // Stop: the handling of the line ends at once

// The escape at s.p (the character after a backslash); leaves s.p where the scan goes on.
Step Escape(Formatter& f, Scan& s);
// The escapes of the extended language (escapes_ext.cpp).
Step Extendedescape(Formatter& f, Scan& s);

// Whether n new bytes and the rest of the line still fit the rescan area (a warning if not).
bool Fits(Formatter& f, std::size_t n, const char* rest);
// Makes the n bytes of head, followed by rest, the text still to be scanned. The new text is
// built in the area not being scanned, since rest may lie in the other one.
Step Rescan(Formatter& f, Scan& s, const char* head, std::size_t n, const char* rest);

// Appends an ordinary character to the word (width 1); Stop when the word buffer is full.
Step Appendchar(Formatter& f, Scan& s, char c);

// Sentence-end bookkeeping after an ordinary character c was appended.
void Sentencemark(Formatter& f, Scan& s, char c);

// Sends the finished word at a hyphenation point and empties the word buffer; the hyphen itself
// is sent as command (Command::hyphen or Command::userhyphen).
void Sendhyphenated(Formatter& f, Command command, const char* hyphen, int16_t width);

// The two ways a text line (after any leading-blank step) is turned into words. The fast path
// is only for lines that it can take (Fastpathok); both give the same pass-3 calls for them.
bool Fastpathok(Formatter& f, const char* line);
void Fastpath(Formatter& f, const char* line);
void Scanpath(Formatter& f, const char* line);

} // namespace norva
