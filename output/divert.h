// Diversions of the extended language: output lines collected under a name instead of set on
// the page, to be set later by calling the name like a macro.
#pragma once

#include <string>
#include <vector>

namespace norva {

struct Divertedline {
    std::string bytes; // the line as the writers wrote it, indent included
    int width = 0;     // its columns
};

struct Diversion {
    std::vector<Divertedline> lines;
    int widest = 0;
};

// The number of open diversions; output lines go to the innermost while it is above 0.
extern int Divertlevel;
inline bool Diverting() {
    return Divertlevel > 0;
}
// .di name / .da name: output goes to the diversion from here on (da: after what it holds).
void Begindiversion(const std::string& name, bool append);
// .di or .da without a name: the innermost diversion ends; dn and dl get its height and width.
void Enddiversion();
// A diversion of the formatter's own (a table's text block): output goes to it until
// Takediversion gives its lines back; it defines no macro and sets no register.
void Beginprivate();
Diversion Takediversion();

// The diversion of that name, or null.
const Diversion* Finddiversion(const std::string& name);

// The writers hand their bytes here while diverting; a newline ends a line.
void Divertbytes(const char* bytes, int n);
void Divertbyte(char c);

// Forgets every diversion.
void Resetdiversions();

} // namespace norva
