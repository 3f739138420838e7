// Requests of the extended language about the input and the run: do, nop, cc, c2, lf, em, the
// messages tm1, tmc and ab, and the requests that would run commands or write files.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/report.h"
#include "base/state.h"
#include "input/route.h"
#include "output/pass3.h"
#include "requests/requests.h"
#include "stores/builtin.h"
#include "stores/interpolate.h"
#include "stores/lex.h"
#include "stores/read.h"
#include "stores/strings.h"
#include "text/numbers.h"
#include "text/piece.h"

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
    reportText(f, Messagetext(f, text).c_str(), newline);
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

// .ec c: the escape character is c (the backslash without one); .eo: none; .ecs and .ecr keep
// the escape character and bring it back.
void Doec(Formatter& f, const char* line, Break) {
    const char* rest = Rest(line);
    f.input.Escapechar = *rest != '\0' ? *rest : '\\';
}

void Doeo(Formatter& f, const char*, Break) {
    f.input.Escapechar = '\0';
}

void Doecs(Formatter& f, const char*, Break) {
    f.input.saved_escape = f.input.Escapechar;
}

void Doecr(Formatter& f, const char*, Break) {
    f.input.Escapechar = f.input.saved_escape;
}

void Dolf(Formatter& f, const char* line, Break) {
    const char* p = Rest(line);
    const std::string_view number = Readword(p);
    const std::string_view name = Readword(p);
    if (number.empty()) return;
    // The line after this one has the number given.
    f.input.Lineno = Numberword(f, number, 0) - 1;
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

// .pc c: the character that stands for the page number in titles; none without one.
void Dopc(Formatter& f, const char* line, Break) {
    f.page.page_char = *Rest(line);
}

// .cp n: compatibility mode, which changes nothing here and is only reported (\n[.C]).
void Docp(Formatter& f, const char* line, Break) {
    const char* rest = Rest(line);
    f.text.compatible = Numberword(f, Readword(rest), 1) != 0;
}

// .ex: the input ends here, as at the end of the last file (the end macro runs).
void Doex(Formatter& f, const char*, Break) {
    f.input.exiting = true;
    f.input.Skiprest = true;
}

// .mc c [n]: c set n columns (1 the first time) after the line length on every line with text;
// .mc alone: none.
void Domc(Formatter& f, const char* line, Break) {
    const char* p = Rest(line);
    if (*p == '\0') {
        f.env.margin_char.clear();
        return;
    }
    const char* start = p;
    p = *p == '\\' ? Skipescape(p) : p + 1;
    f.env.margin_char =
        Formatpiece(f, std::string_view(start, static_cast<std::size_t>(p - start))).bytes;
    p = Skipblanks(p);
    double distance = 0;
    if (*p != '\0' && Evalexpr(f, p, f.text.Scalen, distance) && f.text.Scalen > 0)
        f.env.margin_distance =
            static_cast<int16_t>(std::clamp(saturatedInt(distance / f.text.Scalen), 0, 32767));
}

// The dumps of groff, on standard error: the registers (.pnr), the macros and strings with
// their sizes (.pm), the environment (.pev); the page has no traps to list (.ptr).
void Dopnr(Formatter& f, const char*, Break) {
    for (int row = 0; row < f.stores.Regcount; ++row) {
        const std::string name(f.stores.Regtab[row].name.View());
        reportText(f, (name + "\t" + Registertext(f, name, '\0')).c_str(), true);
    }
}

void Dopm(Formatter& f, const char*, Break) {
    long total = 0;
    for (int row = 0; row < f.stores.Macount; ++row) {
        const Macrow& macro = f.stores.Mactab[row];
        long size = 0;
        for (int i = 0; i < macro.count; ++i)
            if (const Heldstr& text = f.stores.Mlines[macro.first + i])
                size += std::strlen(text.get()) + 1;
        total += size;
        reportText(f, (std::string(macro.name.View()) + "\t" + std::to_string(size)).c_str(), true);
    }
    for (int row = 0; row < f.stores.Strcount; ++row) {
        const Strrow& string = f.stores.Strtab[row];
        const long size = string.value ? static_cast<long>(std::strlen(string.value.get())) : 0;
        total += size;
        reportText(f, (std::string(string.name.View()) + "\t" + std::to_string(size)).c_str(),
                   true);
    }
    reportText(f, ("total\t" + std::to_string(total)).c_str(), true);
}

void Doptr(Formatter&, const char*, Break) {}

void Dopev(Formatter& f, const char*, Break) {
    const auto units = [&f](int columns) {
        return std::to_string(static_cast<long>(columns * f.text.Scalen)) + "u";
    };
    const std::string lines[] = {
        "Current Environment:",
        "  line length: " + units(f.env.Linelen - f.page.Pageoff),
        "  title length: " + units(f.env.Ttllen),
        "  indent: " + units(f.env.Indent),
        "  fill mode: " + std::string(f.env.Fill != 0 ? "on" : "off"),
        "  font: " + std::string(1, f.env.Font != 0 ? f.env.Font : 'R'),
    };
    for (const std::string& text : lines) reportText(f, text.c_str(), true);
    for (const auto& [name, env] : f.environments.saved)
        reportText(f, ("Environment " + name + ":").c_str(), true);
}

void Donumeric(Formatter& f, const char* line, Break brk) {
    Numreq(f, line, brk);
}

// .nr without a name does nothing, silently, as in groff.
void Donr(Formatter& f, const char* line, Break brk) {
    if (*Skipblanks(line + 3) != '\0') Numreq(f, line, brk);
}

void Donumericnobreak(Formatter& f, const char* line, Break) {
    Numreq(f, line, Break::no);
}

void Dotaext(Formatter& f, const char* line, Break) {
    Settypedtabs(f, Field(f, 1, line + 3, 0));
}

void Doul(Formatter& f, const char* line, Break) {
    const char* p = Rest(line);
    const std::string_view count = Readword(p);
    f.env.Ulcount = Numberword(f, count, 1);
}

} // namespace norva
