#include "device/chars.h"

#include <algorithm>
#include <array>

#include "base/report.h"
#include "base/state.h"
#include "stores/strings.h"

namespace norva {

namespace {

// Stores an owned copy of str (an empty string for none) and the width into a row.
template <typename Row> void Setrow(Formatter& f, Row& row, const char* str, int16_t width) {
    row.str = Newstr(f, str ? str : "");
    row.width = width;
}

} // namespace

int Lookchar(Formatter& f, const char* name, int16_t width, const char* str, int16_t define) {
    const std::string_view key = Keyview(f, name);
    // Text asks for the same few characters (\-, \e, \(aq) again and again.
    if (define == 0)
        return Searchrecent(f.stores.Chartab, f.stores.Nchar, key, f.stores.recent_chars);
    int at = 0;
    if (Searchname(f.stores.Chartab, f.stores.Nchar, key, at) >= 0) {
        if (define != 0) Setrow(f, f.stores.Chartab[at], str, width);
        return at;
    }
    if (define == 0) return -1;
    if (f.stores.Nchar >= Limit(f, Maxchars))
        Report(f, Fatal, Positioned, " at character table limit", nullptr);
    Openrow(f.stores.Chartab, f.stores.Nchar, at);
    ++f.stores.Nchar;
    f.stores.Chartab[at].name = Key(key);
    Setrow(f, f.stores.Chartab[at], str, width);
    return at;
}

int16_t Lookhyph(Formatter& f, const char* str, int16_t width, int16_t define) {
    const char letter[2] = {f.env.Font, '\0'};
    // Bold italic, a font of the terminal device only, takes the hyphen of bold.
    const char font = f.env.Font == Bolditalic && define == 0 ? 'B' : f.env.Font;
    for (int16_t i = 0; i < f.stores.Nhyph; ++i) {
        if (f.stores.Hytab[i].font != font) continue;
        if (define == 0) return i;
        Report(f, Warning, Positioned, " duplicate hyphen for font ", letter);
        Setrow(f, f.stores.Hytab[i], str, width);
        return i;
    }
    if (define == 0) return -1;
    if (f.stores.Nhyph >= Maxhyph)
        Report(f, Fatal, Positioned, " at hyphen limit for font ", letter);
    int16_t at = f.stores.Nhyph++;
    f.stores.Hytab[at].font = f.env.Font;
    Setrow(f, f.stores.Hytab[at], str, width);
    return at;
}

} // namespace norva
