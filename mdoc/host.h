// The formatter as the host of the mdoc stage: roff lines go to the text pass, titles to the
// page parts, warnings to the diagnostics.
#pragma once

#include "mdoc/mdoc.h"

namespace norva {

// The one host of the formatter run.
Mdochost& Formatterhost();

// Display width of roff text as the text pass writes it: named characters by their defined
// widths, named strings by their text, fonts and other motions as nothing.
int Roffwidth(std::string_view text);

} // namespace norva
