#include "device/fonts.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "base/report.h"
#include "base/state.h"

namespace norva {

namespace {

struct Fontname {
    std::string_view name;
    char letter;
};

// Sorted by name.
constexpr char BI = Bolditalic;
constexpr Fontname Fontnames[] = {
    {"1", 'R'},  {"2", 'I'},  {"3", 'B'},  {"4", BI},   {"B", 'B'},  {"BI", BI},   {"C", 'R'},
    {"CB", 'B'}, {"CBI", BI}, {"CI", 'I'}, {"CR", 'R'}, {"CW", 'R'}, {"CWB", 'B'}, {"CWI", 'I'},
    {"H", 'R'},  {"HB", 'B'}, {"HBI", BI}, {"HI", 'I'}, {"HR", 'R'}, {"I", 'I'},   {"L", 'R'},
    {"LI", 'I'}, {"R", 'R'},  {"TB", 'B'}, {"TBI", BI}, {"TI", 'I'}, {"TR", 'R'},
};

// Equal neighbours fail too, so a duplicate name stops the build; the binary search in Letter
// needs this order.
constexpr bool Sorted() {
    for (std::size_t i = 1; i < std::size(Fontnames); ++i)
        if (Fontnames[i - 1].name >= Fontnames[i].name) return false;
    return true;
}
static_assert(Sorted(), "font names must be in ascending order");

// The letters of the one-character names, which most font changes use, by their character.
constexpr std::array<char, 256> Singles = [] {
    // Zero-filled, so a character without an entry yields '\0', which Selectfont takes as unknown.
    std::array<char, 256> table{};
    for (const Fontname& font : Fontnames)
        if (font.name.size() == 1) table[static_cast<unsigned char>(font.name[0])] = font.letter;
    return table;
}();

[[gnu::always_inline]] inline char Letter(std::string_view name) {
    if (name.size() == 1) return Singles[static_cast<unsigned char>(name[0])];
    const auto* end = std::end(Fontnames);
    const auto* at = std::lower_bound(
        std::begin(Fontnames), end, name,
        [](const Fontname& font, std::string_view key) { return font.name < key; });
    return at != end && at->name == name ? at->letter : '\0';
}

// A font the device can't show is roman.
char Available(Formatter& f, char letter) {
    for (const Fontrow& row : f.device.Fontab) {
        if (row.letter == '\0') break;
        if (row.letter == letter) return row.flag == '1' ? letter : 'R';
    }
    return 'R';
}

// Bold italic is a font of its own on a device that shows it (the overstrike device in the
// extended language), else bold.
char Availablebolditalic(Formatter& f) {
    const char bold = Available(f, 'B');
    const bool shown =
        f.device.Bilen > 0 || (f.device.Devtype == 0 && f.language.rules.overstruck_bold_italic);
    return shown && bold == 'B' && Available(f, 'I') == 'I' ? Bolditalic : bold;
}

} // namespace

namespace {

// The look-up of .ftr, out of the way of the font changes, which nearly never need it.
[[gnu::noinline]] std::string_view Findtranslation(const Formatter& f, std::string_view name) {
    const auto found = f.text.font_translations.find(name);
    return found != f.text.font_translations.end() ? std::string_view(found->second) : name;
}

} // namespace

std::string_view Translatedfont(const Formatter& f, std::string_view name) {
    return f.text.font_translations.empty() ? name : Findtranslation(f, name);
}

bool Isfontname(std::string_view name) {
    return name == "R" || name == "I" || name == "B" || name == "BI";
}

void Selectfont(Formatter& f, std::string_view name) {
    if (!f.text.font_translations.empty()) name = Findtranslation(f, name);
    if (name.empty() || name == "P") {
        const char previous = f.env.Lastfont;
        f.env.Lastfont = f.env.Font;
        f.env.Font = previous;
        return;
    }
    const char letter = Letter(name);
    if (letter == '\0') [[unlikely]] {
        reportWarning(f, WarningKind::font, "unknown font ", name);
        return;
    }
    f.env.Lastfont = f.env.Font;
    f.env.Font = letter == Bolditalic ? Availablebolditalic(f) : Available(f, letter);
}

} // namespace norva
