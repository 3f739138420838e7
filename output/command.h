// The vocabulary of the output pass. A leaf: the state and every stage may use it.
#pragma once

namespace norva {

// Whether a command first breaks the line being collected (a request with the control
// character '.' rather than the no-break one).
enum class Break : bool { no, yes };

} // namespace norva
