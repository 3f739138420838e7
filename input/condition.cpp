#include "input/condition.h"

#include <cstring>
#include <string>
#include <string_view>

#include "base/chars.h"
#include "base/state.h"
#include "device/chars.h"
#include "device/fonts.h"
#include "requests/dispatch.h"
#include "stores/builtin.h"
#include "stores/interpolate.h"
#include "stores/lex.h"
#include "stores/macros.h"
#include "stores/read.h"
#include "stores/strings.h"
#include "text/characters.h"
#include "text/numbers.h"
#include "text/piece.h"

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

// A macro, string or diversion, or a request (as in groff).
bool Defined(Formatter& f, const std::string& name) {
    if (Lookmacro(f, name.c_str(), 0) >= 0) return true;
    Lookstr(f, name.c_str(), nullptr, 0);
    return f.stores.Strix >= 0 || Hasrequest(f, name);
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
    return Hasglyph(f, name);
}

// The delimiter of a string comparison at p: one character, or a special character written as
// an escape (\(bu, \[bu]).
std::string_view Delimiter(const char* p) {
    const char* end = p[0] == '\\' ? Skipescape(p) : p + 1;
    return {p, static_cast<std::size_t>(end - p)};
}

// The text between p and the next delimiter, escapes skipped whole; p is left behind it.
std::string_view Delimited(const char*& p, std::string_view delim) {
    const char* start = p;
    if (delim.size() == 1) {
        while (*p != '\0' && *p != delim[0]) p = *p == '\\' ? Skipescape(p) : p + 1;
    } else {
        while (*p != '\0' && std::strncmp(p, delim.data(), delim.size()) != 0)
            p = *p == '\\' ? Skipescape(p) : p + 1;
    }
    std::string_view part(start, static_cast<std::size_t>(p - start));
    if (*p != '\0') p += delim.size();
    return part;
}

bool Stringtest(Formatter& f, const char*& p) {
    const std::string_view delim = Delimiter(p);
    p += delim.size();
    // The strings with their strings and registers interpolated; when either then holds escapes,
    // both as they are set in the current font (a font change counts only by the characters it
    // changes).
    const std::string_view first = Delimited(p, delim);
    const std::string_view second = Delimited(p, delim);
    const bool plain =
        first.find('\\') == std::string_view::npos && second.find('\\') == std::string_view::npos;
    if (plain) return first == second;
    const std::string a = Interpolate(f, first), b = Interpolate(f, second);
    if (a.find('\\') == std::string::npos && b.find('\\') == std::string::npos) return a == b;
    return Formatpiece(f, a).bytes == Formatpiece(f, b).bytes;
}

// Whether p begins a numeric expression rather than the delimiter of a string comparison: a
// digit, a decimal point, an operator or parenthesis, or an escape other than a special
// character. Any other character delimits strings, | and letters too (the letters of the
// other conditions are asked first).
bool Startsexpression(const char* p) {
    const char c = *p;
    if (c == '\\') return std::strchr("([C&%", p[1]) == nullptr || p[1] == '\0';
    return isDigit(c) || c == '\0' || std::strchr(".+-*/%<>=&:()", c) != nullptr;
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

// The colours groff defines for every device, and those of .defcolor.
bool Iscolour(const Formatter& f, const std::string& name) {
    static constexpr std::string_view Predefined[] = {"black",   "red",  "green", "yellow", "blue",
                                                      "magenta", "cyan", "white", "default"};
    for (std::string_view colour : Predefined)
        if (name == colour) return true;
    return f.text.colours.contains(name);
}

// One condition without its !; bad is set when it is a numeric expression that can't be read,
// which makes the condition false with or without the !.
bool Simple(Formatter& f, const char*& p, bool& bad) {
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
    case 'F': ++p; return Isfontname(Testname(f, p));
    case 'S': ++p; return Isfont(Testname(f, p));
    case 'm': ++p; return Iscolour(f, Testname(f, p));
    default: break;
    }
    if (bool result = false; Loneregister(f, p, result)) return result;
    if (!Startsexpression(p)) return Stringtest(f, p);
    double value = 0;
    if (!Evalexpr(f, p, f.text.Scaleu, value)) {
        while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
        bad = true;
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
    bool bad = false;
    const bool result = Simple(f, p, bad) != negate;
    p = Skipblanks(p);
    return result && !bad;
}

} // namespace norva
