#include "input/condition.h"

#include <cstring>
#include <string>
#include <string_view>

#include "base/chars.h"
#include "base/state.h"
#include "device/chars.h"
#include "stores/builtin.h"
#include "stores/interpolate.h"
#include "stores/lex.h"
#include "stores/macros.h"
#include "stores/read.h"
#include "stores/strings.h"
#include "text/numbers.h"

namespace norva {

namespace {

// The name after a d, r, c, m, F or S test, the blanks before it skipped.
std::string Testname(Formatter& f, const char*& p) {
    p = Skipblanks(p);
    if (*p == '\\' && (p[1] == '(' || p[1] == '[')) {
        std::string name;
        p = Readescname(f, p, name);
        return name;
    }
    return std::string(Readword(p));
}

bool Defined(Formatter& f, const std::string& name) {
    if (Lookmacro(f, name.c_str(), 0) >= 0) return true;
    Lookstr(f, name.c_str(), nullptr, 0);
    return f.stores.Strix >= 0;
}

bool Isregister(Formatter& f, std::string_view name) {
    int value = 0;
    return Registervalue(f, name, '\0', value);
}

// The fonts a terminal page may name; all of them can be shown, if only as roman.
bool Isfont(const std::string& name) {
    static constexpr std::string_view Fonts[] = {"B",  "BI", "C",  "CB", "CBI", "CI", "CR", "CW",
                                                 "H",  "HB", "HI", "HR", "I",   "P",  "R",  "TB",
                                                 "TI", "TR", "1",  "2",  "3",   "4"};
    for (std::string_view font : Fonts)
        if (name == font) return true;
    return false;
}

bool Isglyph(Formatter& f, const std::string& name) {
    return name.size() == 1 || Lookchar(f, name.c_str(), 0, nullptr, 0) >= 0;
}

// The text between p and the next delimiter, escapes skipped whole; p is left behind it.
std::string_view Delimited(const char*& p, char delim) {
    const char* start = p;
    while (*p != '\0' && *p != delim) p = *p == '\\' ? Skipescape(p) : p + 1;
    std::string_view part(start, static_cast<std::size_t>(p - start));
    if (*p == delim) ++p;
    return part;
}

// What a string shows, for comparing: its strings and registers interpolated, the escapes that
// print nothing (\& and font changes) left out.
std::string Shown(Formatter& f, std::string_view text) {
    const std::string full = Interpolate(f, text);
    std::string shown;
    for (const char* p = full.c_str(); *p != '\0';) {
        if (*p != '\\') {
            shown += *p++;
            continue;
        }
        const char* end = Skipescape(p);
        if (p[1] != '&' && p[1] != 'f') shown.append(p, static_cast<std::size_t>(end - p));
        p = end;
    }
    return shown;
}

bool Stringtest(Formatter& f, const char*& p) {
    const char delim = *p++;
    const std::string_view first = Delimited(p, delim);
    const std::string_view second = Delimited(p, delim);
    // Texts without escapes (the arguments of a macro, substituted already) show themselves.
    if (first.find('\\') == std::string_view::npos && second.find('\\') == std::string_view::npos)
        return first == second;
    return Shown(f, first) == Shown(f, second);
}

// A character that begins a numeric expression rather than delimiting a string comparison.
bool Startsexpression(char c) {
    return isLetterOrDigit(c) || c == '\0' || std::strchr("(+-.|\\", c) != nullptr;
}

// A register alone, the commonest condition of the macro packages (".ie \n(.$", ".if \n[CS]"):
// its name read as the expression would read it, its value taken at once. False, with p as it
// was, when the condition is more than that (or the name holds escapes, or the register steps).
bool Loneregister(Formatter& f, const char*& p, bool& result) {
    if (!f.language.rules.full_expressions || p[0] != '\\' || p[1] != 'n' || p[2] == '+' ||
        p[2] == '-')
        return false;
    const char* end = p + 1;
    std::string_view name;
    if (!Readplainname(f, end, name)) {
        std::string& held = f.input.condition_name;
        end = Readescname(f, p + 1, held);
        if (held.find('\\') != std::string::npos) return false;
        name = held;
    }
    if (*end != ' ' && *end != '\t' && *end != '\0') return false;
    p = end;
    int value = 0;
    Registervalue(f, name, '\0', value);
    result = value * f.text.Scaleu > 0;
    return true;
}

bool Simple(Formatter& f, const char*& p) {
    const char c = *p;
    switch (c) {
    case 'n': ++p; return true;
    case 't':
    case 'v': ++p; return false;
    case 'e': ++p; return f.page.Pageno % 2 == 0;
    case 'o': ++p; return f.page.Pageno % 2 != 0;
    case 'd': ++p; return Defined(f, Testname(f, p));
    case 'r':
        // A plain name is read where it stands, without a copy.
        if (*Skipblanks(p + 1) != '\\') return Isregister(f, Readword(++p));
        ++p;
        return Isregister(f, Testname(f, p));
    case 'c': ++p; return Isglyph(f, Testname(f, p));
    case 'F': ++p; return Isfont(Testname(f, p));
    case 'S': ++p; return Isfont(Testname(f, p));
    case 'm':
        ++p;
        Testname(f, p);
        return false;
    default: break;
    }
    if (bool result = false; Loneregister(f, p, result)) return result;
    if (!Startsexpression(c)) return Stringtest(f, p);
    double value = 0;
    if (!Evalexpr(f, p, f.text.Scaleu, value)) {
        while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
        return false;
    }
    return value > 0;
}

} // namespace

bool Condition(Formatter& f, const char*& p) {
    p = Skipblanks(p);
    bool negate = false;
    while (*p == '!') {
        negate = !negate;
        ++p;
    }
    const bool result = Simple(f, p) != negate;
    p = Skipblanks(p);
    return result;
}

} // namespace norva
