// The conditions of .if, .ie and .while in the extended language.
#pragma once

namespace norva {

struct Formatter;

// Evaluates the condition at p and leaves p at its body, the blanks after the condition
// skipped. The conditions: an optional !, then n (true on a terminal), t, v (false), e, o (an
// even or odd page), c char, d name, r name, m colour, F font, S style, a string comparison
// 'a'b' with any delimiter, or a numeric expression that is true above 0.
bool Condition(Formatter& f, const char*& p);

} // namespace norva
