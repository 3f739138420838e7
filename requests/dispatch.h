// The request table.
#pragma once

#include "base/command.h"

namespace norva {

struct Formatter;

using Handler = void (*)(Formatter& f, const char* line, Break brk);

void Dispatch(Formatter& f, const char* line, Break brk);

} // namespace norva
