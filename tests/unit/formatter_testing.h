// The formatter that the unit tests drive, one for the test program as the driver makes one for
// a run. A test that needs formatters of its own makes them.
#pragma once

#include "base/formatter.h"

namespace norva {

// The tests use it directly too: a run resets it first (RunState::used).
inline Formatter the_formatter = [] {
    Formatter f;
    f.run.used = true;
    return f;
}();

} // namespace norva
