// The fixed regular expressions with which the passes recognise line forms.
#pragma once

#include "base/state.h"
#include "regex/regex.h"

namespace norva {

// The patterns as text; each formatter compiles those it needs (CompiledPatterns).
extern const std::array<const char*, Npatterns> Patterntexts;

// Pattern numbers, in table order.
enum Pat : int {
    Pcond = 0,      // ^[.'](i[ef]|el)
    Pnegate = 1,    // ^[.']i[ef] !
    Pargcount = 2,  // the \n(.$ test
    Pargstring = 3, // the '\$k'string' test
    Pntest = 4,     // ^[.']i[ef] !?[nt]
    Pargref = 5,    // \\\$[0-9]
    Pblank = 6,     // ^[ \t]*$
    Pslow = 7,      // \\|\t|-|two blanks
    Psentence = 8,  // [.!?:][]\)'\"\*]*$
    PfP = 9,        // ,fP
    PtP = 10,       // ,tP
    Pnumreq = 11,   // ^(ta|ll|ls|lt|in|ti|po|ne|sp|pl|nr)
    Pparam = 12,    // ^(ll|ls|lt|in|ti|po|pl)
    Pclosing = 13,  // []\)'\"\*]
    Phfpart = 14,   // ^(LH|CH|RH|LF|CF|RF)
    Pnested = 15,   // ^[.']i[ef]
};

// Compiles every pattern; a pattern that fails gives its warning and stays null. Matchpat
// compiles a pattern itself the first time it is asked for, so that a run compiles only the
// patterns it uses (the extended language uses few).
void Compilepatterns(Formatter& f);

// Non-zero when the subject matches the pattern (0 for a pattern that did not compile).
int16_t Matchpat(Formatter& f, int pattern, const char* subject);

// The same answers as Pblank, Pslow, Psentence and Pclosing, for the text pass, which asks them
// of every line and character: a direct scan costs a fraction of running the automaton.
inline bool Isblankline(const char* line) {
    while (*line == ' ' || *line == '\t') ++line;
    return *line == '\0';
}
bool Needsscan(const char* line);
// The end of a line that needs no scan (with high set, that also holds no byte from 0x80 on);
// null for a line that needs it.
const char* Plainend(const char* line, bool high);
// The answers of PfP and PtP (name "fP" or "tP": the list of traps holds ",name") and of
// Phfpart; and of Pcond and Pnumreq, asked of every input line and request line of the specified
// language.
bool Hastrapname(const char* traps, const char* name);
bool Isheaderpart(const char* word);
bool Isconditionline(const char* line);
bool Isnumericrequest(const char* name);
bool Endssentence(const char* line);
inline bool Isclosing(char c) {
    return c == ']' || c == ')' || c == '\\' || c == '\'' || c == '"' || c == '*';
}

} // namespace norva
