// The start of every run: the whole state of the formatter at its starting values.
#pragma once

namespace norva {

struct Formatter;

// Gives the formatter's state, and the state that the other parts keep between calls, its value
// at program start (and releases what they own): a run starts as in a fresh process, also after
// a run that a fatal error ended anywhere.
void Resetstate(Formatter& f);

} // namespace norva
