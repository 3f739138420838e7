// Handlers of the requests of the request table. Each takes the whole request line and the
// break value (Break::yes after ".", Break::no after "'"); the result is not used.
#pragma once

#include <cstdint>
#include <string>

#include "output/command.h"

namespace norva {

// Break, fill, adjust and spacing.
int16_t Doad(const char* line, Break brk);
int16_t Dobp(const char* line, Break brk);
int16_t Dobr(const char* line, Break brk);
int16_t Doce(const char* line, Break brk);
int16_t Dodi(const char* line, Break brk);
int16_t Dooutput(const char* line, Break brk);   // ^o: a diversion set again
int16_t Dofootnote(const char* line, Break brk); // ^n: a diversion as a footnote
int16_t Dofi(const char* line, Break brk);
int16_t Dofl(const char* line, Break brk);
int16_t Dona(const char* line, Break brk);
int16_t Donf(const char* line, Break brk);
int16_t Dons(const char* line, Break brk);
int16_t Dors(const char* line, Break brk);
int16_t Dotm(const char* line, Break brk);
int16_t Donothing(const char* line, Break brk);

// Definitions.
int16_t Dods(const char* line, Break brk);
int16_t Doft(const char* line, Break brk);
int16_t Doit(const char* line, Break brk);
int16_t Dorm(const char* line, Break brk);
int16_t Dorn(const char* line, Break brk);
int16_t Dorr(const char* line, Break brk);

// Strings and aliases of the extended language.
int16_t Doals(const char* line, Break brk);
int16_t Doas(const char* line, Break brk);
int16_t Dolength(const char* line, Break brk);
int16_t Dochop(const char* line, Break brk);
int16_t Dosubstring(const char* line, Break brk);
int16_t Doaf(const char* line, Break brk);
int16_t Dochar(const char* line, Break brk);  // char, fchar, schar, fschar
int16_t Dorchar(const char* line, Break brk); // rchar

// The input and the run, in the extended language.
int16_t Dodo(const char* line, Break brk);
int16_t Donop(const char* line, Break brk);
int16_t Docc(const char* line, Break brk);
int16_t Doc2(const char* line, Break brk);
int16_t Dolf(const char* line, Break brk);
int16_t Doem(const char* line, Break brk);
int16_t Dotm1(const char* line, Break brk);
int16_t Dotmc(const char* line, Break brk);
int16_t Doab(const char* line, Break brk);
int16_t Dosystem(const char* line, Break brk); // sy, pso: never run, a warning
int16_t Donumeric(const char* line, Break brk);
int16_t Doul(const char* line, Break brk); // ul, cu: the next lines in italic

// Environments (.ev).
int16_t Doev(const char* line, Break brk);
// The formatter's own use: switches to the environment name as .ev does, and back.
void Pushenvironment(const std::string& name);
void Popenvironment();
void Resetenvironments();

// Titles and translation.
int16_t Dotl(const char* line, Break brk);
int16_t Dosplittitle(const char* line, Break brk); // ^t: a three-part title into strings
int16_t Dotr(const char* line, Break brk);

} // namespace norva
