// The page half of pass 3: page tops and bottoms, the header and footer lines, "need" and the
// page parts. Private to output/; the line half is in pass3.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/formatter.h"

namespace norva {

// The columns that device bytes take: a backspace takes one back, the device's font strings
// none, a UTF-8 character its width.
int Devicewidth(const DeviceState& device, const char* bytes, std::size_t n);

// Writes n blanks through Putchr; nothing for n below 1.
void Putblanks(Formatter& f, int n);

// The top of the page: form feed, header area and header line. Run when Pline is 1.
void Pagetop(Formatter& f);

// The bottom of the page (footer area and footer line) when the text area is full.
void Pagebottom(Formatter& f);

// True when n more lines fit in the text area of the current page.
bool Needfits(const Formatter& f, int16_t n);

// Whether the next line written is the last of the text area of the page (never in a diversion
// or on the one long page of continuous rendering).
bool Lastline(const Formatter& f);

// Empty lines up to the end of the text area (the eject of "need"); in columns, to the end of
// the column, or of the page when need lines fit in no column.
void Pagefill(Formatter& f, int need);

// Bytes written while the columns hold the text area go to the current column.
void Holdbytes(Formatter& f, const char* bytes, std::size_t n);

// .mk on the page of roff without a package (on the overstrike device, outside diversions and
// columns): the lines from here to the page's end are held, so that Backup can go back up over
// them; a line written again over a held one is merged with it as on a character grid.
void Holdfrommark(Formatter& f);
// .rt and .sp -N: the next line is written at page line `line`, if the page is held there.
void Backup(Formatter& f, int line);

// The title line of "title3": its bytes and a newline.
void Puttitle(Formatter& f, const char* title);

// Sets a part of the page header or footer to a copy of text (none when text is null).
void Setpart(Formatter& f, PagePart part, const char* text);

} // namespace norva
