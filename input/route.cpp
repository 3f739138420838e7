#include "input/route.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/chars.h"
#include "base/report.h"
#include "base/state.h"
#include "input/blocks.h"
#include "input/condition.h"
#include "input/expand.h"
#include "input/pass1.h"
#include "mdoc/route.h"
#include "output/divert.h"
#include "output/pass3.h"
#include "stores/interpolate.h"
#include "stores/lex.h"
#include "stores/macros.h"
#include "stores/read.h"
#include "stores/strings.h"
#include "table/host.h"
#include "text/pass2.h"

namespace norva {

namespace {

// A line whose only content is the escapes that open and close blocks: it shows nothing.
bool Onlybraces(const char* p) {
    bool found = false;
    for (p = Skipblanks(p); *p != '\0'; p = Skipblanks(p)) {
        if (p[0] != '\\' || (p[1] != '{' && p[1] != '}')) return false;
        found = true;
        p += 2;
    }
    return found;
}

// The body of a condition: taken when the condition holds (the \{ that opens a block dropped),
// skipped with the block it opens when not.
void Body(Formatter& f, bool taken, const char* body) {
    if (!taken) {
        Skipbody(f, body);
        return;
    }
    if (body[0] == '\\' && body[1] == '{') body = Skipblanks(body + 2);
    if (*body == '\0' || (body[0] == '\\' && body[1] == '\0')) return;
    Route(f, body);
}

// A request line: the control character, blanks, the name, the rest.
struct Request {
    char control;
    std::string_view name;
    const char* rest;
};

Request Parse(const char* line) {
    const char* p = Skipblanks(line + 1);
    const char* start = p;
    p += std::strcspn(p, " \t\\");
    return {line[0], {start, static_cast<std::size_t>(p - start)}, p};
}

// The line as pass 2 reads requests: no blanks between the control character and the name, and
// the strings of the arguments interpolated, as the arguments of a request are read in copy
// mode (the requests of the library files excepted); the requests read registers themselves.
// The indented requests of a macro body (".  br") are joined on the stack when they are short.
void Topass2(Formatter& f, const char* line, const Request& request, bool star) {
    // The strings (the registers the requests read in their expressions).
    const bool interpolates = star && request.name[0] != '^' && Afterbackslash(request.rest, '*');
    if (request.name.data() == line + 1 && !interpolates) {
        Pass2(f, line);
        return;
    }
    const std::size_t restlength = std::strlen(request.rest);
    std::array<char, Linesize> joined;
    if (!interpolates && 1 + request.name.size() + restlength < joined.size()) {
        joined[0] = request.control;
        std::memcpy(joined.data() + 1, request.name.data(), request.name.size());
        std::memcpy(joined.data() + 1 + request.name.size(), request.rest, restlength + 1);
        Pass2(f, joined.data());
        return;
    }
    std::string longer(1, request.control);
    longer += request.name;
    if (interpolates)
        longer += Interpolate(f, request.rest);
    else
        longer += request.rest;
    Pass2(f, longer.c_str());
}

int Count(const char* rest) {
    const char* p = Skipblanks(rest);
    int n = 0;
    while (*p >= '0' && *p <= '9' && n < 100000) n = n * 10 + (*p++ - '0');
    return p == Skipblanks(rest) ? 1 : n;
}

// The requests of the language itself: conditions, loops, definitions, inclusion. False for
// any other name. Told apart by their first letter first: most lines of a macro body are
// requests of pass 2, which meet one comparison here.
bool Control(Formatter& f, const Request& r) {
    const std::string_view name = r.name;
    switch (name[0]) {
    case 'i':
        if (name == "if" || name == "ie") {
            const char* p = r.rest;
            const bool taken = Condition(f, p);
            if (name[1] == 'e') Pushie(f, taken);
            Body(f, taken, p);
            return true;
        }
        return name == "ig" && Definerequest(f, name, r.rest);
    case 'e':
        if (name != "el") return false;
        Body(f, !Popie(f), Skipblanks(r.rest));
        return true;
    case 'w': {
        if (name != "while") return false;
        const char* condition = Skipblanks(r.rest);
        const char* body = condition;
        const bool first = Condition(f, body); // the first round's answer: asked once
        Beginloop(f, condition, body, first);
        return true;
    }
    case 'T': return name == "TS" && (Begintable(f), true);
    case 'b': return name == "break" && (Breakloop(f), true);
    case 'c': return name == "continue" && (Continueloop(f), true);
    case 'r': return name == "return" && (Returnfrommacro(f), true);
    case 's':
        if (name == "shift") return Shiftarguments(f, Count(r.rest)), true;
        return name == "so" && Inputrequest(f, name, r.rest);
    case 'a': return name.starts_with("am") && Definerequest(f, name, r.rest);
    case 'd': return name.starts_with("de") && Definerequest(f, name, r.rest);
    case 'm': return name == "mso" && Inputrequest(f, name, r.rest);
    case 'n': return name == "nx" && Inputrequest(f, name, r.rest);
    default: return false;
    }
}

// The line to the mdoc stage, when the stage has ever been on (Mdocroute); then the lines that
// came while it wrote, each routed as it would have been.
bool Mdocline(Formatter& f, const char* line) {
    if (!Mdocstarted(f)) return false;
    const bool own = Mdocroute(f, line);
    for (std::string held; Mdocpending(f, held);) Route(f, held.c_str());
    return own;
}

void Requestline(Formatter& f, const char* line, bool star) {
    const Request request = Parse(line);
    if (request.name.empty()) return; // ".", ".\}", ".\" comment"
    // The mdoc stage writes what it holds before a table, whose lines it never sees.
    if (request.name == "TS") Mdocline(f, line);
    if (Control(f, request)) return;
    if (Mdocline(f, line)) return; // a macro of the mdoc stage, when it is on
    const int macro = Findmacro(f, request.name);
    if (macro >= 0) {
        Runmacro(f, macro, request.name, request.rest,
                 request.control == '.' ? Break::yes : Break::no);
        return;
    }
    Topass2(f, line, request, star);
}

// What the comment escapes leave of a line: \" and \# end a line's text wherever they stand (a
// text line loses the blanks before \" too; \# takes the line's end with it: joins); text is
// null when the line has none. star: the line may interpolate a string (it holds a *).
struct Uncommented {
    const char* text = nullptr;
    bool joins = false;
    bool star = false;
};

Uncommented Withoutcomment(const char* line, std::string& buffer) {
    // Most lines hold no quote, hash or star at all: one scan tells them.
    if (std::strpbrk(line, "\"#*") == nullptr) return {};
    for (const char* p = std::strchr(line, '\\'); p != nullptr; p = std::strchr(p, '\\')) {
        if (p[1] == '"' || p[1] == '#') {
            buffer.assign(line, static_cast<std::size_t>(p - line));
            const bool joins = p[1] == '#';
            if (!isControl(line[0]) && !joins)
                while (!buffer.empty() && (buffer.back() == ' ' || buffer.back() == '\t'))
                    buffer.pop_back();
            return {buffer.c_str(), joins, true};
        }
        p += p[1] != '\0' ? 2 : 1;
    }
    return {nullptr, false, true};
}

// With other control characters (.cc, .c2): the line as it reads with the usual ones.
const char* Withcontrols(Formatter& f, const char* line, std::string& buffer) {
    if (line[0] == f.input.Controlchar || line[0] == f.input.Nobreakchar) {
        buffer = line;
        buffer[0] = line[0] == f.input.Controlchar ? '.' : '\'';
        return buffer.c_str();
    }
    if (!isControl(line[0])) return line;
    buffer = "\\&";
    buffer += line;
    return buffer.c_str();
}

// The macros of the traps sprung, each run to its end in turn (pass 3 calls this too, through
// PageState::call_traps, where a trap must run before it goes on).
void Calltraps(Formatter& f) {
    while (!f.page.sprung.empty()) {
        const std::string macro = std::move(f.page.sprung.front());
        f.page.sprung.pop_front();
        const int row = Findmacro(f, macro);
        if (row < 0) continue;
        const CallsRunAtOnce now(f);
        Runmacro(f, row, macro, "", Break::yes);
    }
}

// The page of roff without a package, after a line: the traps it sprang are called, and the
// next page begins once one has ended, as in groff.
void Pagework(Formatter& f) {
    f.page.call_traps = Calltraps;
    if (!f.page.sprung.empty()) Calltraps(f);
    if (f.page.next_page_due && f.page.roff_page && !f.page.input_ended) Beginpage(f);
}

} // namespace

const char* Withescape(Formatter& f, const char* line, std::string& buffer) {
    const char escape = f.input.Escapechar;
    if (escape == '\\') return line;
    buffer.clear();
    for (const char* p = line; *p != '\0'; ++p) {
        if (*p == '\\') {
            buffer += "\\(rs";
        } else if (*p == escape && p[1] == 'e') {
            buffer += escape; // \e: the escape character itself
            ++p;
        } else if (*p == escape && p[1] == escape) {
            buffer += "\\&"; // the escape character escaped prints nothing, as in groff
            ++p;
        } else if (*p == escape && p[1] == '\\') {
            buffer += "\\(rs"; // an escaped backslash: a backslash
            ++p;
        } else if (*p == escape) {
            buffer += '\\';
        } else {
            buffer += *p;
        }
    }
    return buffer.c_str();
}

namespace {
void Routeone(Formatter& f, const char* line, bool marks);
} // namespace

void Route(Formatter& f, const char* line) {
    Routeline(f, line, true);
}

void Routeline(Formatter& f, const char* line, bool marks) {
    Routeone(f, line, marks);
    if (f.page.roff_page || !f.page.sprung.empty()) [[unlikely]]
        Pagework(f);
}

namespace {

void Routeone(Formatter& f, const char* line, bool marks) {
    spendTime(f);
    const Nestinglevel level(f.input.nesting);
    if (level.beyond(Maxnesting)) {
        char text[64];
        std::snprintf(text, sizeof text, " nesting > %d", Maxnesting);
        Report(f, Warning, Positioned, text, nullptr);
        Spendall(f); // a loop that runs the line would meet the bound at every round
        return;
    }
    std::string uncommented;
    const Uncommented comment = marks ? Withoutcomment(line, uncommented) : Uncommented{};
    if (const char* text = comment.text) {
        // A line of a file with \# goes on with the next line of the file (Pass1 joins them).
        if (comment.joins && f.input.nesting == 1) {
            f.input.comment_join = text;
            return;
        }
        // A request line that was only a comment is no line at all; a text line that was is an
        // empty line, as the peers set it.
        if (*text == '\0' && isControl(line[0])) return;
        line = text;
    }
    std::string controls;
    if (f.input.Controlchar != '.' || f.input.Nobreakchar != '\'')
        line = Withcontrols(f, line, controls);
    if (Defining(f)) {
        Defineline(f, line);
        return;
    }
    if (Skipping(f)) {
        Skipline(f, line);
        return;
    }
    if (Collecting(f)) {
        Collectline(f, line);
        return;
    }
    if (Gatheringtable(f)) {
        Gathertableline(f, line);
        return;
    }
    if (isControl(line[0])) {
        Requestline(f, line, comment.star);
        return;
    }
    if (Onlybraces(line)) return;
    if (Mdocline(f, line)) return;
    // Text begins the page of roff without a package before its words are set, as in groff:
    // the traps of the page's top come first.
    if (f.page.roff_page && !f.page.page_begun) [[unlikely]] {
        f.page.call_traps = Calltraps;
        Beginpage(f);
    }
    Pass2(f, line);
}

} // namespace

} // namespace norva
