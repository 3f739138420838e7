// Where input lines meet the mdoc stage: the switch of the library file (".^b md 1") and the
// choice, line by line, between the stage and the formatter's own route.
#pragma once

namespace norva {

struct Formatter;

// Switches the stage on (1) or off (0). 2 switches it on from a macro of another package that
// the document's first line called (.Dd under -man): that input line is the stage's first,
// and the stage goes off again at the end of the file.
void Mdocswitch(Formatter& f, int on);

// Hands the line to the stage when the stage is on and the line is its own: a text line or a
// macro line of the language. Returns false for the lines the formatter handles itself
// (requests, comments, its own macros, tables), after the stage has written what it held back.
// At the end of a source file (".^e") the document ends.
bool Mdocroute(Formatter& f, const char* line);

// True while the stage is on.
bool Mdocon(Formatter& f);

// True when the stage holds nothing but whether it is on, as after the library files: no
// document begun or ended, no line held back, not switched on by a document's first line. A
// state so can be saved as Mdocon alone and made again with Mdocswitch.
bool Mdocatrest(Formatter& f);

// The end of all input: the stage finishes its document.
void Mdocend(Formatter& f);

} // namespace norva
