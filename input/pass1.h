// Pass 1: position lines, inclusion, macro definition and the routing of every input line.
#pragma once

#include <string>
#include <string_view>

namespace norva {

struct Formatter;

void Pass1(Formatter& f, const char* line); // null at the end of all input

// Definitions in the extended language: while one is open every line is its body.
bool Defining(Formatter& f);
void Defineline(Formatter& f, const char* line);
// .de, .de1, .dei, .am, .am1, .ami and .ig with the text after the request name; false for
// any other request.
bool Definerequest(Formatter& f, std::string_view request, const char* rest);
// At the end of the input: a macro definition, a false block or a loop body still open has
// taken every line up to here; says so, as the peers do, and closes it.
void Endunclosed(Formatter& f);
// .so, .mso (a file of the library directory) and .nx; false for any other request.
bool Inputrequest(Formatter& f, std::string_view request, const char* rest);

// .nx: the rest of the current file is skipped and the named file (none: nothing) read instead.
void Nextfile(Formatter& f, const std::string& name);

} // namespace norva
