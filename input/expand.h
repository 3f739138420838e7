// Macro expansion and the conditional forms.
#pragma once

#include <string>
#include <string_view>

#include "base/command.h"

namespace norva {

struct Formatter;

void Expand(Formatter& f, const char* line);

// The extended language's macro call: the macro at row, named name, with the arguments in rest.
// Inside a running expansion the call takes its turn after the current line; elsewhere it runs
// to its end at once.
void Runmacro(Formatter& f, int row, std::string_view name, const char* rest, Break brk);

// .return: the innermost macro ends after the current line. .shift n: the arguments move n
// places to the left.
void Returnfrommacro(Formatter& f);
void Shiftarguments(Formatter& f, int n);

// While one lives (a loop running its body), macro calls run to their end at once instead of
// taking their turn after the current line.
class CallsRunAtOnce {
  public:
    explicit CallsRunAtOnce(Formatter& f);
    ~CallsRunAtOnce();
    CallsRunAtOnce(const CallsRunAtOnce&) = delete;
    CallsRunAtOnce& operator=(const CallsRunAtOnce&) = delete;

  private:
    Formatter& f_;
    bool saved_ = false;
};

// The extended language bounds the body lines that one input line may take (macros and loops
// together): a new input line starts a new count; Spendline counts one and is false (after a
// warning, once) when the bound is passed.
void Newinputline(Formatter& f);
bool Spendline(Formatter& f);
// Spends what the input line has left, silently: its loops and macros stop after the line they
// run (a message has said why).
void Spendall(Formatter& f);

} // namespace norva
