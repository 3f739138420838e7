// Diversions of the extended language: output lines collected under a name instead of set on
// the page, to be set later by calling the name like a macro. The diversions themselves are
// held in the formatter (base/formatter.h: Diversion, OutputState).
#pragma once

#include <string>
#include <string_view>

#include "base/formatter.h"

namespace norva {

// Output lines go to the innermost open diversion while one is open.
inline bool Diverting(const Formatter& f) {
    return f.output.Divertlevel > 0;
}
// .di name / .da name: output goes to the diversion from here on (da: after what it holds).
void Begindiversion(Formatter& f, const std::string& name, bool append);
// .di or .da without a name: the innermost diversion ends; dn and dl get its height and width.
void Enddiversion(Formatter& f);
// A diversion of the formatter's own (a table's text block): output goes to it until
// Takediversion gives its lines back; it defines no macro and sets no register.
void Beginprivate(Formatter& f);
Diversion Takediversion(Formatter& f);

// -w: the named diversions still open at the end of the input, whose text is not set.
void warnOpenDiversions(Formatter& f);

// The diversion of that name, or null.
const Diversion* Finddiversion(const Formatter& f, const std::string& name);

// Text embedded in the innermost diversion (\?...\?): it goes with the line being written and
// is read again as input when that line is set.
void Divertinput(Formatter& f, std::string_view text);

// Counts bytes held by diversions and the keeps made of them; a run that would hold more than
// Maxdivertedbytes ends there.
void Accountdiverted(Formatter& f, long bytes);

// The writers hand their bytes here while diverting; a newline ends a line.
void Divertbytes(Formatter& f, const char* bytes, int n);
void Divertbyte(Formatter& f, char c);

} // namespace norva
