// Fatal reports in unit tests: the report prints its message and throws RunAborted, which in a
// run the driver catches.
#pragma once

#include <gtest/gtest.h>

#include "base/report.h"

namespace norva::testing {

// The exit status that the fatal report of action carries; -1, with a failure, when action
// ends without one.
template <typename Action> int fatalStatus(Action action) {
    try {
        action();
    } catch (const RunAborted& aborted) {
        return aborted.status;
    }
    ADD_FAILURE() << "no fatal report";
    return -1;
}

} // namespace norva::testing
