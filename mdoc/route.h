// Where input lines meet the mdoc stage: the switch of the library file (".^b md 1") and the
// choice, line by line, between the stage and the formatter's own route.
#pragma once

#include <string>

#include "base/formatter.h"

namespace norva {

// Switches the stage on (1) or off (0). 2 switches it on from a macro of another package that
// the document's first line called (.Dd under -man): that input line is the stage's first,
// and the stage goes off again at the end of the file.
void Mdocswitch(Formatter& f, int on);

// Hands the line to the stage when the stage is on and the line is its own: a text line or a
// macro line of the language. Returns false for the lines the formatter handles itself
// (requests, comments, its own macros, tables), after the stage has written what it held back.
// At the end of a source file (".^e") the document ends. A line that comes while the stage is
// writing (the lines of an input trap's macro, sprung by a line the stage set) is held and taken
// with Mdocpending once the call that wrote is over.
bool Mdocroute(Formatter& f, const char* line);

// The next line held while the stage was writing, for the router to route now; false when none.
bool Mdocpending(Formatter& f, std::string& line);

// True while the stage is on.
bool Mdocon(Formatter& f);

// Whether the stage has held any state in this run: until it is first switched on (which makes
// its state) no line is its own, and the router need not ask Mdocroute.
inline bool Mdocstarted(const Formatter& f) {
    return f.stages.mdoc != nullptr;
}

// True when the stage holds nothing but whether it is on, as after the library files: no
// document begun or ended, no line held back, not switched on by a document's first line. A
// state so can be saved as Mdocon alone and made again with Mdocswitch.
bool Mdocatrest(Formatter& f);

// The end of all input: the stage finishes its document.
void Mdocend(Formatter& f);

} // namespace norva
