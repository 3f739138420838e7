#include "stores/macros.h"

#include <array>
#include <cstdio>

#include "base/report.h"
#include "stores/strings.h"

namespace norva {

namespace {

// The bit of Macknown for a key: the order value of its first two characters.
std::size_t Knownbit(std::string_view key) {
    const std::array<char, 2> two{key.size() > 0 ? key[0] : '\0', key.size() > 1 ? key[1] : '\0'};
    return static_cast<std::size_t>(Keyorder(two));
}

void Releasebody(Macrow& row) {
    for (int i = 0; i < row.count; ++i) Mlines[row.first + i].reset();
    row.first = -1;
    row.count = 0;
}

void Badindex(const char* format, int index) {
    char text[64];
    std::snprintf(text, sizeof text, format, index);
    Report(Fatal, Positioned, text, nullptr);
}

} // namespace

int Lookmacro(const char* name, int16_t create) {
    const std::string_view key = Keyview(name);
    if (create == 0 && !Macknown.test(Knownbit(key))) return -1;
    int at = 0;
    if (Searchname(Mactab, Macount, key, at) >= 0) {
        if (create != 0) {
            // The extended language replaces a macro silently; the specified one warns.
            if (!Extended) Report(Warning, Positioned, " duplicate macro ", Key(key).Text());
            Releasebody(Mactab[at]);
        }
        return at;
    }
    if (create == 0) return -1;
    if (Macount == Limit(Maxmacros))
        Report(Fatal, Positioned, " macro table full at ", Key(key).Text());
    Macknown.set(Knownbit(key));
    Openrow(Mactab, Macount, at);
    ++Macount;
    Mactab[at] = Macrow{Key(key), -1, 0};
    return at;
}

int Findmacro(std::string_view name) {
    if (!Extended) name = name.substr(0, 2);
    if (!Macknown.test(Knownbit(name))) return -1;
    // Pages call a few macros over and over.
    static std::array<int, 64> recent{};
    return Searchrecent(Mactab, Macount, name, recent);
}

void Delmacro(int index) {
    if (index < 0 || index >= Macount) Badindex(" bad Delmacro(%d) index", index);
    Releasebody(Mactab[index]);
    // Another macro may share the first two characters in the extended language.
    const std::size_t bit = Knownbit(Mactab[index].name.View());
    Closerow(Mactab, Macount, index);
    --Macount;
    if (!Extended) Macknown.reset(bit);
}

void Reopenmacro(int index) {
    Macrow& row = Mactab[index];
    if (row.count == 0 || row.first + row.count == Nmlines) return;
    std::vector<Strptr> lines;
    for (int i = 0; i < row.count; ++i) lines.push_back(std::move(Mlines[row.first + i]));
    row.first = -1;
    row.count = 0;
    for (const Strptr& line : lines) Addmline(index, line ? line.get() : "");
}

void Addmline(int index, const char* line) {
    if (Nmlines == Limit(Maxmlines)) Report(Fatal, Positioned, " out of macro text space", nullptr);
    if (static_cast<std::size_t>(Nmlines) == Mlines.size()) Mlines.resize(Mlines.size() * 2);
    Macrow& row = Mactab[index];
    Mlines[Nmlines] = Newstr(line);
    if (row.first == -1) row.first = Nmlines;
    ++Nmlines;
    ++row.count;
}

} // namespace norva
