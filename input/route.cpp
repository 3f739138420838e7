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
    while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\\') ++p;
    return {line[0], {start, static_cast<std::size_t>(p - start)}, p};
}

// The line as pass 2 reads requests: no blanks between the control character and the name.
// The indented requests of a macro body (".  br") are joined on the stack when they are short.
void Topass2(Formatter& f, const char* line, const Request& request) {
    if (request.name.data() == line + 1) {
        Pass2(f, line);
        return;
    }
    const std::size_t restlength = std::strlen(request.rest);
    const std::size_t length = 1 + request.name.size() + restlength;
    std::array<char, Linesize> joined;
    if (length >= joined.size()) {
        std::string longer(1, request.control);
        longer += request.name;
        longer += request.rest;
        Pass2(f, longer.c_str());
        return;
    }
    joined[0] = request.control;
    std::memcpy(joined.data() + 1, request.name.data(), request.name.size());
    std::memcpy(joined.data() + 1 + request.name.size(), request.rest, restlength + 1);
    Pass2(f, joined.data());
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

// The line to the mdoc stage, when the stage has ever been on (Mdocroute).
bool Mdocline(Formatter& f, const char* line) {
    return Mdocstarted(f) && Mdocroute(f, line);
}

void Requestline(Formatter& f, const char* line) {
    const Request request = Parse(line);
    if (request.name.empty()) return; // ".", ".\}", ".\" comment"
    // The mdoc stage writes what it holds before a table, whose lines it never sees.
    if (request.name == "TS") Mdocline(f, line);
    if (Control(f, request)) return;
    if (Mdocline(f, line)) return; // a macro of the mdoc stage, when it is on
    const int macro = Findmacro(f, request.name);
    if (macro >= 0) {
        Runmacro(f, macro, request.name, request.rest);
        return;
    }
    Topass2(f, line, request);
}

// The line without its comment: \" and \# end a line's text wherever they stand. A text line
// loses the blanks before the comment too. Null when the line has none.
const char* Uncommented(const char* line, std::string& buffer) {
    // Most lines hold no quote or hash at all: one scan tells them.
    if (std::strpbrk(line, "\"#") == nullptr) return nullptr;
    for (const char* p = std::strchr(line, '\\'); p != nullptr; p = std::strchr(p, '\\')) {
        if (p[1] == '"' || p[1] == '#') {
            buffer.assign(line, static_cast<std::size_t>(p - line));
            if (!isControl(line[0]))
                while (!buffer.empty() && (buffer.back() == ' ' || buffer.back() == '\t'))
                    buffer.pop_back();
            return buffer.c_str();
        }
        p += p[1] != '\0' ? 2 : 1;
    }
    return nullptr;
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

} // namespace

void Route(Formatter& f, const char* line) {
    Routeline(f, line, true);
}

void Routeline(Formatter& f, const char* line, bool comments) {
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
    if (const char* text = comments ? Uncommented(line, uncommented) : nullptr) {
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
        Requestline(f, line);
        return;
    }
    if (Onlybraces(line)) return;
    if (Mdocline(f, line)) return;
    Pass2(f, line);
}

} // namespace norva
