// The start of every run: the whole state of the formatter at its starting values.
#pragma once

namespace norva {

struct Formatter;

// Gives the formatter's state, and the state that the other parts keep between calls, its value
// at program start (and releases what they own): a run starts as in a fresh process, also after
// a run that a fatal error ended anywhere.
void Resetstate(Formatter& f);

// The same, but the stores keep what they hold, for a run that sets them whole from an image
// of the library state (snapshot/state_image.h), which then reuses their rooms; a run that reads
// the library files instead resets them first (f.stores = Stores{}).
void Resetkeepingstores(Formatter& f);

} // namespace norva
