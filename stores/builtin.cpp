#include "stores/builtin.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "base/state.h"
#include "base/traps.h"
#include "stores/macros.h"
#include "stores/registers.h"

namespace norva {

namespace {

// The date of the run: SOURCE_DATE_EPOCH when it is set, so that output can be reproduced.
std::tm Today(Formatter& f) {
    Noteclock(f);
    std::time_t now = std::time(nullptr);
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch)
        now = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
    std::tm parts{};
    localtime_r(&now, &parts);
    return parts;
}

// Turns a count of columns or lines into units, dropping any fraction: 10 columns at a scale of 24
// give 240.
int Units(double columns, double scale) {
    return static_cast<int>(columns * scale);
}

// The position of the current font as the peers number R, I, B and BI.
int Fontposition(Formatter& f) {
    switch (f.env.Font) {
    case 'I': return 2;
    case 'B': return 3;
    case Bolditalic: return 4;
    default: return 1;
    }
}

// The adjustment as groff numbers it: 0 left, 1 both, 3 centred, 5 right; after .na the mode
// less one (0, 0, 2, 4).
int Adjustmode(Formatter& f) {
    if (f.env.Adjust != 0) return f.env.Adjust == 2 ? 1 : f.env.Adjust;
    return f.env.adjust_mode == 3 || f.env.adjust_mode == 5 ? f.env.adjust_mode - 1 : 0;
}

// A name of at most eight characters as one number, for the switch below.
constexpr std::uint64_t Packed(std::string_view name) {
    std::uint64_t key = 0;
    for (char c : name) key = key << 8 | static_cast<unsigned char>(c);
    return key;
}

// The current position on the output line from the indent, the word being built included.
int Outputposition(Formatter& f) {
    const int line = f.env.Outwid < 0 ? 0 : f.env.Outwid + f.env.Seplen;
    return line + f.env.Wwid;
}

// The vertical position in the innermost diversion, or on the page.
int Verticalplace(Formatter& f) {
    for (auto open = f.output.open_diversions.rbegin(); open != f.output.open_diversions.rend();
         ++open)
        if (open->diversion != nullptr)
            return static_cast<int>(open->diversion->lines.size()) * Units(1, f.text.Scalev);
    return Units(f.page.Pline - 1, f.text.Scalev);
}

// The distance to the next trap: the current diversion's (groff's distance past any when it has
// none), else the page's; without page traps, to the end of the page.
int Unitstotrap(const Formatter& f) {
    constexpr int Nodiversiontrap = 2147483600;
    for (auto open = f.output.open_diversions.rbegin(); open != f.output.open_diversions.rend();
         ++open) {
        if (open->diversion == nullptr) continue;
        if (open->trap_macro.empty()) return Nodiversiontrap;
        return Units(open->trap_position - static_cast<int>(open->diversion->lines.size()),
                     f.text.Scalev);
    }
    if (f.page.roff_page) return Units(Trapdistance(f.page), f.text.Scalev);
    return Units(f.page.Pagelen - f.page.Pline + 1, f.text.Scalev);
}

std::string Roman(int value, bool upper) {
    static constexpr std::pair<int, const char*> Digits[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    // Values without a Roman form here come out in decimal; the upper bound also limits the run of
    // m's to 39.
    if (value <= 0 || value >= 40000) return std::to_string(value);
    std::string text;
    // The subtractive pairs stand in the table in falling order, so taking the largest that fits
    // is enough: 1994 gives m, cm, xc, iv.
    for (const auto& [size, digits] : Digits)
        for (; value >= size; value -= size) text += digits;
    if (upper)
        for (char& c : text) c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string Alphabetic(int value, bool upper) {
    if (value <= 0) return std::to_string(value);
    std::string text;
    // There is no zero digit, hence the value - 1: 26 is z and 27 is aa. For 28, 27 % 26 gives b,
    // then 27 / 26 leaves 1, which gives a: ab.
    for (; value > 0; value = (value - 1) / 26)
        text.insert(text.begin(), static_cast<char>((upper ? 'A' : 'a') + (value - 1) % 26));
    return text;
}

std::string Formatted(int value, const char* format) {
    if (format == nullptr || format[0] == '\0') return std::to_string(value);
    switch (format[0]) {
    case 'i':
    case 'I': return Roman(value, format[0] == 'I');
    case 'a':
    case 'A': return Alphabetic(value, format[0] == 'A');
    default: break;
    }
    std::string digits = std::to_string(value < 0 ? -value : value);
    const std::size_t width = std::strlen(format);
    // The format's length is the minimum number of digits, the sign not counted: under 001, 7
    // becomes 007 and -7 becomes -007.
    if (digits.size() < width && width < 64) digits.insert(0, width - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

// The tab stops as .ta would set them again: each in basic units with its type when it is not
// L, the stops repeated after T.
std::string Tabstext(Formatter& f) {
    std::string text;
    for (int i = 0; i < f.env.Ntabs && i < Maxtabs; ++i) {
        if (i == f.env.tab_repeat) {
            text += 'T';
            const int base = i > 0 ? f.env.Tabs[i - 1] : 0;
            for (int k = i; k < f.env.Ntabs && k < Maxtabs && k < i + f.env.tab_period; ++k) {
                text += std::to_string(Units(f.env.Tabs[k] - base, f.text.Scalen)) + 'u';
                if (f.env.Tabtypes[k] != 'L') text += f.env.Tabtypes[k];
            }
            break;
        }
        text += std::to_string(Units(f.env.Tabs[i], f.text.Scalen)) + 'u';
        if (f.env.Tabtypes[i] != 'L') text += f.env.Tabtypes[i];
    }
    return text;
}

// The name of the innermost open diversion; empty when none is open.
std::string Diversionname(Formatter& f) {
    for (auto open = f.output.open_diversions.rbegin(); open != f.output.open_diversions.rend();
         ++open)
        if (open->diversion != nullptr) return open->name;
    return {};
}

} // namespace

// The first characters of the read-only registers: most names of a page begin otherwise.
constexpr std::array<bool, 256> Builtinfirst = [] {
    std::array<bool, 256> first{};
    for (char c : std::string_view(".%$cdhlmnrsuy")) first[static_cast<unsigned char>(c)] = true;
    return first;
}();

bool Builtinregister(Formatter& f, std::string_view name, int& value) {
    if (name.empty() || name.size() > 8 || !Builtinfirst[static_cast<unsigned char>(name[0])])
        return false;
    switch (Packed(name)) {
    case Packed("$$"): value = 0; break;
    case Packed("%"): value = f.page.Pageno; break;
    case Packed(".$"): value = f.stores.Macargcount; break;
    case Packed(".C"): value = f.text.compatible ? 1 : 0; break;
    case Packed(".A"):
    case Packed(".O"):
    case Packed(".U"):
    case Packed(".a"):
    case Packed(".b"):
    case Packed(".cdp"):
    case Packed(".cht"):
    case Packed(".csk"):
    case Packed(".height"):
    case Packed(".ne"):
    case Packed(".pe"):
    case Packed(".pvs"):
    case Packed(".slant"):
    case Packed(".trunc"):
    case Packed(".zoom"):
    case Packed("ct"):
    case Packed("llx"):
    case Packed("lly"):
    case Packed("rsb"):
    case Packed("rst"):
    case Packed("sb"):
    case Packed("skw"):
    case Packed("ssc"):
    case Packed("st"):
    case Packed("systat"):
    case Packed("urx"):
    case Packed("ury"): value = 0; break; // nothing of the kind on a terminal
    case Packed(".H"): value = Units(1, f.text.Scalen); break;
    case Packed(".L"): value = f.env.Vspace; break;
    case Packed(".P"): value = f.page.Prtpage != 0 ? 1 : 0; break;
    case Packed(".R"): value = 10000; break;
    case Packed(".T"): value = 1; break;
    case Packed(".V"): value = Units(1, f.text.Scalev); break;
    case Packed(".br"): value = f.stores.Macbreak ? 1 : 0; break;
    case Packed(".c"):
    case Packed("c."): value = f.input.Lineno; break;
    case Packed(".ce"): value = f.env.Cecount; break;
    case Packed(".color"): value = 1; break;
    case Packed(".d"):
    case Packed(".h"): value = Verticalplace(f); break;
    case Packed(".f"): value = Fontposition(f); break;
    case Packed(".fp"): value = 5; break;
    case Packed(".g"): value = 1; break;
    case Packed(".hla"): value = 0; break; // a string: Registertext gives the language
    case Packed(".hlc"): value = f.env.Hlc; break;
    case Packed(".hlm"): value = f.env.Hlm; break;
    case Packed(".hy"): value = f.env.Hymode; break;
    case Packed(".hym"): value = Units(f.env.Hym, f.text.Scalen); break;
    case Packed(".hys"): value = Units(f.env.Hys, f.text.Scalen); break;
    case Packed(".i"): value = Units(f.env.Indent, f.text.Scalen); break;
    case Packed(".in"): value = Units(f.env.Indent + f.env.Tempind, f.text.Scalen); break;
    case Packed(".int"): value = f.env.Joinnext != 0 ? 1 : 0; break;
    case Packed(".j"): value = Adjustmode(f); break;
    case Packed(".k"): value = Units(Outputposition(f), f.text.Scalen); break;
    case Packed(".kern"):
    case Packed(".lg"): value = 1; break;
    case Packed(".l"):
    case Packed(".ll"): {
        // The length set last, though the line being collected keeps the one it began with.
        const int length = f.env.pending_linelen >= 0 ? f.env.pending_linelen : f.env.Linelen;
        value = Units(length - f.page.Pageoff, f.text.Scalen);
        break;
    }
    case Packed(".lt"): value = Units(f.env.Ttllen - f.page.Pageoff, f.text.Scalen); break;
    case Packed(".n"): value = Units(f.output.last_line_width, f.text.Scalen); break;
    case Packed(".ns"): value = f.page.nospace_mode && f.page.Nospace != 0 ? 1 : 0; break;
    case Packed(".o"): value = Units(f.page.Pageoff, f.text.Scalen); break;
    case Packed(".p"): value = Units(f.page.Pagelen, f.text.Scalev); break;
    case Packed(".pn"):
        value = f.page.next_number_set ? f.page.next_number : f.page.Pageno + 1;
        break;
    case Packed(".ps"):
    case Packed(".psr"):
    case Packed(".s"): value = 10; break;
    case Packed(".rj"): value = f.env.Rjcount; break;
    case Packed(".ss"): value = f.env.word_space; break;
    case Packed(".sss"): value = f.env.sentence_space; break;
    case Packed(".t"): value = Unitstotrap(f); break;
    case Packed(".u"): value = f.env.Fill; break;
    case Packed(".v"): value = Units(f.env.vertical_lines, f.text.Scalev); break;
    case Packed(".vpt"): value = f.page.traps_enabled ? 1 : 0; break;
    case Packed(".w"): value = Units(1, f.text.Scalen); break;
    case Packed(".warn"): value = f.text.warnings; break;
    case Packed(".x"): value = 1; break;
    case Packed(".y"): value = 22; break;
    case Packed(".Y"): value = 4; break;
    case Packed("dw"): value = Today(f).tm_wday + 1; break;
    case Packed("dy"): value = Today(f).tm_mday; break;
    case Packed("hours"): value = Today(f).tm_hour; break;
    case Packed("hp"): value = Units(f.text.input_position + f.env.Wwid, f.text.Scalen); break;
    case Packed("lsn"): value = f.text.leading_spaces; break;
    case Packed("ln"): // the number of the next line, once lines are numbered
        value = f.output.numbering.on || f.output.numbering.last > 0 ? f.output.numbering.next : 0;
        break;
    case Packed("lss"):
        value = Units(f.text.leading_spaces * f.env.word_columns, f.text.Scalen);
        break;
    case Packed("minutes"): value = Today(f).tm_min; break;
    case Packed("mo"): value = Today(f).tm_mon + 1; break;
    case Packed("nl"):
        // -1 on the page of roff without a package until its first page begins, as in groff.
        value =
            f.page.roff_page && f.page.Firstpg != 0 ? -1 : Units(f.page.Pline - 1, f.text.Scalev);
        break;
    case Packed("seconds"): value = Today(f).tm_sec; break;
    case Packed("slimit"): value = 1000; break;
    case Packed("year"): value = Today(f).tm_year + 1900; break;
    case Packed("yr"): value = Today(f).tm_year; break;
    default: return false;
    }
    return true;
}

bool Builtinstring(Formatter& f, std::string_view name, std::string& text) {
    if (name.size() < 2 || name[0] != '.') return false;
    switch (Packed(name)) {
    case Packed(".ev"): text = f.environments.current; return true;
    case Packed(".F"): text = f.input.Curfile ? f.input.Curfile.get() : ""; return true;
    case Packed(".fam"): text = f.text.family; return true;
    case Packed(".hla"): text = f.env.Hylang; return true;
    case Packed(".fn"):
        if (f.env.Font == Bolditalic)
            text.assign({'B', 'I'});
        else
            text.assign(1, f.env.Font == 'B' || f.env.Font == 'I' ? f.env.Font : 'R');
        return true;
    case Packed(".m"):
    case Packed(".M"):
    case Packed(".sty"): text.clear(); return true;
    case Packed(".sr"): text = std::to_string(10); return true; // the point size of a terminal
    case Packed(".tabs"): text = Tabstext(f); return true;
    case Packed(".z"): text = Diversionname(f); return true;
    default: return false;
    }
}

bool Registervalue(Formatter& f, std::string_view name, char sign, int& value) {
    name = Aliasedregister(f, name);
    if (f.language.rules.builtin_registers && Builtinregister(f, name, value)) return true;
    const int row = Findnum(f, name);
    if (row < 0) return false;
    Regrow& reg = f.stores.Regtab[row];
    // A step past the range of an int wraps around, as the machine's arithmetic does, instead
    // of overflowing (which is undefined).
    const auto at = static_cast<unsigned>(reg.value), step = static_cast<unsigned>(reg.increment);
    if (sign == '+') reg.value = static_cast<int>(at + step);
    if (sign == '-') reg.value = static_cast<int>(at - step);
    value = reg.value;
    return true;
}

std::string Formatnumber(int value, const char* format) {
    return Formatted(value, format);
}

std::string Registertext(Formatter& f, std::string_view name, char sign) {
    if (std::string text; name.size() > 1 && name[0] == '.' && Builtinstring(f, name, text))
        return text;
    int value = 0;
    if (!Registervalue(f, name, sign, value)) return "0";
    const int row = Findnum(f, name);
    return Formatted(value, row >= 0 ? f.stores.Regtab[row].format.get() : nullptr);
}

} // namespace norva
