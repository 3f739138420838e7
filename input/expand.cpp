#include "input/expand.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/chars.h"
#include "base/patterns.h"
#include "base/report.h"
#include "base/state.h"
#include "input/route.h"
#include "stores/interpolate.h"
#include "stores/lex.h"
#include "stores/macros.h"
#include "stores/read.h"
#include "stores/strings.h"
#include "text/pass2.h"

namespace norva {

namespace {

using Workbuf = std::vector<char>;

// The line being processed lives in one of two work buffers; a line built from it goes into the
// other one. Every line is copied in first, so a request that releases a macro body while pass 2
// runs never pulls the text from under it. The buffers hold 511 bytes in the specified language
// and grow as needed in the extended one.
struct Linebuf {
    std::array<Workbuf, 2> bufs{Workbuf(Workbufsize), Workbuf(Workbufsize)};
    int cur = 0;
    const char* line = nullptr;

    void Take(Formatter& f, const char* text) {
        Copy(f, bufs[cur], 0, text, std::strlen(text));
        line = bufs[cur].data();
    }
    Workbuf& Other() { return bufs[1 - cur]; }
    void Useother() {
        cur = 1 - cur;
        line = bufs[cur].data();
    }
    // Copies at most what fits after at (one byte stays for the NUL); returns the new end and
    // whether everything fitted.
    static std::size_t Copy(Formatter& f, Workbuf& to, std::size_t at, const char* from,
                            std::size_t n) {
        if (!f.language.rules.fixed_capacities && at + n + 1 > to.size())
            to.resize(std::max(to.size() * 2, at + n + 1));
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
constexpr long Maxextexpansion = 2000000; // the extended language runs loops and big packages

// State of one expansion.
struct Expansion {
    Linebuf buf;
    int16_t cond = 0;
    int argc = 0;
    int remaining = 0;
    int next = -1;
    long taken = 0;     // body lines taken so far
    int basedepth = -1; // the macro depth it started at and ends at
    bool direct = true; // a macro call joins this expansion (else it runs at once)
    std::uint8_t flags = Bodyline::unknown; // what the line in buf holds (Bodyline)
};

// The macro calls of the extended language being expanded.
struct Expansions final : StageState {
    // The innermost expansion, which macro calls join.
    Expansion* active = nullptr;
    // Expansions that calls have given back, so that a call does not allocate its work buffers
    // again.
    std::vector<std::unique_ptr<Expansion>> pool;
};

Expansions& expansions(Formatter& f) {
    return stagePart<Expansions>(f.stages.expansions);
}

// An expansion for one macro call of the extended language, taken from the pool.
class Pooledexpansion {
  public:
    explicit Pooledexpansion(std::vector<std::unique_ptr<Expansion>>& pool) : pool_(pool) {
        if (pool_.empty()) {
            held_ = std::make_unique<Expansion>();
        } else {
            held_ = std::move(pool_.back());
            pool_.pop_back();
            Linebuf buf = std::move(held_->buf);
            *held_ = Expansion{std::move(buf)};
            held_->buf.cur = 0;
            held_->buf.line = nullptr;
        }
    }
    ~Pooledexpansion() { pool_.push_back(std::move(held_)); }
    Pooledexpansion(const Pooledexpansion&) = delete;
    Pooledexpansion& operator=(const Pooledexpansion&) = delete;
    Expansion& operator*() { return *held_; }

  private:
    std::vector<std::unique_ptr<Expansion>>& pool_;
    std::unique_ptr<Expansion> held_;
};

// Sends ".^= line file" or ".^# line file" (kind '=' or '#') with the current input position.
// Built by hand, once per macro call on both sides, and cut to the buffer like a formatted text.
void Sendposition(Formatter& f, char kind) {
    std::array<char, 8> number;
    const auto made = std::to_chars(number.data(), number.data() + number.size(), f.input.Lineno);
    const char head[] = {'.', '^', kind, ' '};
    const std::string_view parts[] = {{head, sizeof head},
                                      {number.data(), made.ptr},
                                      " ",
                                      f.input.Curfile ? f.input.Curfile.get() : ""};
    std::array<char, Workbufsize> text;
    std::size_t len = 0;
    for (std::string_view part : parts) {
        const std::size_t n = std::min(part.size(), text.size() - 1 - len);
        std::memcpy(text.data() + len, part.data(), n);
        len += n;
    }
    text[len] = '\0';
    Pass2(f, text.data());
}

// The argument text for \$k: entry k of Macargs, or empty when the macro has no such argument.
const char* Argtext(Formatter& f, const Expansion& ex, int k) {
    if (k >= 0 && k < ex.argc) return f.stores.Macargs[k].c_str();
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
int16_t Stringtest(Formatter& f, const Expansion& ex, std::string_view line, int neg,
                   int16_t& skip) {
    std::size_t kpos = 7 + neg;
    std::size_t start = 9 + neg;
    if (start > line.size()) return 0;
    std::size_t end = line.find('\'', start);
    if (end == std::string_view::npos) end = line.size();
    std::size_t len = end - start;
    std::string_view arg = Argtext(f, ex, line[kpos] - '0');
    skip = static_cast<int16_t>(start + len + 2);
    return arg.substr(0, len) == line.substr(start, len);
}

// Evaluates the conditional forms of the line in buf. Returns skip, the position where the
// conditional text begins (0 when the whole line stays), and sets ex.cond.
int16_t Evaluate(Formatter& f, Expansion& ex) {
    const char* line = ex.buf.line;
    std::string_view view(line);
    int16_t prev = ex.cond;
    int16_t skip = 0;
    if (!Matchpat(f, Pcond, line)) {
        ex.cond = 1;
        return 0;
    }
    int neg = Matchpat(f, Pnegate, line) ? 1 : 0;
    ex.cond = 0;
    if (Matchpat(f, Pargcount, line)) {
        ex.cond = Counttest(ex, view, neg, skip);
    } else if (Matchpat(f, Pargstring, line)) {
        ex.cond = Stringtest(f, ex, view, neg, skip);
    } else if (Matchpat(f, Pntest, line)) {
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
void Substitute(Formatter& f, Expansion& ex) {
    const char* line = ex.buf.line;
    Workbuf& out = ex.buf.Other();
    std::size_t len = 0;
    bool fits = true;
    auto put = [&](const char* text, std::size_t n) {
        std::size_t end = Linebuf::Copy(f, out, len, text, n);
        if (end - len < n) fits = false;
        len = end;
    };
    const char* from = line;
    for (const char* p = line; *p != '\0'; ++p) {
        if (p[0] != '\\' || p[1] != '$' || p[2] < '0' || p[2] > '9') continue;
        put(from, static_cast<std::size_t>(p - from));
        const char* arg = Argtext(f, ex, p[2] - '0');
        put(arg, std::strlen(arg));
        p += 2;
        from = p + 1;
    }
    put(from, std::strlen(from));
    ex.buf.Useother();
    if (!fits) Report(f, Warning, Positioned, " expanded line too long", nullptr);
}

// The macro named by a request line, or -1. name receives its one or two characters.
int Findmacro(Formatter& f, const char* line, Name& name) {
    if (!isControl(line[0]) || line[1] == '\0') return -1;
    name = {line[1], line[2], '\0'};
    if (name[1] == ' ' || name[1] == '\t') name[1] = '\0';
    return Lookmacro(f, name.data(), 0);
}

// Arguments after the name: up to nine, quoted ones may hold blanks, "" counts for nothing.
void Collectargs(Formatter& f, Expansion& ex, const char* p) {
    while (ex.argc < Maxmacargs) {
        while (isBlank(*p)) ++p;
        if (*p == '\0') return;
        const char* start = p;
        if (*p == '"') {
            start = ++p;
            while (*p != '\0' && *p != '"') ++p;
        } else {
            while (*p != '\0' && !isBlank(*p)) ++p;
        }
        std::size_t len = static_cast<std::size_t>(p - start);
        if (*p == '"') ++p;
        if (len > 0) f.stores.Macargs[ex.argc++].assign(start, len);
    }
}

// Suspends the current level and makes the body of the macro at row the next lines; the
// caller fills in the arguments. False, with a warning, when the nesting limit is reached.
bool pushMacroFrame(Formatter& f, Expansion& ex, int row) {
    const int limit = Guard(f, Maxmacdepth, Maxextdepth);
    if (f.stores.Macdepth == limit - 1) {
        char text[Linesize];
        std::snprintf(text, sizeof text, " macro nesting > %d", limit);
        Report(f, Warning, Positioned, text, nullptr);
        return false;
    }
    ++f.stores.Macdepth;
    if (static_cast<std::size_t>(f.stores.Macdepth) == f.stores.Macstack.size())
        f.stores.Macstack.resize(f.stores.Macstack.size() * 2);
    Macframe& frame = f.stores.Macstack[f.stores.Macdepth];
    frame.remaining = ex.remaining;
    frame.next = ex.next;
    frame.cond = ex.cond;
    frame.argc = ex.argc;
    frame.brk = f.stores.Macbreak;
    frame.args.swap(f.stores.Macargs);
    f.stores.Macargs.clear();
    ex.next = f.stores.Mactab[row].first;
    ex.remaining = f.stores.Mactab[row].count;
    ex.cond = 0;
    return true;
}

// The call of the specified language: the arguments are read from the request line.
void Call(Formatter& f, Expansion& ex, int row, const Name& name) {
    if (!pushMacroFrame(f, ex, row)) return;
    f.stores.Macargs.resize(Maxmacargs);
    const char* line = ex.buf.line;
    f.stores.Macargs[0] = name.data();
    ex.argc = 1;
    Collectargs(f, ex, line + 1 + std::strlen(name.data()));
}

// Returns to the caller of the innermost macro.
void Return(Formatter& f, Expansion& ex) {
    Macframe& frame = f.stores.Macstack[f.stores.Macdepth];
    ex.remaining = frame.remaining;
    ex.next = frame.next;
    ex.cond = frame.cond;
    ex.argc = frame.argc;
    f.stores.Macbreak = frame.brk;
    f.stores.Macargs.swap(frame.args);
    frame.args.clear();
    f.stores.argument_bytes -= frame.argument_bytes;
    frame.argument_bytes = 0;
    f.stores.Macargcount = ex.argc > 0 ? ex.argc - 1 : 0;
    --f.stores.Macdepth;
}

// Takes the next body line into the work buffer. A released slot means the macro was removed
// while it ran: the rest of its body is skipped. Returns false when the expansion is complete.
bool Nextline(Formatter& f, Expansion& ex) {
    f.input.returning = false;
    for (;;) {
        while (ex.remaining <= 0 && f.stores.Macdepth != ex.basedepth) Return(f, ex);
        if (ex.remaining <= 0) return false;
        const bool guarded = f.language.rules.runaway_guards;
        const bool over = guarded ? !Spendline(f) : ++ex.taken > Maxexpansion;
        if (over) {
            if (!guarded) Report(f, Warning, Positioned, " macro expansion too long", nullptr);
            while (f.stores.Macdepth != ex.basedepth) Return(f, ex);
            return false;
        }
        int at = ex.next;
        ++ex.next;
        --ex.remaining;
        if (at < 0 || at >= f.stores.Nmlines || !f.stores.Mlines[at]) {
            ex.remaining = 0;
            continue;
        }
        ex.buf.Take(f, f.stores.Mlines[at].get());
        ex.flags = f.stores.Mlineflags[at];
        return true;
    }
}

// \$ in the extended language: \$N, \$(NN, \$[N], \$* (the arguments joined by blanks), \$@
// (each in double quotes), \$# (their number); \\ is left as it is. The line is built in the
// other work buffer, which grows as needed: the text between two \$ escapes in one piece.
void Substituteext(Formatter& f, Expansion& ex) {
    Workbuf& out = ex.buf.Other();
    std::size_t len = 0;
    auto put = [&](std::string_view text) {
        if (len + text.size() + 1 > out.size())
            out.resize(std::max(out.size() * 2, len + text.size() + 1));
        std::memcpy(out.data() + len, text.data(), text.size());
        len += text.size();
    };
    for (const char* p = ex.buf.line;;) {
        // The next \$; any other escape, \\ among them, is copied as it stands.
        const char* next = std::strchr(p, '\\');
        while (next != nullptr && next[1] != '$')
            next = next[1] != '\0' ? std::strchr(next + 2, '\\') : nullptr;
        if (next == nullptr) {
            put(p);
            break;
        }
        put({p, static_cast<std::size_t>(next - p)});
        p = next;
        const char kind = p[2];
        if (kind == '*' || kind == '@' || kind == '^') {
            for (int k = 1; k < ex.argc; ++k) {
                if (k > 1) put(" ");
                if (kind != '*') put("\"");
                put(Argtext(f, ex, k));
                if (kind != '*') put("\"");
            }
            p += 3;
            continue;
        }
        if (kind == '#') {
            put(std::to_string(ex.argc > 0 ? ex.argc - 1 : 0));
            p += 3;
            continue;
        }
        if (kind >= '0' && kind <= '9') { // \$1 ... \$9, the common form
            put(Argtext(f, ex, kind - '0'));
            p += 3;
            continue;
        }
        std::string number;
        p = Readescname(f, p + 1, number);
        int k = 0;
        for (char c : number) k = c >= '0' && c <= '9' && k < 100000 ? k * 10 + (c - '0') : k;
        put(Argtext(f, ex, k));
    }
    out[len] = '\0';
    ex.buf.Useother();
}

// The text with each \$ escape removed (\\ kept as it is), with a message for the first: the
// arguments of a line outside any macro.
std::string withoutArguments(Formatter& f, const char* text) {
    std::string out;
    bool reported = false;
    for (const char* p = text; *p != '\0';) {
        if (p[0] != '\\' || (p[1] != '$' && p[1] != '\\')) {
            out += *p++;
            continue;
        }
        if (p[1] == '\\') {
            out.append(p, 2);
            p += 2;
            continue;
        }
        if (!reported) Report(f, Warning, Positioned, " macro argument outside a macro", nullptr);
        reported = true;
        if (p[2] == '*' || p[2] == '@' || p[2] == '^' || p[2] == '#' ||
            (p[2] >= '0' && p[2] <= '9')) {
            p += 3;
            continue;
        }
        std::string number;
        p = Readescname(f, p + 1, number);
    }
    return out;
}

// A body line read with the escape character of .ec, as it reads with the backslash.
[[gnu::noinline]] void Escapedline(Formatter& f, Expansion& ex) {
    std::string escaped;
    ex.buf.Take(f, Withescape(f, ex.buf.line, escaped));
}

// The extended language: the arguments, then the router.
void Processextended(Formatter& f, Expansion& ex) {
    // A line read with another escape character is not the text that was stored.
    bool arguments = (ex.flags & Bodyline::arguments) != 0;
    if (f.input.Escapechar != '\\') {
        Escapedline(f, ex);
        ex.flags = Bodyline::unknown;
        arguments = Afterbackslash(ex.buf.line, '$');
    }
    if (arguments) Substituteext(f, ex);
    // The arguments may bring the marks the router looks for.
    Routeline(f, ex.buf.line, arguments || (ex.flags & Bodyline::marks) != 0);
}

// Steps 3 to 8 for one line: conditions, arguments, then pass 2 or a macro call.
void Processspecified(Formatter& f, Expansion& ex) {
    for (;;) {
        int16_t skip = Evaluate(f, ex);
        if (ex.cond != 1 || skip <= 0) break;
        ex.buf.line += skip;
        if (!Matchpat(f, Pnested, ex.buf.line)) break;
    }
    if (ex.cond != 1) return;
    if (Matchpat(f, Pargref, ex.buf.line)) Substitute(f, ex);
    Name name{};
    int row = Findmacro(f, ex.buf.line, name);
    if (row < 0) {
        Pass2(f, ex.buf.line);
        return;
    }
    Call(f, ex, row, name);
}

void Process(Formatter& f, Expansion& ex) {
    constexpr std::array<void (*)(Formatter&, Expansion&), 2> processes{Processspecified,
                                                                        Processextended};
    processes[dialectIndex(f.language.rules.dialect)](f, ex);
}

// Starts the body of the macro at row with the given arguments: the extended language's call.
// A call refused at the nesting limit is a runaway: the rest of every body being expanded for
// this input line is dropped, as mandoc drops it, and the document goes on with the next line.
void Callext(Formatter& f, Expansion& ex, int row, std::string_view name, const char* args,
             Break brk) {
    const std::size_t bytes = std::strlen(args);
    if (f.stores.argument_bytes + bytes > Maxargumentbytes) {
        if (!f.input.overspent) {
            char text[96];
            std::snprintf(text, sizeof text, " arguments of running macros longer than %zu bytes",
                          Maxargumentbytes);
            Report(f, Warning, Positioned, text, nullptr);
        }
        Spendall(f);
        return;
    }
    if (!pushMacroFrame(f, ex, row)) {
        Spendall(f);
        return;
    }
    f.stores.Macstack[f.stores.Macdepth].argument_bytes = bytes;
    f.stores.argument_bytes += bytes;
    f.stores.Macbreak = brk == Break::yes;
    f.stores.Macargs.emplace_back(name);
    Splitargs(args, f.stores.Macargs);
    ex.argc = static_cast<int>(f.stores.Macargs.size());
    f.stores.Macargcount = ex.argc - 1;
}

} // namespace

void Expand(Formatter& f, const char* line) {
    Sendposition(f, '=');
    Expansion ex;
    ex.buf.Take(f, line);
    do Process(f, ex);
    while (Nextline(f, ex));
    Sendposition(f, '#');
}

void Runmacro(Formatter& f, int row, std::string_view name, const char* rest, Break brk) {
    // Outside any macro, \$1 and its kind stand for nothing, before the arguments are split:
    // an argument that was only such an escape is no argument at all.
    std::string outside;
    if (f.stores.Macdepth < 0 && Afterbackslash(rest, '$')) {
        outside = withoutArguments(f, rest);
        rest = outside.c_str();
    }
    // Strings and registers in the arguments are read before the arguments are split, as the
    // peers read them: a string that holds blanks gives several arguments.
    std::string interpolated;
    if (Interpolates(rest)) {
        interpolated = Interpolate(f, rest);
        rest = interpolated.c_str();
    }
    // Callext splits the arguments into the macro's frame before any line of the body runs.
    Expansions& calls = expansions(f);
    if (calls.active != nullptr && calls.active->direct) {
        Callext(f, *calls.active, row, name, rest, brk);
        return;
    }
    // The position lines of the specified language tell pass 2 nothing it uses: the extended
    // language leaves them out.
    Pooledexpansion pooled(calls.pool);
    Expansion& ex = *pooled;
    ex.basedepth = f.stores.Macdepth;
    Expansion* outer = calls.active;
    calls.active = &ex;
    Callext(f, ex, row, name, rest, brk);
    while (Nextline(f, ex)) Process(f, ex);
    calls.active = outer;
    f.stores.Macargcount = outer != nullptr && outer->argc > 0 ? outer->argc - 1 : 0;
}

void Returnfrommacro(Formatter& f) {
    Expansion* const Activeex = expansions(f).active;
    if (Activeex == nullptr || f.stores.Macdepth == Activeex->basedepth) return;
    Activeex->remaining = 0;
    f.input.returning = true;
}

void Shiftarguments(Formatter& f, int n) {
    Expansion* const Activeex = expansions(f).active;
    if (Activeex == nullptr || n <= 0) return;
    const int count = Activeex->argc > 0 ? Activeex->argc - 1 : 0;
    n = std::min(n, count);
    for (int k = 1; k + n < Activeex->argc; ++k)
        f.stores.Macargs[k] = std::move(f.stores.Macargs[k + n]);
    Activeex->argc -= n;
    f.stores.Macargs.resize(static_cast<std::size_t>(Activeex->argc));
    f.stores.Macargcount = Activeex->argc > 0 ? Activeex->argc - 1 : 0;
}

CallsRunAtOnce::CallsRunAtOnce(Formatter& f) : f_(f) {
    Expansion* const active = expansions(f_).active;
    saved_ = active != nullptr && active->direct;
    if (active != nullptr) active->direct = false;
}

CallsRunAtOnce::~CallsRunAtOnce() {
    Expansion* const active = expansions(f_).active;
    if (active != nullptr) active->direct = saved_;
}

void Newinputline(Formatter& f) {
    f.input.spent = 0;
    f.input.overspent = false;
    f.input.returning = false;
}

void Spendall(Formatter& f) {
    f.input.spent = Maxextexpansion;
    f.input.overspent = true;
}

bool Spendline(Formatter& f) {
    if (++f.input.spent <= Maxextexpansion) return true;
    if (!f.input.overspent) Report(f, Warning, Positioned, " macro expansion too long", nullptr);
    f.input.overspent = true;
    return false;
}

} // namespace norva
