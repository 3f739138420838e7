// Pass 2: request lines and text lines become words and commands for pass 3.
#pragma once

namespace norva {

struct Formatter;

void Pass2(Formatter& f, const char* line); // null at the end of all input

// Test seam: when set, every line is handed to it first; a true result consumes the line.
extern bool (*Pass2tap)(const char* line);

} // namespace norva
