// The router of the extended language: every line from every source (the files, macro bodies,
// the bodies of conditions and loops, input traps) passes here, so that definitions, false
// blocks and loops span lines whatever their source.
#pragma once

namespace norva {

struct Formatter;

void Route(Formatter& f, const char* line);

} // namespace norva
