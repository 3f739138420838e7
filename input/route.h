// The router of the extended language: every line from every source (the files, macro bodies,
// the bodies of conditions and loops, input traps) passes here, so that definitions, false
// blocks and loops span lines whatever their source.
#pragma once

namespace norva {

struct Formatter;

void Route(Formatter& f, const char* line);
// The same for a line known to hold no comment when comments is false (a macro body line whose
// text was told when it was stored).
void Routeline(Formatter& f, const char* line, bool comments);

} // namespace norva
