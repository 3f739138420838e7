// The page half of pass 3: page tops and bottoms, the header and footer lines, "need" and the
// page parts. Private to output/; the line half is in pass3.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/command.h"

namespace norva {

// The columns that device bytes take: a backspace takes one back, the device's font strings
// none, a UTF-8 character its width.
int Devicewidth(const char* bytes, std::size_t n);

// Writes n blanks through Putchr; nothing for n below 1.
void Putblanks(int n);

// The top of the page: form feed, header area and header line. Run when Pline is 1.
void Pagetop();

// The bottom of the page (footer area and footer line) when the text area is full.
void Pagebottom();

// True when n more lines fit in the text area of the current page.
bool Needfits(int16_t n);

// Empty lines up to the end of the text area (the eject of "need").
void Pagefill();

// The title line of "title3": its bytes and a newline.
void Puttitle(const char* title);

// Sets a part of the page header or footer to a copy of text (none when text is null).
void Setpart(PagePart part, const char* text);

} // namespace norva
