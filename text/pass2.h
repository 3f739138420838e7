// Pass 2: request lines and text lines become words and commands for pass 3.
#pragma once

namespace norva {

struct Formatter;

void Pass2(Formatter& f, const char* line); // null at the end of all input

} // namespace norva
