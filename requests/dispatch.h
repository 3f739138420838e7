// The request table.
#pragma once

#include <string_view>

#include "base/command.h"

namespace norva {

struct Formatter;

using Handler = void (*)(Formatter& f, const char* line, Break brk);

void Dispatch(Formatter& f, const char* line, Break brk);

// Whether name is a request of the extended language (.als makes aliases of requests too).
bool Isrequest(std::string_view name);

// Whether name is a request of the formatter that still has it, itself or under an alias
// (.als, .rn).
bool Hasrequest(const Formatter& f, std::string_view name);

} // namespace norva
