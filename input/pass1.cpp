#include "input/pass1.h"

#include <cstdio>
#include <cstring>

#include "driver/patterns.h"
#include "driver/report.h"
#include "driver/state.h"
#include "input/expand.h"
#include "input/macros.h"
#include "input/strings.h"
#include "mdoc/route.h"
#include "text/pass2.h"

namespace norva {

namespace {

// Holds position lines and body lines with their backslash pairs reduced.
std::array<char, Workbufsize> Workbuf;

bool Iscontrol(char c) {
    return c == '.' || c == '\'';
}

// A request line whose two characters after the control character are first and second.
bool Isrequest(const char* line, char first, char second) {
    return Iscontrol(line[0]) && line[1] == first && line[2] == second;
}

// A lone control character, or ".." / "''".
bool Isterminator(const char* line) {
    if (!Iscontrol(line[0])) return false;
    if (line[1] == '\0') return true;
    return line[1] == line[0] && line[2] == '\0';
}

// Takes the file name of a ".^#" line as the current file name.
void Setposition(const char* line) {
    Freestr(Curfile);
    if (Field(3, line, 1)) Curfile = std::move(Fieldstr);
    Pass2(line);
}

// Suspends the current file and makes the named one the input.
void Include(const char* line) {
    const char* name = Field(2, line, 1);
    if (!name) {
        Report(Warning, Positioned, " no file specified", nullptr);
        return;
    }
    Fileptr file(std::fopen(name, "r"));
    if (!file) {
        Report(Warning, Positioned, " can't open", nullptr);
        return;
    }
    if (Sodepth >= Maxsodepth) {
        file.reset();
        Report(Warning, Positioned, " nesting too deep", nullptr);
        return;
    }
    Sofile[Sodepth] = std::move(Ifile);
    Soname[Sodepth] = std::move(Curfile);
    Soline[Sodepth] = Lineno;
    Ifile = std::move(file);
    Curfile = std::move(Fieldstr);
    Lineno = 0;
    ++Sodepth;
}

// ".de xx": opens the definition of xx; anything after the name is ignored.
void Define(const char* line) {
    if (line[3] != ' ' || line[4] == '\0') {
        Report(Warning, Positioned, " illegal macro definition", nullptr);
        return;
    }
    Name name{line[4], line[5], '\0'};
    if (name[1] == ' ' || name[1] == '\t') name[1] = '\0';
    Defmac = Lookmacro(name.data(), 1);
}

// Sends ".^# line file" so that pass 2 knows where the input continues.
void Sendposition() {
    std::snprintf(Workbuf.data(), Workbuf.size(), ".^# %d %s", Lineno,
                  Curfile ? Curfile.get() : "");
    Pass2(Workbuf.data());
}

// Appends a body line; a pair of backslashes is stored as one.
void Storeline(const char* line) {
    if (!std::strchr(line, '\\')) {
        Addmline(Defmac, line);
        return;
    }
    std::size_t out = 0;
    for (const char* p = line; *p != '\0' && out < Workbuf.size() - 1; ++p) {
        Workbuf[out++] = *p;
        if (*p == '\\' && p[1] == '\\') ++p;
    }
    Workbuf[out] = '\0';
    Addmline(Defmac, Workbuf.data());
}

// A request line whose name, the two characters after the control character, is a macro.
bool Callsmacro(const char* line) {
    if (!Iscontrol(line[0]) || line[1] == '\0') return false;
    return Lookmacro(line + 1, 0) >= 0;
}

} // namespace

void Pass1(const char* line) {
    if (!line) {
        Mdocend();
        Pass2(nullptr);
        return;
    }
    if (Isrequest(line, '^', '#')) {
        Setposition(line);
        return;
    }
    if (Isrequest(line, 's', 'o')) {
        Include(line);
        return;
    }
    if (Isrequest(line, 'd', 'e')) {
        Define(line);
        return;
    }
    if (Defmac != -1) {
        if (Isterminator(line)) {
            Defmac = -1;
            Sendposition();
        } else {
            Storeline(line);
        }
        return;
    }
    if (Mdocroute(line)) return; // the lines of the mdoc stage (mdoc/route.cpp)
    if (Callsmacro(line) || Matchpat(Pcond, line)) {
        Expand(line);
        return;
    }
    Pass2(line);
}

} // namespace norva
