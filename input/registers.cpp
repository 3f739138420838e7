/*
 * Keeps the number registers packed in the first Regcount rows of Regtab; adding or deleting one
 * moves the rows after it, so an index held from before may then name another register.
 */
#include "input/registers.h"

#include <cstdio>

#include "driver/report.h"
#include "input/strings.h"

namespace norva {

int16_t Looknum(const char* name, int16_t value, int16_t set) {
    auto key = Namekey(name);
    int16_t at = 0;
    if (Searchkey(Regtab, Regcount, key, at) >= 0) {
        if (set != 0) Regtab[at].value = value;
        return at;
    }
    if (set == 0) return -1;
    if (Regcount == Maxregs) {
        char text[3] = {key[0], key[1], 0};
        Report(Fatal, Positioned, " out of number registers at ", text);
    }
    // Runs downwards so that no row is overwritten before it moves: with Regcount 3 and at 1, row
    // 2 goes to 3, then row 1 to 2.
    for (int16_t i = Regcount; i > at; --i) Regtab[i] = Regtab[i - 1];
    ++Regcount;
    Regtab[at] = Regrow{key, value};
    return at;
}

void Delnum(int16_t index) {
    if (index < 0 || index >= Regcount) {
        char text[64];
        std::snprintf(text, sizeof text, " bad Delnum(%d) index", index);
        Report(Fatal, Positioned, text, nullptr);
    }
    for (int16_t i = index; i + 1 < Regcount; ++i) Regtab[i] = Regtab[i + 1];
    --Regcount;
    Regtab[Regcount] = Regrow{};
}

} // namespace norva
