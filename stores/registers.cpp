/*
 * Finds, sets, creates and deletes number registers, the rows of Regtab counted by Regcount. Both
 * lookups resolve aliases first, so an alias reads and writes the register it stands for.
 */
#include "stores/registers.h"

#include <array>

#include "base/report.h"
#include "stores/macros.h"
#include "stores/strings.h"

namespace norva {

int Looknum(Formatter& f, const char* name, int value, int16_t set) {
    const std::string_view key = Aliasedregister(f, Keyview(f, name));
    int at = 0;
    if (Searchname(f.stores.Regtab, f.stores.Regcount, key, at) >= 0) {
        if (set != 0) f.stores.Regtab[at].value = value;
        return at;
    }
    // A plain lookup of a missing name ends here with -1 and leaves the table as it was.
    if (set == 0) return -1;
    if (f.stores.Regcount == Guard(f, Maxregs, Maxextregs))
        Report(f, Fatal, Positioned, " out of number registers at ", Key(key).Text());
    Openrow(f.stores.Regtab, f.stores.Regcount, at);
    ++f.stores.Regcount;
    f.stores.Regtab[at].name = Key(key);
    f.stores.Regtab[at].value = value;
    return at;
}

int Findnum(Formatter& f, std::string_view name) {
    // Pages read a few registers over and over.
    return Searchrecent(f.stores.Regtab, f.stores.Regcount, Aliasedregister(f, name),
                        f.stores.recent_registers);
}

// The -1 of a failed lookup counts as a bad index here, so callers must test for it first.
void Delnum(Formatter& f, int index) {
    if (index < 0 || index >= f.stores.Regcount) reportBadIndex(f, "Delnum", index);
    Closerow(f.stores.Regtab, f.stores.Regcount, index);
    --f.stores.Regcount;
}

} // namespace norva
