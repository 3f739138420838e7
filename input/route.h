// The router of the extended language: every line from every source (the files, macro bodies,
// the bodies of conditions and loops, input traps) passes here, so that definitions, false
// blocks and loops span lines whatever their source.
#pragma once

#include <string>

namespace norva {

struct Formatter;

void Route(Formatter& f, const char* line);
// The same for a line that holds none of the marks the router looks for (the quote or hash of
// a comment, the star of a string) when marks is false: a macro body line whose text was told
// when it was stored.
void Routeline(Formatter& f, const char* line, bool marks);

// A line read with another escape character (.ec) or none (.eo), as it reads with the
// backslash: the escape character becomes a backslash and a backslash a character that prints
// one. The line itself when the escape character is the backslash; else the text of buffer.
const char* Withescape(Formatter& f, const char* line, std::string& buffer);

} // namespace norva
