// Diagnostics: one line each on Errstream, plain or with the input position.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/formatter.h"

namespace norva {

constexpr int16_t Fatal = 0;      // mode: the run ends with status 1 after printing (RunAborted)
constexpr int16_t Warning = 1;    // mode: Status becomes 1 and the caller goes on
constexpr int16_t Notice = 2;     // mode: the message only; the status stays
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

// ---------------------------------------------------------------------------------------------
// Warnings for writers: what the document probably got wrong although it formats, reported only
// when the command line asks for them (norva -w), each at its input position, and without
// changing the exit status. Each kind is a bit of RunState::writer_warnings.
enum class WarningKind : std::uint8_t {
    name,      // a macro or request that does not exist
    escape,    // an escape that does not exist
    character, // a named character that does not exist
    argument,  // an argument a request or macro can't take
    block,     // a block, definition or enclosure not closed at the end of the input
    font,      // a font name that does not exist
    fit,       // an output line longer than the line
};
constexpr std::uint32_t Allwarnings = (1u << (static_cast<int>(WarningKind::fit) + 1)) - 1;

// Whether warnings of the kind are reported in this run (asked on hot paths, so inline).
inline bool warnsOf(const Formatter& f, WarningKind kind) {
    return (f.run.writer_warnings >> static_cast<int>(kind) & 1u) != 0;
}

// "norva: (FILE, LINE): warning: TEXTNAME", at the current input position; name is quoted as
// input is (at most 256 bytes, every byte that is no printable character as \xHH).
void reportWarning(Formatter& f, WarningKind kind, std::string_view text, std::string_view name);
// The same at another position (where a block that was not closed began).
void reportWarningAt(Formatter& f, WarningKind kind, std::string_view file, int line,
                     std::string_view text, std::string_view name);

} // namespace norva
