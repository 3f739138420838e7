// Numeric expressions, the layout parameters and the scale indicators.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/command.h"

namespace norva {

struct Formatter;

int16_t Lookscale(Formatter& f, char c, double value, int16_t set);
int16_t Lookparm(Formatter& f, const char* name);

// .ta in the extended language: stops that may end in L, R or C, relative ones with a sign.
void Settypedtabs(Formatter& f, const char* text);

// Carries out one of ta, ll, ls, lt, in, ti, po, ne, sp, pl, nr.
void Numreq(Formatter& f, const char* line, Break brk);

// Evaluates the expression at text in basic units, a plain number counting defscale each.
// On return text points at the first character after the expression. The result is false when
// the request has to be abandoned (the warning has been given); value is then not set.
bool Evalexpr(Formatter& f, const char*& text, double defscale, double& value);

// A request argument that is a number: the expression in it (registers read), whole; fallback
// when the word is empty or is no expression.
int Numberword(Formatter& f, std::string_view word, int fallback);

// Whether the whole of text is a numeric expression (\B): no warning is given about it.
bool Validexpr(Formatter& f, const std::string& text);

} // namespace norva
