// Handlers of the requests of the request table. Each takes the whole request line and the
// break value (-2 after ".", -1 after "'"); the result is not used.
#pragma once

#include <cstdint>

namespace norva {

// Break, fill, adjust and spacing.
int16_t Doad(const char* line, int16_t brk);
int16_t Dobp(const char* line, int16_t brk);
int16_t Dobr(const char* line, int16_t brk);
int16_t Doce(const char* line, int16_t brk);
int16_t Dodi(const char* line, int16_t brk);
int16_t Dofi(const char* line, int16_t brk);
int16_t Dofl(const char* line, int16_t brk);
int16_t Dona(const char* line, int16_t brk);
int16_t Donf(const char* line, int16_t brk);
int16_t Dons(const char* line, int16_t brk);
int16_t Dors(const char* line, int16_t brk);
int16_t Dotm(const char* line, int16_t brk);
int16_t Donothing(const char* line, int16_t brk);

// Definitions.
int16_t Dods(const char* line, int16_t brk);
int16_t Doft(const char* line, int16_t brk);
int16_t Doit(const char* line, int16_t brk);
int16_t Dorm(const char* line, int16_t brk);
int16_t Dorn(const char* line, int16_t brk);
int16_t Dorr(const char* line, int16_t brk);

// Titles and translation.
int16_t Dotl(const char* line, int16_t brk);
int16_t Dotr(const char* line, int16_t brk);

} // namespace norva
