#include "text/motions.h"

#include <cmath>
#include <cstring>
#include <string>

#include "base/report.h"
#include "base/state.h"
#include "output/pass3.h"
#include "stores/interpolate.h"
#include "stores/lex.h"
#include "text/numbers.h"
#include "text/width.h"
#include "text/words.h"

namespace norva {

namespace {

// An expression of a motion in columns: default scale m, rounded to whole characters.
int Columns(Formatter& f, const std::string& expr) {
    const char* p = expr.c_str();
    double units = 0;
    if (!Evalexpr(f, p, f.text.Scalen, units) || f.text.Scalen <= 0) return 0;
    return static_cast<int>(std::lround(units / f.text.Scalen));
}

// Where the word being built would start on the output line, from the indent.
int Position(Formatter& f) {
    const int line = f.env.Outwid < 0 ? 0 : f.env.Outwid + f.env.Seplen;
    return line + f.env.Wwid;
}

// A motion to the left: at the start of a line it moves the line's start (never before the
// page offset); elsewhere it takes back blanks at the end of the word.
void Moveleft(Formatter& f, int n) {
    if (f.env.Outwid < 0 && f.env.Wlen == 0) {
        const int shift = std::min(n, f.env.Indent + f.env.Tempind);
        sendCommand(f, Command::tempindent, Break::no, "-",
                    static_cast<int16_t>(f.env.Tempind - shift));
        return;
    }
    while (n > 0 && f.env.Wlen > 0 && f.env.Wbuf[f.env.Wlen - 1] == ' ') {
        --f.env.Wlen;
        --f.env.Wwid;
        --n;
    }
}

// The characters of an overstrike or bracket: plain characters and whole escapes.
std::string Piece(const std::string& arg, bool last) {
    const char* p = arg.c_str();
    std::string piece;
    while (*p != '\0') {
        const char* end = *p == '\\' ? Skipescape(p) : p + 1;
        piece.assign(p, static_cast<std::size_t>(end - p));
        if (!last) break;
        p = end;
    }
    return piece;
}

} // namespace

const char* Delimitedarg(Formatter& f, const char* e, std::string& arg) {
    arg.clear();
    const char delim = e[1];
    if (delim == '\0') return e + 1;
    const char* p = e + 2;
    while (*p != '\0' && *p != delim) p = *p == '\\' ? Skipescape(p) : p + 1;
    arg.assign(e + 2, static_cast<std::size_t>(p - e - 2));
    if (*p == delim) return p + 1;
    const char name[3] = {'\\', e[0], '\0'};
    Report(f, Warning, Positioned, " missing closing delimiter of ", name);
    return p;
}

Step Horizontal(Formatter& f, Scan& s, const char* e) {
    std::string arg;
    s.p = Delimitedarg(f, e, arg);
    // Registers and strings in the distance are interpolated first (\h'\n[x]u').
    if (arg.find('\\') != std::string::npos) arg = Interpolate(f, arg);
    const bool absolute = !arg.empty() && arg[0] == '|';
    int n = Columns(f, absolute ? arg.substr(1) : arg);
    if (absolute) n -= Position(f);
    if (n < 0) {
        Moveleft(f, -n);
        return Step::Go;
    }
    return Addblanks(f, n) != 0 ? Step::Stop : Step::Go;
}

Step Rule(Formatter& f, Scan& s, const char* e) {
    std::string arg;
    s.p = Delimitedarg(f, e, arg);
    if (arg.find('\\') != std::string::npos) arg = Interpolate(f, arg);
    // The length, then an optional character to draw with (an underscore when none is given).
    std::size_t end = 0;
    while (end < arg.size() && std::strchr("0123456789.+-*/()|ciPpmnuv", arg[end])) ++end;
    const int n = Columns(f, arg.substr(0, end));
    if (n <= 0 || n > Guard(f, Wbufsize, Extwbufsize)) return Step::Go;
    std::string rule;
    const std::string with = arg.substr(end);
    for (int i = 0; i < n; ++i) rule += with.empty() ? "_" : with;
    return Rescan(f, s, rule.data(), rule.size(), s.p);
}

Step Overstrike(Formatter& f, Scan& s, const char* e) {
    std::string arg;
    s.p = Delimitedarg(f, e, arg);
    const std::string piece = Piece(arg, true);
    return piece.empty() ? Step::Go : Rescan(f, s, piece.data(), piece.size(), s.p);
}

Step Bracket(Formatter& f, Scan& s, const char* e) {
    std::string arg;
    s.p = Delimitedarg(f, e, arg);
    const std::string piece = Piece(arg, false);
    return piece.empty() ? Step::Go : Rescan(f, s, piece.data(), piece.size(), s.p);
}

Step Zerowidth(Formatter& f, Scan& s, const char* e) {
    std::string arg;
    s.p = Delimitedarg(f, e, arg);
    return arg.empty() ? Step::Go : Rescan(f, s, arg.data(), arg.size(), s.p);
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
