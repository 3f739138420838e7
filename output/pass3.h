// Pass 3: the collected output line, the page and the gated writers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "output/command.h"

namespace norva {

void Pass3(int16_t len, const char* word, int16_t wlen, const char* sarg, int16_t narg);

// The len of a command call: -2 for one that breaks first, else -1.
inline int16_t Commandlen(Break brk) {
    return brk == Break::yes ? int16_t{-2} : int16_t{-1};
}

// Test seam: when set, every call is handed to it first; a true result consumes the call.
extern bool (*Pass3tap)(int16_t len, const char* word, int16_t wlen, const char* sarg,
                        int16_t narg);

// When set, every call goes to it instead (a piece of text being set on its own).
extern void (*Pass3sink)(int16_t len, const char* word, int16_t wlen, const char* sarg,
                         int16_t narg);

// Whether an empty line waits to be written (a space after the last line set).
bool Blankpending();

// The stream the writers write to: standard output, or a test's capture stream. The writers
// gather their bytes; Flushoutput hands what is gathered to the stream.
extern std::FILE* Outstream;
void Flushoutput();

// The end of the run. With continuous rendering the footer area of the one long page is written
// here, after the last line (and its top before it when nothing was written).
void Finishpages();

// The lines of the diversion name go to the footnote area at the foot of the page, as many as
// fit with the next line of text, the rest to the pages after it; separator is the line set
// above the first footnote of each page.
void Addfootnote(const std::string& name, std::string_view separator);
// Forgets every footnote.
void Resetfootnotes();

void Putstr(const char* bytes, int n);
void Putchr(char c);
// Expands the first "%" of part to the page number; counts, and emits when put is non-zero
// (through Putchr when dest is null, else storing at *dest and advancing it).
int16_t Putpart(const char* part, int16_t pageno, int16_t put, char** dest);

} // namespace norva
