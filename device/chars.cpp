#include "device/chars.h"

#include <algorithm>

#include "driver/report.h"
#include "driver/state.h"
#include "input/strings.h"

namespace norva {

namespace {

// Stores an owned copy of str (an empty string for none) and the width into a row.
template <typename Row> void Setrow(Row& row, const char* str, int16_t width) {
    row.str = Newstr(str ? str : "");
    row.width = width;
}

// Opens a free row at index for a new name; the rows from there on move up by one.
void Openrow(int16_t index) {
    auto first = Chartab.begin() + index;
    auto last = Chartab.begin() + Nchar;
    std::move_backward(first, last, last + 1);
    ++Nchar;
}

} // namespace

int16_t Lookchar(const char* name, int16_t width, const char* str, int16_t define) {
    auto key = Namekey(name);
    int16_t low = 0;
    int16_t high = static_cast<int16_t>(Nchar - 1);
    int16_t mid = 0;
    int cmp = 0;
    while (low <= high) {
        mid = static_cast<int16_t>((low + high) / 2);
        cmp = Keycompare(key, Chartab[mid].name);
        if (cmp == 0) {
            if (define == 0) return mid;
            Setrow(Chartab[mid], str, width);
            return mid;
        }
        if (cmp < 0)
            high = static_cast<int16_t>(mid - 1);
        else
            low = static_cast<int16_t>(mid + 1);
    }
    if (define == 0) return -1;
    if (Nchar >= Maxchars) Report(Fatal, Positioned, " at character table limit", nullptr);
    int16_t at = (Nchar == 0 || cmp < 0) ? mid : static_cast<int16_t>(mid + 1);
    Openrow(at);
    Chartab[at].name = key;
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
