// The router of the extended language: every line from every source (the files, macro bodies,
// the bodies of conditions and loops, input traps) passes here, so that definitions, false
// blocks and loops span lines whatever their source.
#pragma once

#include <string>

namespace norva {

struct Formatter;

void Route(Formatter& f, const char* line);

// A line read with another escape character (.ec) or none (.eo), as it reads with the
// backslash: the escape character becomes a backslash and a backslash a character that prints
// one. The line itself when the escape character is the backslash; else the text of buffer.
const char* Withescape(Formatter& f, const char* line, std::string& buffer);

} // namespace norva
