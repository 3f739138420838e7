#include "requests/init.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <string>

#include "base/chars.h"
#include "base/report.h"
#include "base/state.h"
#include "device/chars.h"
#include "mdoc/route.h"
#include "output/pass3.h"
#include "stores/interpolate.h"
#include "stores/strings.h"
#include "text/links.h"
#include "text/numbers.h"

namespace norva {

namespace {

constexpr int Maxwidth = 128;          // widest named character, in output columns
constexpr int Charstrsize = 256;       // a converted character string: 255 bytes and a NUL
constexpr double Unitsperinch = 240.0; // basic units per inch
constexpr long Numlimit = 1000000000L; // decimal fields stop growing here
constexpr int Fontpos = 4;             // ^f: the letter follows the name and one separator
constexpr char Backspace = 8;
constexpr int Msgsize = 256;      // a message formatted with its number
constexpr int16_t Maxmargin = 20; // the most lines of a header or footer area

// A field of the line read as a decimal integer: blanks, an optional sign, digits; 0 when the
// field is missing or has no digits. Very long digit strings stay at a large value.
long Fieldnum(Formatter& f, int16_t n, const char* line) {
    const char* p = Field(f, n, line, 0);
    if (p == nullptr) return 0;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (value < Numlimit) value = value * 10 + (*p - '0');
    }
    return negative ? -value : value;
}

// The character string of ^c: "\\" gives a backslash, "\b" a backspace, a backslash before
// anything else drops both characters. False when the result would not fit.
bool Convchar(const char* text, std::array<char, Charstrsize>& out) {
    std::size_t n = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        char c = *p;
        if (c == '\\') {
            ++p;
            if (*p == '\0') break;
            if (*p == '\\')
                c = '\\';
            else if (*p == 'b')
                c = Backspace;
            else
                continue;
        }
        if (n + 1 >= out.size()) return false;
        out[n++] = c;
    }
    out[n] = '\0';
    return true;
}

// Sets one Scale row; a missing row ends the run.
void Setscale(Formatter& f, char indicator, double value, const char* missing) {
    if (Lookscale(f, indicator, value, 1) < 0) Report(f, Fatal, Positioned, missing, nullptr);
}

// A unit that is not positive ends the run; the message carries the value.
void Checkunit(Formatter& f, double value, const char* format) {
    if (value > 0) return;
    std::array<char, Msgsize> msg;
    std::snprintf(msg.data(), msg.size(), format, value);
    Report(f, Fatal, Positioned, msg.data(), nullptr);
}

// The lines of the header or footer area (.^b hm N, .^b fm N, where N may be a register such
// as \n[HM]): a few, so that a page keeps room for its text.
void setMargin(Formatter& f, int16_t& margin, const char* line) {
    const char* field = Field(f, 3, line, 0);
    const std::string value = Interpolate(f, field != nullptr ? field : "");
    const char* end = value.data() + value.size();
    int n = 0;
    const auto [rest, error] = std::from_chars(value.data(), end, n);
    if (error != std::errc{} || (rest != end && *rest != ' ' && *rest != '\t') || n < 1 ||
        n > Maxmargin) {
        Report(f, Warning, Positioned, " bad margin", nullptr);
        return;
    }
    margin = static_cast<int16_t>(n);
}

} // namespace

namespace {

// The options of ^b that both languages have; false for any other.
bool Setoption(Formatter& f, const char* word, int16_t n) {
    if (word[0] == 'f' && word[1] == 'h') {
        sendCommand(f, Command::fph, Break::no, nullptr, n);
    } else if (word[0] == 'H' && word[1] == 'F') {
        f.page.Hfmode = n;
    } else if (word[0] == 'c' && word[1] == 'r') {
        sendCommand(f, Command::continuous, Break::no, nullptr, n);
    } else if (word[0] == 'N' && word[1] == 'H') {
        f.text.Nhcnt.fill(0);
    } else {
        return false;
    }
    return true;
}

} // namespace

void Doinitb(Formatter& f, const char* line, Break) {
    const char* word = Field(f, 2, line, 0);
    if (word == nullptr) return;
    if (!Setoption(f, word, static_cast<int16_t>(Fieldnum(f, 3, line))))
        Report(f, Warning, Positioned, " unknown initialization", nullptr);
}

// The extended language adds md (the mdoc stage), hm and fm (the header and footer areas), and
// aa (the extra blanks of adjusted lines alternate sides throughout the document).
void Doinitbext(Formatter& f, const char* line, Break) {
    const char* word = Field(f, 2, line, 0);
    if (word == nullptr) return;
    const auto n = static_cast<int16_t>(Fieldnum(f, 3, line));
    if (Setoption(f, word, n)) return;
    if (word[0] == 'm' && word[1] == 'd')
        Mdocswitch(f, n);
    else if (word[0] == 'a' && word[1] == 'a')
        f.output.adjust_alternates = n != 0;
    else if ((word[0] == 'h' || word[0] == 'f') && word[1] == 'm')
        setMargin(f, word[0] == 'h' ? f.page.Headmarg : f.page.Footmarg, line);
    else
        Report(f, Warning, Positioned, " unknown initialization", nullptr);
}

// ^h URI, ^h: a hyperlink's start and end (text/links.h).
void Doinith(Formatter& f, const char* line, Break) {
    const char* rest = line;
    while (*rest != '\0' && !isBlank(*rest)) ++rest;
    markLink(f, rest);
}

void Doinitc(Formatter& f, const char* line, Break) {
    const char* name = Field(f, 2, line, 0);
    long width = Fieldnum(f, 3, line);
    std::array<char, Charstrsize> str;
    const char* text = Field(f, 4, line, 0);
    if (text == nullptr) text = "";
    if (*text == '"') ++text;
    if (name == nullptr || width < 0 || width > Maxwidth || !Convchar(text, str)) {
        Report(f, Warning, Positioned, " bad character definition", nullptr);
        return;
    }
    if (name[0] == 'h' && name[1] == 'y')
        Lookhyph(f, str.data(), static_cast<int16_t>(width), 1);
    else
        Lookchar(f, name, static_cast<int16_t>(width), str.data(), 1);
}

void Doinitf(Formatter& f, const char* line, Break) {
    // The letter is the fifth character; each earlier one must exist.
    for (int i = 0; i < Fontpos; ++i) {
        if (line[i] == '\0') {
            Report(f, Warning, Positioned, " unknown font", nullptr);
            return;
        }
    }
    char letter = line[Fontpos];
    for (auto& row : f.device.Fontab) {
        if (row.letter == 0) break;
        if (letter != '\0' && row.letter == letter) {
            row.flag = '1';
            return;
        }
    }
    Report(f, Warning, Positioned, " unknown font", nullptr);
}

void Doinitr(Formatter& f, const char* line, Break) {
    long across = Fieldnum(f, 3, line);
    long down = Fieldnum(f, 4, line);
    if (across <= 0 || down <= 0) {
        Report(f, Warning, Positioned, " bad cpi resolutions", nullptr);
        return;
    }
    double em = Unitsperinch / static_cast<double>(across);
    Setscale(f, 'm', em, " missing Scal['m']");
    Checkunit(f, em, " bad Scale['n'] (%f)");
    f.text.Scalen = em;
    Setscale(f, 'n', em, " missing Scale['n']");
    double vunit = Unitsperinch / static_cast<double>(down);
    Checkunit(f, vunit, " bad Scale['v'] (%f)");
    f.text.Scalev = vunit;
    Setscale(f, 'v', vunit, " missing Scale['v']");
}

// The values in force become the previous ones of the requests that return to them, where no
// request has set one: .ll alone then keeps the line length, as in the peers, instead of
// setting 0.
void Doinitl(Formatter& f, const char*, Break) {
    f.language.rules = rulesOf(Dialect::extended);
    for (Parmrow& row : f.env.Parmtab)
        if (row.previous == 0) row.previous = row.value;
    f.page.centred_titles = true;
    // The name of the output device, as pages ask groff's terminal devices for it.
    Setstr(f, ".T", f.language.Utf8locale ? "utf8" : "ascii");
}

void Doposition(Formatter&, const char*, Break) {}

} // namespace norva
