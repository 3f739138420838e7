// The request table.
#pragma once

#include "base/command.h"

namespace norva {

using Handler = void (*)(const char* line, Break brk);

void Dispatch(const char* line, Break brk);

} // namespace norva
