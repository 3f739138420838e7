#include "text/motions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "base/report.h"
#include "base/state.h"
#include "device/fonts.h"
#include "output/pass3.h"
#include "stores/interpolate.h"
#include "stores/lex.h"
#include "stores/read.h"
#include "stores/registers.h"
#include "text/characters.h"
#include "text/numbers.h"
#include "text/piece.h"
#include "text/width.h"
#include "text/words.h"

namespace norva {

namespace {

// An expression of a motion in columns: default scale m, rounded to whole characters.
int Columns(Formatter& f, const std::string& expr) {
    const char* p = expr.c_str();
    double units = 0;
    if (!Evalexpr(f, p, f.text.Scalen, units) || f.text.Scalen <= 0) return 0;
    return saturatedInt(std::round(units / f.text.Scalen));
}

// The position in the text line so far, from its start: where \h'|N' measures from.
int Inputposition(Formatter& f) {
    return f.text.input_position + f.env.Wwid;
}

// A motion to the left: at the start of a line it moves the line's start (never before the
// page offset); elsewhere it takes back blanks at the end of the word, then moves back over
// what the line holds, which the next characters overwrite as on a character grid.
Step Moveleft(Formatter& f, int n) {
    if (f.env.Outwid < 0 && f.env.Wlen == 0) {
        const int shift = std::min(n, f.env.Indent + f.env.Tempind);
        sendCommand(f, Command::tempindent, Break::no, "-",
                    static_cast<int16_t>(f.env.Tempind - shift));
        return Step::Go;
    }
    while (n > 0 && f.env.Wlen > 0 && f.env.Wbuf[f.env.Wlen - 1] == ' ') {
        --f.env.Wlen;
        --f.env.Wwid;
        --n;
    }
    return Addbackmotion(f, n) != 0 ? Step::Stop : Step::Go;
}

// The next character at p, an escape whole or the bytes of a UTF-8 character.
std::string_view Nextcharacter(const char* p) {
    if (*p == '\0') return {};
    const char* end = p + 1;
    if (*p == '\\') {
        end = Skipescape(p);
    } else if (static_cast<unsigned char>(*p) >= 0xC0) {
        while ((static_cast<unsigned char>(*end) & 0xC0) == 0x80) ++end;
    }
    return {p, static_cast<std::size_t>(end - p)};
}

// The first character of a bracket: a plain character or a whole escape.
std::string Firstpiece(const std::string& arg) {
    return std::string(Nextcharacter(arg.c_str()));
}

// The columns of a character to draw with: a named character's own, 1 for any other.
int Characterwidth(Formatter& f, const std::string& with) {
    std::string name;
    if (with.size() > 2 && with[0] == '\\' && (with[1] == '(' || with[1] == '['))
        Readescname(f, with.c_str(), name);
    std::string bytes;
    int width = 1;
    if (name.empty() || !Namedtext(f, name, bytes, width)) return 1;
    return std::max(1, width);
}

} // namespace

const char* Delimitedarg(Formatter& f, const char* e, std::string& arg, bool brackets) {
    arg.clear();
    const char open = e[1];
    if (open == '\0') return e + 1;
    const char delim = brackets && open == '[' ? ']' : open;
    const char* p = e + 2;
    while (*p != '\0' && *p != delim) p = *p == '\\' ? Skipescape(p) : p + 1;
    arg.assign(e + 2, static_cast<std::size_t>(p - e - 2));
    if (*p == delim) return p + 1;
    // groff is silent about it but for \C, which names a character.
    if (e[0] == 'C') {
        const char name[3] = {'\\', e[0], '\0'};
        Report(f, Warning, Positioned, " missing closing delimiter of ", name);
    }
    return p;
}

Step Horizontal(Formatter& f, Scan& s, const char* e) {
    std::string arg;
    s.p = Delimitedarg(f, e, arg, true);
    // Registers and strings in the distance are interpolated first (\h'\n[x]u').
    if (arg.find('\\') != std::string::npos) arg = Interpolate(f, arg);
    const bool absolute = !arg.empty() && arg[0] == '|';
    int n = Columns(f, absolute ? arg.substr(1) : arg);
    // Before anything is set on the text line, its leading blanks don't count yet (groff).
    if (absolute && (s.words > 0 || f.env.Wlen > 0)) n -= Inputposition(f);
    if (n < 0) return Moveleft(f, -n);
    return Addblanks(f, n) != 0 ? Step::Stop : Step::Go;
}

Step Zerochar(Formatter& f, Scan& s, const char* e) {
    // A font change between \z and its character takes effect as in text.
    const char* p = e + 1;
    while (p[0] == '\\' && p[1] == 'f') {
        std::string name;
        p = Readescname(f, p + 1, name);
        Selectfont(f, name);
    }
    e = p - 1;
    const std::string_view next = Nextcharacter(e + 1);
    s.p = e + 1 + next.size();
    if (next.empty()) return Step::Go;
    const Piece piece = Formatpiece(f, next);
    if (Addrendered(f, piece.bytes.data(), static_cast<int>(piece.bytes.size()), piece.width) != 0)
        return Step::Stop;
    return Addbackmotion(f, piece.width) != 0 ? Step::Stop : Step::Go;
}

Step Markplace(Formatter& f, Scan& s, const char* e) {
    std::string name;
    s.p = Readescname(f, e, name);
    if (!name.empty()) Looknum(f, name.c_str(), Toint16(Inputposition(f) * f.text.Scalen), 1);
    return Step::Go;
}

Step Rule(Formatter& f, Scan& s, const char* e) {
    std::string arg;
    s.p = Delimitedarg(f, e, arg);
    if (arg.find('\\') != std::string::npos) arg = Interpolate(f, arg);
    // The length, an expression (\n(.lu), then an optional character to draw with (an
    // underscore when none is given).
    const char* p = arg.c_str();
    const bool absolute = *p == '|';
    if (absolute) ++p;
    double units = 0;
    if (!Evalexpr(f, p, f.text.Scalen, units) || f.text.Scalen <= 0) return Step::Go;
    int n = saturatedInt(std::round(units / f.text.Scalen));
    if (absolute) n -= Inputposition(f);
    // A negative length draws leftwards, over what is set, and ends where it began.
    const bool leftwards = n < 0;
    if (leftwards) n = -n;
    if (n == 0 || n > Guard(f, Wbufsize, Extwbufsize)) return Step::Go;
    if (leftwards && Moveleft(f, n) == Step::Stop) return Step::Stop;
    std::string with(p);
    if (with.empty()) with.assign(1, '_');
    // As many of the character as fit, the columns left over as blanks before them.
    const int width = Characterwidth(f, with);
    std::string rule;
    for (int i = 0; i < n % width; ++i) rule += "\\ ";
    for (int i = 0; i < n / width; ++i) rule += with;
    return Rescan(f, s, rule.data(), rule.size(), s.p);
}

// Each character set in the same place, the next over the one before.
Step Overstrike(Formatter& f, Scan& s, const char* e) {
    std::string arg;
    s.p = Delimitedarg(f, e, arg);
    int width = 0;
    for (const char* p = arg.c_str(); *p != '\0';) {
        const std::string_view next = Nextcharacter(p);
        p += next.size();
        const Piece piece = Formatpiece(f, next);
        if (piece.width <= 0 && piece.bytes.empty()) continue;
        if (Addbackmotion(f, width) != 0 ||
            Addrendered(f, piece.bytes.data(), static_cast<int>(piece.bytes.size()), piece.width) !=
                0)
            return Step::Stop;
        width = piece.width;
    }
    s.mark = 0;
    return Step::Go;
}

Step Bracket(Formatter& f, Scan& s, const char* e) {
    std::string arg;
    s.p = Delimitedarg(f, e, arg);
    const std::string piece = Firstpiece(arg);
    return piece.empty() ? Step::Go : Rescan(f, s, piece.data(), piece.size(), s.p);
}

// The text, then back to where it began.
Step Zerowidth(Formatter& f, Scan& s, const char* e) {
    std::string arg;
    s.p = Delimitedarg(f, e, arg);
    if (arg.empty()) return Step::Go;
    const Piece piece = Formatpiece(f, arg);
    if (Addrendered(f, piece.bytes.data(), static_cast<int>(piece.bytes.size()), piece.width) != 0)
        return Step::Stop;
    return Addbackmotion(f, piece.width) != 0 ? Step::Stop : Step::Go;
}

Step Setregister(Formatter& f, Scan& s, const char* e) {
    std::string arg;
    s.p = Delimitedarg(f, e, arg);
    const std::string request = ".nr " + arg;
    Numreq(f, request.c_str(), Break::no);
    return Step::Go;
}

Step Widthescape(Formatter& f, Scan& s, const char* e) {
    std::string arg;
    s.p = Delimitedarg(f, e, arg);
    const std::string units = std::to_string(std::lround(Textwidth(f, arg) * f.text.Scalen));
    return Rescan(f, s, units.data(), units.size(), s.p);
}

} // namespace norva
