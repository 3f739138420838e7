// Handlers of the requests of the request table. Each takes the whole request line and the
// break value (-2 after ".", -1 after "'").
#pragma once

#include <cstdint>
#include <string>

namespace norva {

// Break, fill, adjust and spacing.
void Doad(const char* line, int16_t brk);
void Dobp(const char* line, int16_t brk);
void Dobr(const char* line, int16_t brk);
void Doce(const char* line, int16_t brk);
void Dodi(const char* line, int16_t brk);
void Dooutput(const char* line, int16_t brk);   // ^o: a diversion set again
void Dofootnote(const char* line, int16_t brk); // ^n: a diversion as a footnote
void Dofi(const char* line, int16_t brk);
void Dofl(const char* line, int16_t brk);
void Dona(const char* line, int16_t brk);
void Donf(const char* line, int16_t brk);
void Dons(const char* line, int16_t brk);
void Dors(const char* line, int16_t brk);
void Dotm(const char* line, int16_t brk);
void Donothing(const char* line, int16_t brk);

// Definitions.
void Dods(const char* line, int16_t brk);
void Doft(const char* line, int16_t brk);
void Doit(const char* line, int16_t brk);
void Dorm(const char* line, int16_t brk);
void Dorn(const char* line, int16_t brk);
void Dorr(const char* line, int16_t brk);

// Strings and aliases of the extended language.
void Doals(const char* line, int16_t brk);
void Doas(const char* line, int16_t brk);
void Dolength(const char* line, int16_t brk);
void Dochop(const char* line, int16_t brk);
void Dosubstring(const char* line, int16_t brk);
void Doaf(const char* line, int16_t brk);
void Dochar(const char* line, int16_t brk);  // char, fchar, schar, fschar
void Dorchar(const char* line, int16_t brk); // rchar

// The input and the run, in the extended language.
void Dodo(const char* line, int16_t brk);
void Donop(const char* line, int16_t brk);
void Docc(const char* line, int16_t brk);
void Doc2(const char* line, int16_t brk);
void Dolf(const char* line, int16_t brk);
void Doem(const char* line, int16_t brk);
void Dotm1(const char* line, int16_t brk);
void Dotmc(const char* line, int16_t brk);
void Doab(const char* line, int16_t brk);
void Dosystem(const char* line, int16_t brk); // sy, pso: never run, a warning
void Donumeric(const char* line, int16_t brk);
void Doul(const char* line, int16_t brk); // ul, cu: the next lines in italic

// Environments (.ev).
void Doev(const char* line, int16_t brk);
// The formatter's own use: switches to the environment name as .ev does, and back.
void Pushenvironment(const std::string& name);
void Popenvironment();
void Resetenvironments();

// Titles and translation.
void Dotl(const char* line, int16_t brk);
void Dosplittitle(const char* line, int16_t brk); // ^t: a three-part title into strings
void Dotr(const char* line, int16_t brk);

} // namespace norva
