// The escape sequences of text lines.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/report.h"
#include "base/state.h"
#include "device/chars.h"
#include "device/fonts.h"
#include "output/divert.h"
#include "output/pass3.h"
#include "stores/builtin.h"
#include "stores/interpolate.h"
#include "stores/lex.h"
#include "stores/read.h"
#include "stores/registers.h"
#include "stores/strings.h"
#include "text/characters.h"
#include "text/links.h"
#include "text/motions.h"
#include "text/numbers.h"
#include "text/scan.h"
#include "text/words.h"

namespace norva {

namespace {

// Where the scan goes on after a name that ends at q: behind it, or at the NUL that cut it short.
const char* After(const char* q) {
    return *q != '\0' ? q + 1 : q;
}

} // namespace

bool Fits(Formatter& f, std::size_t n, const char* rest) {
    if (n + std::strlen(rest) + 1 < std::size_t(Guard(f, Rescansize, Extrescansize))) return true;
    Report(f, Warning, Positioned, " line too long", nullptr);
    return false;
}

Step Rescan(Formatter& f, Scan& s, const char* head, std::size_t n, const char* rest) {
    s.rescanned += n + std::strlen(rest);
    if (++s.interpolations > Guard(f, Maxinterpolations, Extinterpolations) ||
        s.rescanned > Maxrescanned) {
        Report(f, Warning, Positioned, " too many interpolations", nullptr);
        return Step::Stop;
    }
    if (!Fits(f, n, rest)) return Step::Stop;
    std::string& area = s.rescan[1 - s.area];
    area.assign(head, n);
    area.append(rest);
    s.area = 1 - s.area;
    s.p = area.c_str();
    return Step::Go;
}

namespace {

void Hyphenpoint(Formatter& f) {
    if (f.env.Wwid <= 0) return;
    int16_t row = Lookhyph(f, nullptr, 0, 0);
    if (row < 0) {
        const char font[2] = {f.env.Font, 0};
        Report(f, Warning, Positioned, " no hyphen for font ", font);
        return;
    }
    Sendhyphenated(f, Command::hyphen, f.stores.Hytab[row].str.get(), f.stores.Hytab[row].width);
}

// The name after the escape letter at e and where the scan goes on: the two-character forms,
// and in the extended language [name] too.
const char* Escname(Formatter& f, const char* e, std::string& name) {
    if (f.language.rules.long_names) return Readname(f, e, name);
    Name two;
    const char* rest = After(Getescname(e, two));
    name = two.data();
    return rest;
}

Step Stringescape(Formatter& f, Scan& s, const char* e) {
    std::string name;
    const char* rest = Escname(f, e, name);
    s.p = rest;
    if (name.find(' ') != std::string::npos) { // \*[name arguments]
        const std::string value = Stringcall(f, name);
        if (value.empty() || !Fits(f, value.size(), rest)) return Step::Go;
        return Rescan(f, s, value.data(), value.size(), rest);
    }
    const char* value = Lookstr(f, name.c_str(), nullptr, 0);
    std::size_t n = std::strlen(value);
    if (n == 0 || !Fits(f, n, rest)) return Step::Go;
    return Rescan(f, s, value, n, rest);
}

void Fontescape(Formatter& f, Scan& s, const char* e) {
    Name name;
    s.p = After(Getescname(e, name));
    if (name[0] == 'P') {
        f.env.Font = f.env.Lastfont;
        return;
    }
    const Fontrow* row = nullptr;
    for (const auto& f : f.device.Fontab) {
        if (f.letter == '\0') break;
        if (f.letter == name[0]) row = &f;
    }
    if (row == nullptr || name[1] != '\0') {
        Report(f, Warning, Positioned, " unknown font ", name.data());
    } else if (row->flag != '1') {
        Report(f, Warning, Positioned, " font undefined ", name.data());
    } else {
        f.env.Lastfont = f.env.Font;
        f.env.Font = name[0];
    }
}

// \h\nx: as many blanks as the register holds, scanned as typed blanks.
Step Blanksescape(Formatter& f, Scan& s, const char* e) {
    if (e[1] != '\\' || e[2] != 'n') {
        Report(f, Warning, Positioned, " no \\n after \\h", nullptr);
        s.p = e + 1;
        return Step::Go;
    }
    Name name;
    const char* rest = After(Getescname(e + 2, name));
    s.p = rest;
    int row = Looknum(f, name.data(), 0, 0);
    if (row < 0) {
        Report(f, Warning, Positioned, " unknown number register ", name.data());
        return Step::Go;
    }
    int16_t count = f.stores.Regtab[row].value;
    if (count < 0) {
        Report(f, Warning, Positioned, " \\h < 0 ", nullptr);
        return Step::Go;
    }
    if (count == 0 || !Fits(f, std::size_t(count), rest)) return Step::Go;
    std::array<char, Rescansize> blanks;
    std::fill_n(blanks.begin(), count, ' ');
    return Rescan(f, s, blanks.data(), std::size_t(count), rest);
}

// \kx: the width of the output line collected so far, in basic units.
void Markescape(Formatter& f, Scan& s, const char* e) {
    Name name;
    s.p = After(Getescname(e, name));
    if (name[0] == '\0') return; // cut short by the line end: no register named
    Looknum(f, name.data(), Toint16(f.env.Outwid * f.text.Scalen), 1);
}

// \n in the extended language: \nx, \n(xy, \n[name], \n+x and \n-x (stepped first), the
// read-only registers; a register that does not exist reads as 0, silently.
Step Extendednumber(Formatter& f, Scan& s, const char* e) {
    const char sign = e[1] == '+' || e[1] == '-' ? e[1] : '\0';
    std::string name;
    const char* rest = Readname(f, sign ? e + 1 : e, name);
    s.p = rest;
    const std::string text = Registertext(f, name, sign);
    if (!Fits(f, text.size(), rest)) return Step::Go;
    return Rescan(f, s, text.data(), text.size(), rest);
}

// \n in the specified language: \nx and \n(xy; a register that does not exist is warned about.
Step Numberescape(Formatter& f, Scan& s, const char* e) {
    Name name;
    const char* rest = After(Getescname(e, name));
    s.p = rest;
    int row = Looknum(f, name.data(), 0, 0);
    if (row < 0) {
        Report(f, Warning, Positioned, " unknown number register ", name.data());
        return Step::Go;
    }
    char text[8];
    int n = std::snprintf(text, sizeof text, "%d", f.stores.Regtab[row].value);
    if (!Fits(f, std::size_t(n), rest)) return Step::Go;
    return Rescan(f, s, text, std::size_t(n), rest);
}

// \s: the point size is skipped with its sign and digits.
void Sizeescape(Scan& s, const char* e) {
    const char* p = e + 1;
    if (*p == '+' || *p == '-') ++p;
    while (*p >= '0' && *p <= '9') ++p;
    s.p = p;
}

// \x or \(xy: a named character; an unknown name leaves the backslash as an ordinary character.
Step Namedchar(Formatter& f, Scan& s, const char* e) {
    Name name;
    const char* rest = After(Getescname(e - 1, name));
    int row = Lookchar(f, name.data(), 0, nullptr, 0);
    if (row < 0) {
        s.p = e;
        return Appendchar(f, s, '\\');
    }
    s.p = rest;
    const char* bytes = f.stores.Chartab[row].str ? f.stores.Chartab[row].str.get() : "";
    int16_t width = f.stores.Chartab[row].width;
    s.mark = 0;
    if (name[0] == 'e' && name[1] == 'm' && f.env.Wlen > 0) {
        Sendhyphenated(f, Command::userhyphen, bytes, width);
        return Step::Go;
    }
    if (Addword(f, bytes, int(std::strlen(bytes))) != 0) return Step::Stop;
    f.env.Wwid = int16_t(f.env.Wwid + width);
    return Step::Go;
}

// ---------------------------------------------------------------------------------------------
// The extended language.

// \N'n': the character with code n.
Step Numberedchar(Formatter& f, Scan& s, const char* e) {
    std::string arg;
    s.p = Delimitedarg(f, e, arg);
    const char* p = arg.c_str();
    double value = 0;
    if (!Evalexpr(f, p, f.text.Scaleu, value)) return Step::Go;
    const int code = saturatedInt(value);
    if (code >= 32 && code <= 126) return Appendchar(f, s, static_cast<char>(code));
    return Namedcharacter(f, s, "char" + std::to_string(code), s.p);
}

// An escape whose argument in a delimiter is skipped: \v'1v', \X'...', \D'...'.
Step Skipargument(Formatter& f, Scan& s, const char* e) {
    std::string arg;
    s.p = Delimitedarg(f, e, arg);
    return Step::Go;
}

// \X: device control, of which only the terminal's link marks do anything (text/links.h).
Step Devicecontrol(Formatter& f, Scan& s, const char* e) {
    std::string arg;
    s.p = Delimitedarg(f, e, arg);
    deviceControl(f, arg);
    return Step::Go;
}

// An escape whose name is skipped: \F, \m, \M, \Y, \V, \g, \O, \$.
Step Skipname(Formatter& f, Scan& s, const char* e) {
    std::string name;
    s.p = Readescname(f, e, name);
    return Step::Go;
}

// A tab or leader written as an escape: the room it moves over is filled with the tab's
// character (.tc) or the leader's (.lc).
Step Tabescape(Formatter& f, Scan& s, const char* e) {
    const TabFill& fill = *e == 'a' ? f.env.leader_fill : f.env.tab_fill;
    sendCommand(f, Command::tabto, Break::no, fill.bytes.empty() ? nullptr : fill.bytes.c_str(),
                fill.width);
    s.spaces = 0;
    s.mark = 0;
    s.p = e + 1;
    return Step::Go;
}

// \: a place where the line may break, with no hyphen.
Step Breakpoint(Formatter& f, Scan& s, const char* e) {
    s.p = e + 1;
    if (f.env.Wwid > 0) Sendhyphenated(f, Command::hyphen, "", 0);
    return Step::Go;
}

// \? ... \?: passed through to a diversion; nothing on a terminal page.
// \?text\?: in a diversion the text is embedded, to be read again when the diversion is set;
// elsewhere it is dropped.
Step Transparent(Formatter& f, Scan& s, const char* e) {
    const char* end = std::strstr(e + 1, "\\?");
    if (Diverting(f))
        Divertinput(f,
                    std::string_view(e + 1, end != nullptr ? static_cast<std::size_t>(end - e - 1)
                                                           : std::strlen(e + 1)));
    s.p = end != nullptr ? end + 2 : e + std::strlen(e);
    return Step::Go;
}

// The character the text shows for \A'...' and \B'...': for \A 1 when the name holds no blank,
// for \B 1 when the text is a numeric expression.
Step Valid(Formatter& f, Scan& s, const char* e) {
    std::string arg;
    s.p = Delimitedarg(f, e, arg);
    const bool valid = *e == 'B' ? Validexpr(f, arg)
                                 : !arg.empty() && arg.find_first_of(" \t") == std::string::npos;
    return Rescan(f, s, valid ? "1" : "0", 1, s.p);
}

Step Fontext(Formatter& f, Scan& s, const char* e) {
    std::string name;
    s.p = Readescname(f, e, name);
    Selectfont(f, name);
    return Step::Go;
}

// \F[name]: the family, which a terminal has one of (\F[] the previous one); only \n[.fam] shows
// it.
Step Familyescape(Formatter& f, Scan& s, const char* e) {
    std::string name;
    s.p = Readescname(f, e, name);
    if (name.empty()) name = f.text.previous_family;
    f.text.previous_family = f.text.family;
    f.text.family = name;
    return Step::Go;
}

// \g[reg]: the format of the register as .af gave it (1 when it has none); nothing for a
// register that does not exist.
Step Formatescape(Formatter& f, Scan& s, const char* e) {
    std::string name;
    s.p = Readname(f, e, name);
    const int row = Findnum(f, name);
    if (row < 0) return Step::Go;
    const Strptr& format = f.stores.Regtab[row].format;
    const std::string text = format ? format.get() : "0";
    return Rescan(f, s, text.data(), text.size(), s.p);
}

// \V[name]: the value of the environment variable name.
Step Environmentescape(Formatter& f, Scan& s, const char* e) {
    std::string name;
    s.p = Readname(f, e, name);
    const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
    if (value == nullptr || *value == '\0' || !Fits(f, std::strlen(value), s.p)) return Step::Go;
    return Rescan(f, s, value, std::strlen(value), s.p);
}

// \D'l dx 0': a horizontal line of - to its end, as groff's terminal devices draw one; the other
// drawing commands, and lines that are not horizontal, are passed over.
Step Drawescape(Formatter& f, Scan& s, const char* e) {
    std::string arg;
    s.p = Delimitedarg(f, e, arg);
    const char* p = Skipblanks(arg.c_str());
    if (*p != 'l') return Step::Go;
    p = Skipblanks(p + 1);
    double dx = 0, dy = 0;
    if (!Evalexpr(f, p, f.text.Scalen, dx)) return Step::Go;
    p = Skipblanks(p);
    if (*p != '\0' && !Evalexpr(f, p, f.text.Scalev, dy)) return Step::Go;
    const int n = f.text.Scalen > 0 ? saturatedInt(dx / f.text.Scalen + 0.5) : 0;
    if (dy != 0 || n <= 0 || n > Guard(f, Wbufsize, Extwbufsize)) return Step::Go;
    // The line takes its end point too; the text after it starts on that point.
    std::string line(static_cast<std::size_t>(n) + 1, '-');
    line += "\\h'-1n'";
    return Rescan(f, s, line.data(), line.size(), s.p);
}

// \x'N': extra space after the output line (a negative one, before it, is passed over).
Step Extraescape(Formatter& f, Scan& s, const char* e) {
    std::string arg;
    s.p = Delimitedarg(f, e, arg);
    const char* p = arg.c_str();
    double value = 0;
    if (!Evalexpr(f, p, f.text.Scalev, value) || value <= 0 || f.text.Scalev <= 0) return Step::Go;
    const int lines = saturatedInt(std::round(value / f.text.Scalev));
    if (lines > 0)
        sendCommand(f, Command::extra, Break::no, nullptr,
                    static_cast<int16_t>(std::min(lines, 100)));
    return Step::Go;
}

// \c: the next text line continues this word.
Step Joinescape(Formatter& f, Scan& s, const char* e, int16_t join = Joinwaits) {
    f.env.Joinnext = join;
    s.p = e + 1;
    return Step::Go;
}

// \% (and the character of .hc, which pass 2 reads as \%).
Step Hyphenationescape(Formatter& f, Scan& s, const char* next) {
    s.p = next;
    // At the start of a word: the word is set whole, with no break at its hyphens either.
    if (f.env.Wlen == 0) {
        s.unbroken = true;
        if (f.env.Hymode != 0) f.env.Wkeep = 1;
        return Step::Go;
    }
    // Inside a word, with hyphenation on, the word may be hyphenated there and nowhere else;
    // without, it is no break point, as the peers set manual pages.
    if (f.env.Hymode == 0) return Step::Go;
    f.env.Wkeep = 1;
    Hyphenpoint(f);
    return Step::Go;
}

} // namespace

Step Extendedescape(Formatter& f, Scan& s) {
    const char* e = s.p;
    std::string name;
    switch (*e) {
    case '"':
    case '#': s.p = e + std::strlen(e); return Step::Go;
    case '%': return Hyphenationescape(f, s, e + 1);
    case '*': return Stringescape(f, s, e);
    case 'c': return Joinescape(f, s, e, Joinatbreak);
    case 'E':
        // The escape character itself: \E*s is \*s. A run of E's is one \E.
        while (*e == 'E') ++e;
        s.p = e;
        return *e == '\0' ? Step::Go : Extendedescape(f, s);
    case 'f': return Fontext(f, s, e);
    case 'k': return Markplace(f, s, e);
    case 'n': return Extendednumber(f, s, e);
    case 's': s.p = Skipescape(e - 1); return Step::Go;
    case 'h': return Horizontal(f, s, e);
    case 'l': return Rule(f, s, e);
    case 'w': return Widthescape(f, s, e);
    case 'o': return Overstrike(f, s, e);
    case 'b': return Bracket(f, s, e);
    case 'Z': return Zerowidth(f, s, e);
    case 'R': return Setregister(f, s, e);
    case 'N': return Numberedchar(f, s, e);
    case 'A':
    case 'B': return Valid(f, s, e);
    case 'C': {
        std::string arg;
        const char* rest = Delimitedarg(f, e, arg);
        return Namedcharacter(f, s, arg, rest);
    }
    case '(':
    case '[': {
        const char* rest = Readescname(f, e - 1, name);
        return Namedcharacter(f, s, name, rest);
    }
    case 'v': {
        std::string arg;
        s.p = Delimitedarg(f, e, arg, true);
        return Step::Go;
    }
    case 'z': return Zerochar(f, s, e);
    case 'x': return Extraescape(f, s, e);
    case 'H':
    case 'S':
    case 'L': return Skipargument(f, s, e);
    case 'X': return Devicecontrol(f, s, e);
    case 'F': return Familyescape(f, s, e);
    case 'g': return Formatescape(f, s, e);
    case 'V': return Environmentescape(f, s, e);
    case 'D': return Drawescape(f, s, e);
    case 'm':
    case 'M':
    case 'Y':
    case 'O': return Skipname(f, s, e);
    case '$':
        // Inside a macro the arguments were put in before; outside, the escape is nothing,
        // silently, as in groff.
        return Skipname(f, s, e);
    case 't':
        // In text \t is nothing, as in groff; in copy mode (string and macro definitions,
        // macro arguments) it is read as a tab before it gets here.
        s.p = e + 1;
        return Step::Go;
    case 'a':
    case '\t':
        if (*e == '\t' && warnsOf(f, WarningKind::escape))
            reportWarning(f, WarningKind::escape, "unknown escape, a backslash before a tab", "");
        return Tabescape(f, s, e); // a backslash before a tab leaves the tab
    case ':': return Breakpoint(f, s, e);
    case 'p': // the line breaks, adjusted, after this word
        f.text.spread_pending = true;
        s.p = e + 1;
        return Step::Go;
    case '?': return Transparent(f, s, e);
    case ' ':
    case '~':
    case '0': s.p = e + 1; return Addblanks(f, 1) != 0 ? Step::Stop : Step::Go;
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
    case 'j':
    case 'r': s.p = e + 1; return Step::Go;
    case '\0': return Step::Go;
    default: break;
    }
    // A one-character name: a character defined for the escape with .char, the library's
    // character for it, or the character itself.
    if (!f.text.user_chars.empty()) {
        const std::string escape{'\\', *e};
        if (Userchar(f, escape) != nullptr) return Namedcharacter(f, s, escape, e + 1);
    }
    name.assign(1, *e);
    if (Lookchar(f, name.c_str(), 0, nullptr, 0) >= 0)
        return Namedcharacter(f, s, name, e + 1, false);
    if (warnsOf(f, WarningKind::escape))
        reportWarning(f, WarningKind::escape, "unknown escape ", std::string_view(e - 1, 2));
    s.p = e + 1;
    return Appendchar(f, s, *e);
}

namespace {

Step Specifiedescape(Formatter& f, Scan& s) {
    const char* e = s.p;
    switch (*e) {
    case '"': s.p = e + std::strlen(e); return Step::Go;
    case '%':
        s.p = e + 1;
        Hyphenpoint(f);
        return Step::Go;
    case '*': return Stringescape(f, s, e);
    case 'c': return Joinescape(f, s, e);
    case 'f': Fontescape(f, s, e); return Step::Go;
    case 'h': return Blanksescape(f, s, e);
    case 'k': Markescape(f, s, e); return Step::Go;
    case 'n': return Numberescape(f, s, e);
    case 's': Sizeescape(s, e); return Step::Go;
    default: return Namedchar(f, s, e);
    }
}

} // namespace

// The escape switch of each language.
Step Escape(Formatter& f, Scan& s) {
    constexpr std::array<Step (*)(Formatter&, Scan&), 2> escapes{Specifiedescape, Extendedescape};
    return escapes[dialectIndex(f.language.rules.dialect)](f, s);
}

} // namespace norva
