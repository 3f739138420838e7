// Requests of the extended language about the input and the run: do, nop, cc, c2, lf, em, the
// messages tm1, tmc and ab, and the requests that would run commands or write files.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/report.h"
#include "base/state.h"
#include "input/route.h"
#include "output/pass3.h"
#include "requests/requests.h"
#include "stores/interpolate.h"
#include "stores/read.h"
#include "stores/strings.h"
#include "text/numbers.h"

namespace norva {

namespace {

// The text after the request name and the blanks after it.
const char* Rest(const char* line) {
    const char* p = line + 1;
    Readword(p);
    return Skipblanks(p);
}

// The message alone, its strings and registers interpolated, as groff writes it.
void Message(Formatter& f, const char* text, bool newline) {
    reportText(f, Interpolate(f, text).c_str(), newline);
}

} // namespace

void Dodo(Formatter& f, const char* line, Break) {
    const std::string request = std::string(1, line[0]) + Rest(line);
    Route(f, request.c_str());
}

void Donop(Formatter& f, const char* line, Break) {
    const char* rest = Rest(line);
    if (*rest != '\0') Route(f, rest);
}

void Docc(Formatter& f, const char* line, Break) {
    const char* rest = Rest(line);
    f.input.Controlchar = *rest != '\0' ? *rest : '.';
}

void Doc2(Formatter& f, const char* line, Break) {
    const char* rest = Rest(line);
    f.input.Nobreakchar = *rest != '\0' ? *rest : '\'';
}

void Dolf(Formatter& f, const char* line, Break) {
    const char* p = Rest(line);
    const std::string_view number = Readword(p);
    const std::string_view name = Readword(p);
    if (number.empty()) return;
    // The line after this one has the number given.
    f.input.Lineno = std::atoi(std::string(number).c_str()) - 1;
    if (!name.empty()) f.input.Curfile = Newstr(f, name.data(), name.size());
}

void Doem(Formatter& f, const char* line, Break) {
    const char* p = Rest(line);
    f.run.Endmacro = std::string(Readword(p));
}

// tm1 and tmc: the blanks after the name skipped, then a double quote that lets the message
// begin with blanks; tmc writes no newline after it.
void Dotm1(Formatter& f, const char* line, Break) {
    const char* text = Rest(line);
    if (*text == '"') ++text;
    Message(f, text, true);
}

void Dotmc(Formatter& f, const char* line, Break) {
    const char* text = Rest(line);
    if (*text == '"') ++text;
    Message(f, text, false);
}

// The message (User Abort. without one), then the run ends with status 1; the line being
// collected is not set.
void Doab(Formatter& f, const char* line, Break) {
    const char* text = Rest(line);
    Message(f, *text != '\0' ? text : "User Abort.", true);
    f.env.Outwid = -1;
    f.env.Outlen = 0;
    f.env.Wlen = 0;
    throw RunAborted{1};
}

void Dosystem(Formatter& f, const char* line, Break) {
    Report(f, Warning, Positioned, " request ignored: a document does not run commands", nullptr);
    (void)line;
}

void Donumeric(Formatter& f, const char* line, Break brk) {
    Numreq(f, line, brk);
}

void Donumericnobreak(Formatter& f, const char* line, Break) {
    Numreq(f, line, Break::no);
}

void Doul(Formatter& f, const char* line, Break) {
    const char* p = Rest(line);
    const std::string_view count = Readword(p);
    f.env.Ulcount = count.empty() ? 1 : std::atoi(std::string(count).c_str());
}

} // namespace norva
