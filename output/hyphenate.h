// Automatic hyphenation for pass 3: the points of a word that does not fit the line, found with
// the patterns and exceptions of the hyphenation language in force (hyphen/patterns.h), and the
// pieces the word breaks into. The patterns of a language are read from the pattern directory
// the first time a word of it needs them, so a run that never hyphenates reads nothing.
// Private to output/ but for the requests that give exceptions (.hw).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/formatter.h"

namespace norva {

// The file of patterns for a language name of .hla, in dir: "us" and "en" are US English
// (hyph_en_US.dic), "de" hyph_de_DE.dic, "pt_BR" or "pt-br" hyph_pt_BR.dic, "fr" hyph_fr.dic
// when there is one. Empty for a name that is no language name (only letters, digits, "_"
// and "-" make one).
std::string Patternfile(const std::string& dir, std::string_view language);

// .hw: the words (hyphens at their points, blanks between them) become exceptions of the
// language in force.
void Addexceptions(Formatter& f, std::string_view words);

// A piece of the word being hyphenated: its bytes, their count and its columns.
struct WordPiece {
    const char* bytes = nullptr;
    int16_t wlen = 0;
    int16_t width = 0;
};

// Finds the points of the word of wlen bytes (as pass 2 made them: overstrikes, font strings,
// UTF-8) and width columns; false when it has none. The word's bytes must stay in place while
// its pieces are asked for.
bool Findhyphens(Formatter& f, const char* word, int16_t wlen, int16_t width);

// The last point after character from (0 the first) at which the piece from there, with its
// hyphen, takes at most room columns: the character the break comes before, or -1.
int Lasthyphen(const Formatter& f, int from, int room);
// The first point after character from, whatever it takes (a line that nothing fits), or -1.
int Firsthyphen(const Formatter& f, int from);

// The piece from character from up to character to, with its hyphen, and the rest of the word
// from character from on.
WordPiece Hyphenhead(Formatter& f, int from, int to);
WordPiece Hyphentail(Formatter& f, int from);
// The columns of the rest of the word from character from on.
int Restwidth(Formatter& f, int from);

} // namespace norva
