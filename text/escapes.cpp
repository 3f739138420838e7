// The escape sequences of text lines.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "device/chars.h"
#include "driver/report.h"
#include "driver/state.h"
#include "input/registers.h"
#include "input/strings.h"
#include "names/builtin.h"
#include "names/read.h"
#include "output/pass3.h"
#include "text/scan.h"
#include "text/words.h"

namespace norva {

namespace {

// Where the scan goes on after a name that ends at q: behind it, or at the NUL that cut it short.
const char* After(const char* q) {
    return *q != '\0' ? q + 1 : q;
}

// Whether n new bytes and the rest of the line still fit the rescan area.
bool Fits(std::size_t n, const char* rest) {
    if (n + std::strlen(rest) + 1 < std::size_t(Rescansize)) return true;
    Report(Warning, Positioned, " line too long", nullptr);
    return false;
}

// Makes the n bytes of head, followed by rest, the text still to be scanned. The new text is
// built in the area not being scanned, since rest may lie in the other one.
Step Rescan(Scan& s, const char* head, std::size_t n, const char* rest) {
    if (++s.interpolations > Maxinterpolations) {
        Report(Warning, Positioned, " too many interpolations", nullptr);
        return Step::Stop;
    }
    auto& area = s.rescan[1 - s.area];
    std::size_t restlen = std::strlen(rest);
    std::memcpy(area.data(), head, n);
    std::memcpy(area.data() + n, rest, restlen + 1);
    s.area = 1 - s.area;
    s.p = area.data();
    return Step::Go;
}

void Hyphenpoint() {
    if (Wwid <= 0) return;
    int16_t row = Lookhyph(nullptr, 0, 0);
    if (row < 0) {
        const char font[2] = {Font, 0};
        Report(Warning, Positioned, " no hyphen for font ", font);
        return;
    }
    Sendhyphenated("hyphen", Hytab[row].str.get(), Hytab[row].width);
}

// The name after the escape letter at e and where the scan goes on: the two-character forms,
// and in the extended language [name] too.
const char* Escname(const char* e, std::string& name) {
    if (Extended) return Readescname(e, name);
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
    const char* rest = Readescname(sign ? e + 1 : e, name);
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
        Sendhyphenated("userhyphen", bytes, width);
        return Step::Go;
    }
    if (Addword(bytes, int(std::strlen(bytes))) != 0) return Step::Stop;
    Wwid = int16_t(Wwid + width);
    return Step::Go;
}

} // namespace

Step Escape(Scan& s) {
    const char* e = s.p;
    switch (*e) {
    case '"': s.p = e + std::strlen(e); return Step::Go;
    case '%':
        s.p = e + 1;
        Hyphenpoint();
        return Step::Go;
    case '*': return Stringescape(s, e);
    case 'c':
        Joinnext = 1;
        s.p = e + 1;
        return Step::Go;
    case 'f': Fontescape(s, e); return Step::Go;
    case 'h': return Blanksescape(s, e);
    case 'k': Markescape(s, e); return Step::Go;
    case 'n': return Numberescape(s, e);
    case 's': Sizeescape(s, e); return Step::Go;
    default: return Namedchar(s, e);
    }
}

} // namespace norva
