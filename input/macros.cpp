/*
 * Keeps macros in a table ordered by two-character key, each row owning a run of neighbouring
 * slots in Mlines. Lookmacro makes an empty row and Addmline fills it; one body must be finished
 * before another starts, or their lines mix. Creating or deleting a macro moves rows, so an index
 * held across either may name another macro.
 */
#include "input/macros.h"

#include <cstdio>

#include "driver/report.h"
#include "input/strings.h"

namespace norva {

namespace {

void Releasebody(Macrow& row) {
    for (int16_t i = 0; i < row.count; ++i) Mlines[row.first + i].reset();
    row.first = -1;
    row.count = 0;
}

void Badindex(const char* format, int16_t index) {
    char text[64];
    std::snprintf(text, sizeof text, format, index);
    Report(Fatal, Positioned, text, nullptr);
}

} // namespace

int16_t Lookmacro(const char* name, int16_t create) {
    auto key = Namekey(name);
    // Macknown has a bit for each key in the table, so a miss needs no search.
    if (create == 0 && !Macknown.test(static_cast<std::size_t>(Keyorder(key)))) return -1;
    int16_t at = 0;
    if (Searchkey(Mactab, Macount, key, at) >= 0) {
        if (create != 0) {
            char text[3] = {key[0], key[1], 0};
            Report(Warning, Positioned, " duplicate macro ", text);
            Releasebody(Mactab[at]);
        }
        return at;
    }
    if (create == 0) return -1;
    if (Macount == Maxmacros) {
        char text[3] = {key[0], key[1], 0};
        Report(Fatal, Positioned, " macro table full at ", text);
    }
    for (int16_t i = Macount; i > at; --i) Mactab[i] = Mactab[i - 1];
    ++Macount;
    Mactab[at] = Macrow{key, -1, 0};
    Macknown.set(static_cast<std::size_t>(Keyorder(key)));
    return at;
}

void Delmacro(int16_t index) {
    if (index < 0 || index >= Macount) Badindex(" bad Delmacro(%d) index", index);
    Releasebody(Mactab[index]);
    // The bit is cleared first, because the shift below overwrites the name it is found by.
    Macknown.reset(static_cast<std::size_t>(Keyorder(Mactab[index].name)));
    for (int16_t i = index; i + 1 < Macount; ++i) Mactab[i] = Mactab[i + 1];
    --Macount;
    Mactab[Macount] = Macrow{};
}

void Addmline(int16_t index, const char* line) {
    if (Nmlines == Maxmlines) Report(Fatal, Positioned, " out of macro text space", nullptr);
    Macrow& row = Mactab[index];
    Mlines[Nmlines] = Newstr(line);
    // With Nmlines at 40, three lines give first 40 and count 3.
    if (row.first == -1) row.first = Nmlines;
    ++Nmlines;
    ++row.count;
}

} // namespace norva
