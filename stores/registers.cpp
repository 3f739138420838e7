#include "stores/registers.h"

#include <array>

#include "base/report.h"
#include "stores/strings.h"

namespace norva {

int Looknum(const char* name, int value, int16_t set) {
    const std::string_view key = Keyview(name);
    int at = 0;
    if (Searchname(Regtab, Regcount, key, at) >= 0) {
        if (set != 0) Regtab[at].value = value;
        return at;
    }
    if (set == 0) return -1;
    if (Regcount == Limit(Maxregs))
        Report(Fatal, Positioned, " out of number registers at ", Key(key).Text());
    Openrow(Regtab, Regcount, at);
    ++Regcount;
    Regtab[at].name = Key(key);
    Regtab[at].value = value;
    return at;
}

int Findnum(std::string_view name) {
    // Pages read a few registers over and over.
    static std::array<int, 64> recent{};
    return Searchrecent(Regtab, Regcount, name, recent);
}

void Delnum(int index) {
    if (index < 0 || index >= Regcount) reportBadIndex("Delnum", index);
    Closerow(Regtab, Regcount, index);
    --Regcount;
}

} // namespace norva
