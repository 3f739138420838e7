// Diagnostics: one line each on Errstream, plain or with the input position.
#pragma once

#include <cstdint>

namespace norva {

struct Formatter;

constexpr int16_t Fatal = 0;      // mode: the run ends with status 1 after printing (RunAborted)
constexpr int16_t Warning = 1;    // mode: Status becomes 1 and the caller goes on
constexpr int16_t Positioned = 0; // form: file name, line number and the current input line
constexpr int16_t Plain = 1;      // form: the two texts only

// Thrown by a fatal report once its message is printed: it unwinds to the driver, which writes
// the output set so far and ends the document's run with the status.
struct RunAborted {
    int status;
};

// first and second may be null; they print as nothing.
void Report(Formatter& f, int16_t mode, int16_t form, const char* first, const char* second);

// A .tm message: the file (or "<none>") and line it comes from, then its text.
void reportMessage(Formatter& f, const char* file, const char* text, int16_t line);

// A message of the document in the extended language (.tm, .tm1, .tmc, .ab): its text alone, as
// groff writes it, with a newline after it when newline is set.
void reportText(Formatter& f, const char* text, bool newline);

// The trace line of a call that the output line has no room for: len and word name the call
// (see output/pass3.cpp), sarg and narg are its arguments.
void reportTooBig(Formatter& f, int16_t len, const char* word, const char* sarg, int16_t narg);

// A store asked to delete a row it does not have: a fault of its caller, which ends the run with
// " bad FUNCTION(INDEX) index".
[[noreturn]] void reportBadIndex(Formatter& f, const char* function, int index);

} // namespace norva
