// The escape sequences of text lines.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/report.h"
#include "base/state.h"
#include "device/chars.h"
#include "device/fonts.h"
#include "output/pass3.h"
#include "stores/builtin.h"
#include "stores/interpolate.h"
#include "stores/lex.h"
#include "stores/read.h"
#include "stores/registers.h"
#include "stores/strings.h"
#include "text/characters.h"
#include "text/motions.h"
#include "text/scan.h"
#include "text/words.h"

namespace norva {

namespace {

// Where the scan goes on after a name that ends at q: behind it, or at the NUL that cut it short.
const char* After(const char* q) {
    return *q != '\0' ? q + 1 : q;
}

} // namespace

bool Fits(std::size_t n, const char* rest) {
    if (n + std::strlen(rest) + 1 < std::size_t(Guard(Rescansize, Extrescansize))) return true;
    Report(Warning, Positioned, " line too long", nullptr);
    return false;
}

Step Rescan(Scan& s, const char* head, std::size_t n, const char* rest) {
    s.rescanned += n + std::strlen(rest);
    if (++s.interpolations > Guard(Maxinterpolations, Extinterpolations) ||
        s.rescanned > Maxrescanned) {
        Report(Warning, Positioned, " too many interpolations", nullptr);
        return Step::Stop;
    }
    if (!Fits(n, rest)) return Step::Stop;
    std::string& area = s.rescan[1 - s.area];
    area.assign(head, n);
    area.append(rest);
    s.area = 1 - s.area;
    s.p = area.c_str();
    return Step::Go;
}

namespace {

void Hyphenpoint() {
    if (Wwid <= 0) return;
    int16_t row = Lookhyph(nullptr, 0, 0);
    if (row < 0) {
        const char font[2] = {Font, 0};
        Report(Warning, Positioned, " no hyphen for font ", font);
        return;
    }
    Sendhyphenated(Command::hyphen, Hytab[row].str.get(), Hytab[row].width);
}

// The name after the escape letter at e and where the scan goes on: the two-character forms,
// and in the extended language [name] too.
const char* Escname(const char* e, std::string& name) {
    if (Extended) return Readname(e, name);
    Name two;
    const char* rest = After(Getescname(e, two));
    name = two.data();
    return rest;
}

Step Stringescape(Scan& s, const char* e) {
    std::string name;
    const char* rest = Escname(e, name);
    // \*[name arguments]: the arguments are not used.
    if (const std::size_t blank = name.find(' '); blank != std::string::npos) name.resize(blank);
    s.p = rest;
    const char* value = Lookstr(name.c_str(), nullptr, 0);
    std::size_t n = std::strlen(value);
    if (n == 0 || !Fits(n, rest)) return Step::Go;
    return Rescan(s, value, n, rest);
}

void Fontescape(Scan& s, const char* e) {
    Name name;
    s.p = After(Getescname(e, name));
    if (name[0] == 'P') {
        Font = Lastfont;
        return;
    }
    const Fontrow* row = nullptr;
    for (const auto& f : Fontab) {
        if (f.letter == '\0') break;
        if (f.letter == name[0]) row = &f;
    }
    if (row == nullptr || name[1] != '\0') {
        Report(Warning, Positioned, " unknown font ", name.data());
    } else if (row->flag != '1') {
        Report(Warning, Positioned, " font undefined ", name.data());
    } else {
        Lastfont = Font;
        Font = name[0];
    }
}

// \h\nx: as many blanks as the register holds, scanned as typed blanks.
Step Blanksescape(Scan& s, const char* e) {
    if (e[1] != '\\' || e[2] != 'n') {
        Report(Warning, Positioned, " no \\n after \\h", nullptr);
        s.p = e + 1;
        return Step::Go;
    }
    Name name;
    const char* rest = After(Getescname(e + 2, name));
    s.p = rest;
    int row = Looknum(name.data(), 0, 0);
    if (row < 0) {
        Report(Warning, Positioned, " unknown number register ", name.data());
        return Step::Go;
    }
    int16_t count = Regtab[row].value;
    if (count < 0) {
        Report(Warning, Positioned, " \\h < 0 ", nullptr);
        return Step::Go;
    }
    if (count == 0 || !Fits(std::size_t(count), rest)) return Step::Go;
    std::array<char, Rescansize> blanks;
    std::fill_n(blanks.begin(), count, ' ');
    return Rescan(s, blanks.data(), std::size_t(count), rest);
}

// \kx: the width of the output line collected so far, in basic units.
void Markescape(Scan& s, const char* e) {
    Name name;
    s.p = After(Getescname(e, name));
    if (name[0] == '\0') return; // cut short by the line end: no register named
    Looknum(name.data(), Toint16(Outwid * Scalen), 1);
}

// \n in the extended language: \nx, \n(xy, \n[name], \n+x and \n-x (stepped first), the
// read-only registers; a register that does not exist reads as 0, silently.
Step Extendednumber(Scan& s, const char* e) {
    const char sign = e[1] == '+' || e[1] == '-' ? e[1] : '\0';
    std::string name;
    const char* rest = Readname(sign ? e + 1 : e, name);
    s.p = rest;
    const std::string text = Registertext(name, sign);
    if (!Fits(text.size(), rest)) return Step::Go;
    return Rescan(s, text.data(), text.size(), rest);
}

Step Numberescape(Scan& s, const char* e) {
    if (Extended) return Extendednumber(s, e);
    Name name;
    const char* rest = After(Getescname(e, name));
    s.p = rest;
    int row = Looknum(name.data(), 0, 0);
    if (row < 0) {
        Report(Warning, Positioned, " unknown number register ", name.data());
        return Step::Go;
    }
    char text[8];
    int n = std::snprintf(text, sizeof text, "%d", Regtab[row].value);
    if (!Fits(std::size_t(n), rest)) return Step::Go;
    return Rescan(s, text, std::size_t(n), rest);
}

// \s: the point size is skipped with its sign and digits.
void Sizeescape(Scan& s, const char* e) {
    const char* p = e + 1;
    if (*p == '+' || *p == '-') ++p;
    while (*p >= '0' && *p <= '9') ++p;
    s.p = p;
}

// \x or \(xy: a named character; an unknown name leaves the backslash as an ordinary character.
Step Namedchar(Scan& s, const char* e) {
    Name name;
    const char* rest = After(Getescname(e - 1, name));
    int row = Lookchar(name.data(), 0, nullptr, 0);
    if (row < 0) {
        s.p = e;
        return Appendchar(s, '\\');
    }
    s.p = rest;
    const char* bytes = Chartab[row].str ? Chartab[row].str.get() : "";
    int16_t width = Chartab[row].width;
    s.mark = 0;
    if (name[0] == 'e' && name[1] == 'm' && Wlen > 0) {
        Sendhyphenated(Command::userhyphen, bytes, width);
        return Step::Go;
    }
    if (Addword(bytes, int(std::strlen(bytes))) != 0) return Step::Stop;
    Wwid = int16_t(Wwid + width);
    return Step::Go;
}

// ---------------------------------------------------------------------------------------------
// The extended language.

// \N'n': the character with code n.
Step Numberedchar(Scan& s, const char* e) {
    std::string arg;
    s.p = Delimitedarg(e, arg);
    const int code = std::atoi(arg.c_str());
    if (code >= 32 && code <= 126) return Appendchar(s, static_cast<char>(code));
    return Namedcharacter(s, "char" + std::to_string(code), s.p);
}

// An escape whose argument in a delimiter is skipped: \v'1v', \X'...', \D'...'.
Step Skipargument(Scan& s, const char* e) {
    std::string arg;
    s.p = Delimitedarg(e, arg);
    return Step::Go;
}

// An escape whose name is skipped: \F, \m, \M, \Y, \V, \g, \O, \$.
Step Skipname(Scan& s, const char* e) {
    std::string name;
    s.p = Readescname(e, name);
    return Step::Go;
}

// A tab or leader written as an escape.
Step Tabescape(Scan& s, const char* e) {
    sendCommand(the_formatter, Command::tabto, Break::no);
    s.spaces = 0;
    s.mark = 0;
    s.p = e + 1;
    return Step::Go;
}

// \: a place where the line may break, with no hyphen.
Step Breakpoint(Scan& s, const char* e) {
    s.p = e + 1;
    if (Wwid > 0) Sendhyphenated(Command::hyphen, "", 0);
    return Step::Go;
}

// \? ... \?: passed through to a diversion; nothing on a terminal page.
Step Transparent(Scan& s, const char* e) {
    const char* end = std::strstr(e + 1, "\\?");
    s.p = end != nullptr ? end + 2 : e + std::strlen(e);
    return Step::Go;
}

// The character the text shows for \A'...' and \B'...': for \A 1 when the name holds no blank,
// for \B always 1, this formatter takes every expression.
Step Valid(Scan& s, const char* e) {
    std::string arg;
    s.p = Delimitedarg(e, arg);
    const bool valid = *e == 'B' || (!arg.empty() && arg.find_first_of(" \t") == std::string::npos);
    return Rescan(s, valid ? "1" : "0", 1, s.p);
}

Step Fontext(Scan& s, const char* e) {
    std::string name;
    s.p = Readescname(e, name);
    Selectfont(name);
    return Step::Go;
}

// \c: the next text line continues this word.
Step Joinescape(Scan& s, const char* e) {
    Joinnext = 1;
    s.p = e + 1;
    return Step::Go;
}

} // namespace

Step Extendedescape(Scan& s) {
    const char* e = s.p;
    std::string name;
    switch (*e) {
    case '"':
    case '#': s.p = e + std::strlen(e); return Step::Go;
    case '%':
        // No break point, as the peers set manual pages; at the start of a word, none at its
        // hyphens either.
        if (Wlen == 0) s.unbroken = true;
        s.p = e + 1;
        return Step::Go;
    case '*': return Stringescape(s, e);
    case 'c': return Joinescape(s, e);
    case 'E':
        // The escape character itself: \E*s is \*s. A run of E's is one \E.
        while (*e == 'E') ++e;
        s.p = e;
        return *e == '\0' ? Step::Go : Extendedescape(s);
    case 'f': return Fontext(s, e);
    case 'k': Markescape(s, e); return Step::Go;
    case 'n': return Numberescape(s, e);
    case 's': s.p = Skipescape(e - 1); return Step::Go;
    case 'h': return Horizontal(s, e);
    case 'l': return Rule(s, e);
    case 'w': return Widthescape(s, e);
    case 'o': return Overstrike(s, e);
    case 'b': return Bracket(s, e);
    case 'Z': return Zerowidth(s, e);
    case 'R': return Setregister(s, e);
    case 'N': return Numberedchar(s, e);
    case 'A':
    case 'B': return Valid(s, e);
    case 'C': {
        std::string arg;
        const char* rest = Delimitedarg(e, arg);
        return Namedcharacter(s, arg, rest);
    }
    case '(':
    case '[': {
        const char* rest = Readescname(e - 1, name);
        return Namedcharacter(s, name, rest);
    }
    case 'v':
    case 'x':
    case 'X':
    case 'D':
    case 'H':
    case 'S':
    case 'L': return Skipargument(s, e);
    case 'F':
    case 'm':
    case 'M':
    case 'Y':
    case 'V':
    case 'g':
    case 'O':
    case '$': return Skipname(s, e);
    case 't':
    case 'a':
    case '\t': return Tabescape(s, e); // a backslash before a tab leaves the tab
    case ':': return Breakpoint(s, e);
    case '?': return Transparent(s, e);
    case ' ':
    case '~':
    case '0': s.p = e + 1; return Addblanks(1) != 0 ? Step::Stop : Step::Go;
    case '&':
    case '|':
    case '^':
    case '/':
    case ',':
        // Zero-width characters: a period before them ends no sentence.
        s.mark = 0;
        s.p = e + 1;
        return Step::Go;
    case ')':
    case '{':
    case '}':
    case '!':
    case 'd':
    case 'u':
    case 'z':
    case 'j':
    case 'p':
    case 'r': s.p = e + 1; return Step::Go;
    case '\0': return Step::Go;
    default: break;
    }
    // A one-character name: the library's character for it, or the character itself.
    name.assign(1, *e);
    if (Lookchar(name.c_str(), 0, nullptr, 0) >= 0) return Namedcharacter(s, name, e + 1);
    s.p = e + 1;
    return Appendchar(s, *e);
}

Step Escape(Scan& s) {
    if (Extended) return Extendedescape(s);
    const char* e = s.p;
    switch (*e) {
    case '"': s.p = e + std::strlen(e); return Step::Go;
    case '%':
        s.p = e + 1;
        Hyphenpoint();
        return Step::Go;
    case '*': return Stringescape(s, e);
    case 'c': return Joinescape(s, e);
    case 'f': Fontescape(s, e); return Step::Go;
    case 'h': return Blanksescape(s, e);
    case 'k': Markescape(s, e); return Step::Go;
    case 'n': return Numberescape(s, e);
    case 's': Sizeescape(s, e); return Step::Go;
    default: return Namedchar(s, e);
    }
}

} // namespace norva
