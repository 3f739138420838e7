// Pass 1: position lines, inclusion, macro definition and the routing of every input line.
#pragma once

namespace norva {

void Pass1(const char* line); // null at the end of all input

} // namespace norva
