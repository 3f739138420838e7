// Handlers of the requests of the request table. Each takes the whole request line and the
// break value (Break::yes after ".", Break::no after "'"); the result is not used.
#pragma once

#include <cstdint>
#include <string>

#include "base/command.h"

namespace norva {

// Break, fill, adjust and spacing.
void Doad(const char* line, Break brk);
void Dobp(const char* line, Break brk);
void Dobr(const char* line, Break brk);
void Doce(const char* line, Break brk);
void Dodi(const char* line, Break brk);
void Dooutput(const char* line, Break brk);   // ^o: a diversion set again
void Dofootnote(const char* line, Break brk); // ^n: a diversion as a footnote
void Dofi(const char* line, Break brk);
void Dofl(const char* line, Break brk);
void Dona(const char* line, Break brk);
void Donf(const char* line, Break brk);
void Dons(const char* line, Break brk);
void Dors(const char* line, Break brk);
void Dotm(const char* line, Break brk);
void Donothing(const char* line, Break brk);

// Definitions.
void Dods(const char* line, Break brk);
void Doft(const char* line, Break brk);
void Doit(const char* line, Break brk);
void Dorm(const char* line, Break brk);
void Dorn(const char* line, Break brk);
void Dorr(const char* line, Break brk);

// Strings and aliases of the extended language.
void Doals(const char* line, Break brk);
void Doas(const char* line, Break brk);
void Dolength(const char* line, Break brk);
void Dochop(const char* line, Break brk);
void Dosubstring(const char* line, Break brk);
void Doaf(const char* line, Break brk);
void Dochar(const char* line, Break brk);  // char, fchar, schar, fschar
void Dorchar(const char* line, Break brk); // rchar

// The input and the run, in the extended language.
void Dodo(const char* line, Break brk);
void Donop(const char* line, Break brk);
void Docc(const char* line, Break brk);
void Doc2(const char* line, Break brk);
void Dolf(const char* line, Break brk);
void Doem(const char* line, Break brk);
void Dotm1(const char* line, Break brk);
void Dotmc(const char* line, Break brk);
void Doab(const char* line, Break brk);
void Dosystem(const char* line, Break brk); // sy, pso: never run, a warning
void Donumeric(const char* line, Break brk);
void Doul(const char* line, Break brk); // ul, cu: the next lines in italic

// Environments (.ev).
void Doev(const char* line, Break brk);
// The formatter's own use: switches to the environment name as .ev does, and back.
void Pushenvironment(const std::string& name);
void Popenvironment();
void Resetenvironments();

// Titles and translation.
void Dotl(const char* line, Break brk);
void Dosplittitle(const char* line, Break brk); // ^t: a three-part title into strings
void Dotr(const char* line, Break brk);

} // namespace norva
