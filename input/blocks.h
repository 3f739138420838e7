// Conditional blocks \{ ... \}, the .ie/.el pairs and .while loops of the extended language.
#pragma once

#include <string>

namespace norva {

struct Formatter;

// A false condition: skips its body and every line of a block that the body opens, braces
// counted.
void Skipbody(Formatter& f, const char* body);
// True while lines of a false block are being skipped.
bool Skipping(Formatter& f);
// A line read while skipping: only its braces count.
void Skipline(Formatter& f, const char* line);

// The result of an .ie, for the .el that matches it; .el takes the latest one not yet taken.
void Pushie(Formatter& f, bool result);
// The result of the .ie that this .el belongs to; true (the .el is skipped) when there is none.
bool Popie(Formatter& f);

// .while condition body: a one-line body runs at once; a body that opens a block is collected
// first, up to the line that closes it.
// first is the condition's answer for the first round, already asked.
void Beginloop(Formatter& f, const char* condition, const char* body, bool first);
// True while the lines of a loop body are being collected.
bool Collecting(Formatter& f);
void Collectline(Formatter& f, const char* line);

// .break and .continue in a running loop.
void Breakloop(Formatter& f);
void Continueloop(Formatter& f);
// True when a running loop must stop taking lines of its body (after .break, .continue, or a
// .return that ends the macro the loop is in).
bool Loopstopped(Formatter& f);

// Forgets every block, pair and loop (a new run).
void Resetblocks(Formatter& f);

} // namespace norva
