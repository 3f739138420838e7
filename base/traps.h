// The places of page traps (.wh) on a page of the current length: shared by the page, which
// springs them, and the registers that tell them (\n[.t]).
#pragma once

#include "base/formatter.h"

namespace norva {

// The line of a trap: its place, or the page length less it when it counts from the foot.
inline int Trapline(const PageState& page, const PageTrap& trap) {
    return trap.position < 0 ? page.Pagelen + trap.position : trap.position;
}

// The lines from the last written to the next trap below it, or to the end of the page.
inline int Trapdistance(const PageState& page) {
    const int line = page.Pline - 1;
    int next = page.Pagelen;
    for (const PageTrap& trap : page.traps) {
        const int at = Trapline(page, trap);
        if (at > line && at < next) next = at;
    }
    return next - line;
}

} // namespace norva
