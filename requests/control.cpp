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

void Message(const char* text) {
    const std::string message = Interpolate(text);
    sendMessage(the_formatter, Curfile.get(), message.c_str(), static_cast<int16_t>(Lineno));
}

} // namespace

void Dodo(const char* line, Break) {
    const std::string request = std::string(1, line[0]) + Rest(line);
    Route(request.c_str());
}

void Donop(const char* line, Break) {
    const char* rest = Rest(line);
    if (*rest != '\0') Route(rest);
}

void Docc(const char* line, Break) {
    const char* rest = Rest(line);
    Controlchar = *rest != '\0' ? *rest : '.';
}

void Doc2(const char* line, Break) {
    const char* rest = Rest(line);
    Nobreakchar = *rest != '\0' ? *rest : '\'';
}

void Dolf(const char* line, Break) {
    const char* p = Rest(line);
    const std::string_view number = Readword(p);
    const std::string_view name = Readword(p);
    if (number.empty()) return;
    // The line after this one has the number given.
    Lineno = std::atoi(std::string(number).c_str()) - 1;
    if (!name.empty()) Curfile = Newstr(name.data(), name.size());
}

void Doem(const char* line, Break) {
    const char* p = Rest(line);
    Endmacro = std::string(Readword(p));
}

void Dotm1(const char* line, Break) {
    const char* text = Rest(line);
    if (*text == '"') ++text;
    Message(text);
}

void Dotmc(const char* line, Break brk) {
    return Dotm1(line, brk);
}

void Doab(const char* line, Break) {
    const char* text = Rest(line);
    Message(*text != '\0' ? text : "User Abort.");
    Report(Fatal, Plain, nullptr, nullptr);
}

void Dosystem(const char* line, Break) {
    Report(Warning, Positioned, " request ignored: a document does not run commands", nullptr);
    (void)line;
}

void Donumeric(const char* line, Break brk) {
    Numreq(line, brk);
}

void Doul(const char* line, Break) {
    const char* p = Rest(line);
    const std::string_view count = Readword(p);
    Ulcount = count.empty() ? 1 : std::atoi(std::string(count).c_str());
}

} // namespace norva
