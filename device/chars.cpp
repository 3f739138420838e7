#include "device/chars.h"

#include <algorithm>
#include <array>

#include "base/report.h"
#include "base/state.h"
#include "stores/strings.h"

namespace norva {

namespace {

// Stores an owned copy of str (an empty string for none) and the width into a row.
template <typename Row> void Setrow(Row& row, const char* str, int16_t width) {
    row.str = Newstr(str ? str : "");
    row.width = width;
}

} // namespace

int Lookchar(const char* name, int16_t width, const char* str, int16_t define) {
    const std::string_view key = Keyview(name);
    // Text asks for the same few characters (\-, \e, \(aq) again and again.
    static std::array<int, 64> recent{};
    if (define == 0) return Searchrecent(Chartab, Nchar, key, recent);
    int at = 0;
    if (Searchname(Chartab, Nchar, key, at) >= 0) {
        if (define != 0) Setrow(Chartab[at], str, width);
        return at;
    }
    if (define == 0) return -1;
    if (Nchar >= Limit(Maxchars)) Report(Fatal, Positioned, " at character table limit", nullptr);
    Openrow(Chartab, Nchar, at);
    ++Nchar;
    Chartab[at].name = Key(key);
    Setrow(Chartab[at], str, width);
    return at;
}

int16_t Lookhyph(const char* str, int16_t width, int16_t define) {
    const char letter[2] = {Font, '\0'};
    for (int16_t i = 0; i < Nhyph; ++i) {
        if (Hytab[i].font != Font) continue;
        if (define == 0) return i;
        Report(Warning, Positioned, " duplicate hyphen for font ", letter);
        Setrow(Hytab[i], str, width);
        return i;
    }
    if (define == 0) return -1;
    if (Nhyph >= Maxhyph) Report(Fatal, Positioned, " at hyphen limit for font ", letter);
    int16_t at = Nhyph++;
    Hytab[at].font = Font;
    Setrow(Hytab[at], str, width);
    return at;
}

} // namespace norva
