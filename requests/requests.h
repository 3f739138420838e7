// Handlers of the requests of the request table. Each takes the whole request line and the
// break value (Break::yes after ".", Break::no after "'"); the result is not used.
#pragma once

#include <cstdint>
#include <string>

#include "base/command.h"

namespace norva {

struct Formatter;

// Break, fill, adjust and spacing.
void Doad(Formatter& f, const char* line, Break brk);
void Doadext(Formatter& f, const char* line, Break brk);
void Dobp(Formatter& f, const char* line, Break brk);
void Dobr(Formatter& f, const char* line, Break brk);
void Doce(Formatter& f, const char* line, Break brk);
void Doceext(Formatter& f, const char* line, Break brk);
void Dodi(Formatter& f, const char* line, Break brk);
void Dodiext(Formatter& f, const char* line, Break brk);
void Dooutput(Formatter& f, const char* line, Break brk);   // ^o: a diversion set again
void Dofootnote(Formatter& f, const char* line, Break brk); // ^n: a diversion as a footnote
void Dofi(Formatter& f, const char* line, Break brk);
void Dofl(Formatter& f, const char* line, Break brk);
void Dotc(Formatter& f, const char* line, Break brk);
void Doarrange(Formatter& f, const char* line, Break brk);

// The lines of the diversion name set where the text stands, as calling it sets them.
void Setdiverted(Formatter& f, const std::string& name);
void Dolc(Formatter& f, const char* line, Break brk);
void Dofc(Formatter& f, const char* line, Break brk); // fields: delimiter and padding
void Domk(Formatter& f, const char* line, Break brk); // a place on the page marked
void Dort(Formatter& f, const char* line, Break brk); // back up to it
void Dona(Formatter& f, const char* line, Break brk);
void Donf(Formatter& f, const char* line, Break brk);
void Dons(Formatter& f, const char* line, Break brk);
void Dors(Formatter& f, const char* line, Break brk);
void Dotm(Formatter& f, const char* line, Break brk);
void Dotmext(Formatter& f, const char* line, Break brk);
void Donothing(Formatter& f, const char* line, Break brk);

// Definitions.
void Dods(Formatter& f, const char* line, Break brk);
void Dodsext(Formatter& f, const char* line, Break brk);
void Doft(Formatter& f, const char* line, Break brk);
void Doftext(Formatter& f, const char* line, Break brk);
void Doit(Formatter& f, const char* line, Break brk);
void Doitext(Formatter& f, const char* line, Break brk);
void Dorm(Formatter& f, const char* line, Break brk);
void Dorn(Formatter& f, const char* line, Break brk);
void Dornext(Formatter& f, const char* line, Break brk);
void Dorr(Formatter& f, const char* line, Break brk);

// Strings and aliases of the extended language.
void Doals(Formatter& f, const char* line, Break brk);
void Doas(Formatter& f, const char* line, Break brk);
void Dolength(Formatter& f, const char* line, Break brk);
void Dochop(Formatter& f, const char* line, Break brk);
void Dosubstring(Formatter& f, const char* line, Break brk);
void Doaf(Formatter& f, const char* line, Break brk);
void Doftr(Formatter& f, const char* line, Break brk);      // a font for another
void Dodefcolor(Formatter& f, const char* line, Break brk); // a colour defined
void Doblm(Formatter& f, const char* line, Break brk);      // .blm, .lsm: blank line macros
void Donm(Formatter& f, const char* line, Break brk);       // .nm, .nn: line numbers
void Dovsext(Formatter& f, const char* line, Break brk);    // .vs: the vertical spacing
void Setvertical(Formatter& f); // the scale of v from the environment's vertical spacing
void Dofp(Formatter& f, const char* line, Break brk);     // a font at a position
void Dofam(Formatter& f, const char* line, Break brk);    // the family, reported only
void Dochar(Formatter& f, const char* line, Break brk);   // char
void Dofchar(Formatter& f, const char* line, Break brk);  // fchar, schar: for a missing glyph
void Dofschar(Formatter& f, const char* line, Break brk); // fschar font char text
void Dorchar(Formatter& f, const char* line, Break brk);  // rchar

// The input and the run, in the extended language.
void Dodo(Formatter& f, const char* line, Break brk);
void Donop(Formatter& f, const char* line, Break brk);
void Docc(Formatter& f, const char* line, Break brk);
void Doc2(Formatter& f, const char* line, Break brk);
void Doec(Formatter& f, const char* line, Break brk);  // the escape character
void Doeo(Formatter& f, const char* line, Break brk);  // no escape character
void Doecs(Formatter& f, const char* line, Break brk); // keeps it
void Doecr(Formatter& f, const char* line, Break brk); // brings it back
void Dolf(Formatter& f, const char* line, Break brk);
void Doem(Formatter& f, const char* line, Break brk);
void Dotm1(Formatter& f, const char* line, Break brk);
void Dotmc(Formatter& f, const char* line, Break brk);
void Doab(Formatter& f, const char* line, Break brk);
void Dosystem(Formatter& f, const char* line, Break brk); // sy, pso: never run, a warning
void Donumeric(Formatter& f, const char* line, Break brk);
void Donr(Formatter& f, const char* line, Break brk);
// ll, ls, lt, po, pl: numeric requests that never break the line, as in groff.
void Donumericnobreak(Formatter& f, const char* line, Break brk);
void Dotaext(Formatter& f, const char* line, Break brk);
void Doul(Formatter& f, const char* line, Break brk);         // ul, cu: the next lines in italic
void Dobrp(Formatter& f, const char* line, Break brk);        // a break that adjusts the line
void Dopc(Formatter& f, const char* line, Break brk);         // the page number character of titles
void Docp(Formatter& f, const char* line, Break brk);         // compatibility mode, reported only
void Doex(Formatter& f, const char* line, Break brk);         // the end of the input
void Domc(Formatter& f, const char* line, Break brk);         // the margin character
void Dopnr(Formatter& f, const char* line, Break brk);        // the registers on standard error
void Dopm(Formatter& f, const char* line, Break brk);         // the macros and strings
void Doptr(Formatter& f, const char* line, Break brk);        // the traps (none)
void Dopev(Formatter& f, const char* line, Break brk);        // the environments
void Doevc(Formatter& f, const char* line, Break brk);        // an environment's settings copied
void Dostringcase(Formatter& f, const char* line, Break brk); // stringup, stringdown
void Dopn(Formatter& f, const char* line, Break brk);         // the number of the next page
void Dovpt(Formatter& f, const char* line, Break brk);        // page traps on or off: \n[.vpt]
void Dowh(Formatter& f, const char* line, Break brk);         // a page trap planted or removed
void Doch(Formatter& f, const char* line, Break brk);         // a page trap moved or removed
void Dodt(Formatter& f, const char* line, Break brk);         // the current diversion's trap
void Dowarn(Formatter& f, const char* line, Break brk);       // the warnings: \n[.warn]
void Doss(Formatter& f, const char* line, Break brk);         // word and sentence space: \n[.ss]

// Environments (.ev).
void Doev(Formatter& f, const char* line, Break brk);

// hyphenation.cpp: automatic hyphenation.
void Dohy(Formatter& f, const char* line, Break brk);
void Donh(Formatter& f, const char* line, Break brk);
void Dohlm(Formatter& f, const char* line, Break brk);
void Dohym(Formatter& f, const char* line, Break brk);
void Dohys(Formatter& f, const char* line, Break brk);
void Dohc(Formatter& f, const char* line, Break brk);
void Dohla(Formatter& f, const char* line, Break brk);
void Dohw(Formatter& f, const char* line, Break brk);
// The formatter's own use: switches to the environment name as .ev does, and back. A new
// environment starts from the defaults (.ev) or with the settings of the one in force that a
// table's text block takes.
enum class NewEnvironment { defaults, copy };
void Pushenvironment(Formatter& f, const std::string& name, NewEnvironment start);
void Popenvironment(Formatter& f);

// Removes the macro or string name as .rm does: an alias (.als) only stops standing for its
// object, and an object an alias still names goes on under that name. False when there is none.
bool Removeobject(Formatter& f, const std::string& name);
// Gives the macro or string from the name to, as .rn does.
void Moveobject(Formatter& f, const std::string& from, const std::string& to);
void Doaln(Formatter& f, const char* line, Break brk); // an alias of a register
void Dornn(Formatter& f, const char* line, Break brk); // renames a register

// Titles and translation.
void Dotl(Formatter& f, const char* line, Break brk);
void Dosplittitle(Formatter& f, const char* line, Break brk); // ^t: a three-part title into strings
void Dotr(Formatter& f, const char* line, Break brk);

} // namespace norva
