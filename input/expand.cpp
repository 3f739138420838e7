#include "input/expand.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "driver/patterns.h"
#include "driver/report.h"
#include "driver/state.h"
#include "input/macros.h"
#include "input/strings.h"
#include "mdoc/route.h"
#include "text/pass2.h"

namespace norva {

namespace {

using Workbuf = std::array<char, Workbufsize>;

bool Iscontrol(char c) {
    return c == '.' || c == '\'';
}
bool Isblank(char c) {
    return c == ' ' || c == '\t';
}

// The line being processed lives in one of two work buffers; a line built from it goes into the
// other one. Every line is copied in first, so a request that releases a macro body while pass 2
// runs never pulls the text from under it.
struct Linebuf {
    std::array<Workbuf, 2> bufs;
    int cur = 0;
    const char* line = nullptr;

    void Take(const char* text) {
        Copy(bufs[cur], 0, text, std::strlen(text));
        line = bufs[cur].data();
    }
    Workbuf& Other() { return bufs[1 - cur]; }
    void Useother() {
        cur = 1 - cur;
        line = bufs[cur].data();
    }
    // Copies at most what fits after at (one byte stays for the NUL); returns the new end and
    // whether everything fitted.
    static std::size_t Copy(Workbuf& to, std::size_t at, const char* from, std::size_t n) {
        std::size_t room = to.size() - 1 - at;
        if (n > room) n = room;
        std::memcpy(to.data() + at, from, n);
        to[at + n] = '\0';
        return at + n;
    }
};

// Body lines that one input line may expand to. Macros that call themselves (or each other)
// more than once per level would otherwise take time exponential in the nesting limit.
constexpr long Maxexpansion = 20000;

// State of one expansion.
struct Expansion {
    Linebuf buf;
    int16_t cond = 0;
    int16_t argc = 0;
    int16_t remaining = 0;
    int16_t next = -1;
    long taken = 0; // body lines taken so far
};

// Sends ".^= line file" or ".^# line file" (kind '=' or '#') with the current input position.
// Built by hand, once per macro call on both sides, and cut to the buffer like a formatted text.
void Sendposition(char kind) {
    std::array<char, 8> number;
    const auto made = std::to_chars(number.data(), number.data() + number.size(), Lineno);
    const char head[] = {'.', '^', kind, ' '};
    const std::string_view parts[] = {
        {head, sizeof head}, {number.data(), made.ptr}, " ", Curfile ? Curfile.get() : ""};
    Workbuf text;
    std::size_t len = 0;
    for (std::string_view part : parts) {
        const std::size_t n = std::min(part.size(), text.size() - 1 - len);
        std::memcpy(text.data() + len, part.data(), n);
        len += n;
    }
    text[len] = '\0';
    Pass2(text.data());
}

// The argument text for \$k: entry k of Macargs, or empty when the macro has no such argument.
const char* Argtext(const Expansion& ex, int k) {
    if (k >= 0 && k < ex.argc && Macargs[k]) return Macargs[k].get();
    return "";
}

// The \n(.$ test: n = argc - 1 against the digit after the operator.
int16_t Counttest(const Expansion& ex, std::string_view line, int neg, int16_t& skip) {
    std::size_t at = 9 + neg;
    if (at >= line.size()) return 0;
    char op = line[at];
    bool twochar = at + 1 < line.size() && line[at + 1] == '=';
    std::size_t digit = at + (twochar ? 2 : 1);
    if (digit >= line.size()) return 0;
    int d = line[digit] - '0';
    int n = ex.argc - 1;
    skip = static_cast<int16_t>((twochar ? 13 : 12) + neg);
    if (twochar) return op == '<' ? n <= d : n >= d;
    switch (op) {
    case '=': return n == d;
    case '<': return n < d;
    default: return n > d;
    }
}

// The '\$k'string' test: the argument begins with the string.
int16_t Stringtest(const Expansion& ex, std::string_view line, int neg, int16_t& skip) {
    std::size_t kpos = 7 + neg;
    std::size_t start = 9 + neg;
    if (start > line.size()) return 0;
    std::size_t end = line.find('\'', start);
    if (end == std::string_view::npos) end = line.size();
    std::size_t len = end - start;
    std::string_view arg = Argtext(ex, line[kpos] - '0');
    skip = static_cast<int16_t>(start + len + 2);
    return arg.substr(0, len) == line.substr(start, len);
}

// Evaluates the conditional forms of the line in buf. Returns skip, the position where the
// conditional text begins (0 when the whole line stays), and sets ex.cond.
int16_t Evaluate(Expansion& ex) {
    const char* line = ex.buf.line;
    std::string_view view(line);
    int16_t prev = ex.cond;
    int16_t skip = 0;
    if (!Matchpat(Pcond, line)) {
        ex.cond = 1;
        return 0;
    }
    int neg = Matchpat(Pnegate, line) ? 1 : 0;
    ex.cond = 0;
    if (Matchpat(Pargcount, line)) {
        ex.cond = Counttest(ex, view, neg, skip);
    } else if (Matchpat(Pargstring, line)) {
        ex.cond = Stringtest(ex, view, neg, skip);
    } else if (Matchpat(Pntest, line)) {
        ex.cond = view.size() > 4u + neg && view[4 + neg] == 'n';
        skip = static_cast<int16_t>(6 + neg);
    } else if (view.substr(1, 3) == "el ") {
        ex.cond = static_cast<int16_t>(1 - prev);
        return 4;
    } else {
        Workbuf& out = ex.buf.Other();
        std::snprintf(out.data(), out.size(), ".tm unknown .if/.ie form: %s", line);
        ex.buf.Useother();
        ex.cond = 1;
        return 0;
    }
    if (neg) ex.cond = static_cast<int16_t>(1 - ex.cond);
    if (static_cast<std::size_t>(skip) > view.size()) skip = static_cast<int16_t>(view.size());
    return skip;
}

// Replaces each \$k by argument k (nothing when there is none). A result that does not fit in
// a work buffer is cut at its last byte, with a warning.
void Substitute(Expansion& ex) {
    const char* line = ex.buf.line;
    Workbuf& out = ex.buf.Other();
    std::size_t len = 0;
    bool fits = true;
    auto put = [&](const char* text, std::size_t n) {
        std::size_t end = Linebuf::Copy(out, len, text, n);
        if (end - len < n) fits = false;
        len = end;
    };
    const char* from = line;
    for (const char* p = line; *p != '\0'; ++p) {
        if (p[0] != '\\' || p[1] != '$' || p[2] < '0' || p[2] > '9') continue;
        put(from, static_cast<std::size_t>(p - from));
        const char* arg = Argtext(ex, p[2] - '0');
        put(arg, std::strlen(arg));
        p += 2;
        from = p + 1;
    }
    put(from, std::strlen(from));
    ex.buf.Useother();
    if (!fits) Report(Warning, Positioned, " expanded line too long", nullptr);
}

// The macro named by a request line, or -1. name receives its one or two characters.
int16_t Findmacro(const char* line, Name& name) {
    if (!Iscontrol(line[0]) || line[1] == '\0') return -1;
    name = {line[1], line[2], '\0'};
    if (name[1] == ' ' || name[1] == '\t') name[1] = '\0';
    return Lookmacro(name.data(), 0);
}

// Arguments after the name: up to nine, quoted ones may hold blanks, "" counts for nothing.
void Collectargs(Expansion& ex, const char* p) {
    while (ex.argc < Maxmacargs) {
        while (Isblank(*p)) ++p;
        if (*p == '\0') return;
        const char* start = p;
        if (*p == '"') {
            start = ++p;
            while (*p != '\0' && *p != '"') ++p;
        } else {
            while (*p != '\0' && !Isblank(*p)) ++p;
        }
        std::size_t len = static_cast<std::size_t>(p - start);
        if (*p == '"') ++p;
        if (len > 0) Macargs[ex.argc++] = Newstr(start, len);
    }
}

// Suspends the current level and starts the body of the macro at row.
void Call(Expansion& ex, int16_t row, const Name& name) {
    if (Macdepth == Maxmacdepth - 1) {
        char text[Linesize];
        std::snprintf(text, sizeof text, " macro nesting > %d", Maxmacdepth);
        Report(Warning, Positioned, text, nullptr);
        return;
    }
    ++Macdepth;
    Macframe& frame = Macstack[Macdepth];
    frame.remaining = ex.remaining;
    frame.next = ex.next;
    frame.cond = ex.cond;
    for (int i = 0; i < Maxmacargs; ++i) frame.args[i] = std::move(Macargs[i]);
    ex.next = Mactab[row].first;
    ex.remaining = Mactab[row].count;
    ex.cond = 0;
    const char* line = ex.buf.line;
    Macargs[0] = Newstr(name.data());
    ex.argc = 1;
    Collectargs(ex, line + 1 + std::strlen(name.data()));
}

// Returns to the caller of the innermost macro.
void Return(Expansion& ex) {
    Macframe& frame = Macstack[Macdepth];
    ex.remaining = frame.remaining;
    ex.next = frame.next;
    ex.cond = frame.cond;
    ex.argc = 0;
    for (int i = 0; i < Maxmacargs; ++i) {
        Macargs[i] = std::move(frame.args[i]);
        if (Macargs[i]) ex.argc = static_cast<int16_t>(i + 1);
    }
    --Macdepth;
}

// Takes the next body line into the work buffer. A released slot means the macro was removed
// while it ran: the rest of its body is skipped. Returns false when the expansion is complete.
bool Nextline(Expansion& ex) {
    for (;;) {
        while (ex.remaining <= 0 && Macdepth != -1) Return(ex);
        if (ex.remaining <= 0) return false;
        if (++ex.taken > Maxexpansion) {
            Report(Warning, Positioned, " macro expansion too long", nullptr);
            while (Macdepth != -1) Return(ex);
            return false;
        }
        int16_t at = ex.next;
        ++ex.next;
        --ex.remaining;
        if (at < 0 || at >= Maxmlines || !Mlines[at]) {
            ex.remaining = 0;
            continue;
        }
        ex.buf.Take(Mlines[at].get());
        return true;
    }
}

// Steps 3 to 8 for one line: conditions, arguments, then pass 2 or a macro call.
void Process(Expansion& ex) {
    for (;;) {
        int16_t skip = Evaluate(ex);
        if (ex.cond != 1 || skip <= 0) break;
        ex.buf.line += skip;
        if (!Matchpat(Pnested, ex.buf.line)) break;
    }
    if (ex.cond != 1) return;
    if (Matchpat(Pargref, ex.buf.line)) Substitute(ex);
    Name name{};
    int16_t row = Findmacro(ex.buf.line, name);
    if (row < 0) {
        if (!Mdocroute(ex.buf.line)) Pass2(ex.buf.line); // mdoc lines of a page's macro
        return;
    }
    Call(ex, row, name);
}

} // namespace

void Expand(const char* line) {
    Sendposition('=');
    Expansion ex;
    ex.buf.Take(line);
    do Process(ex);
    while (Nextline(ex));
    Sendposition('#');
}

} // namespace norva
