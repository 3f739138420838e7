#include "input/pass1.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/chars.h"
#include "base/patterns.h"
#include "base/report.h"
#include "base/state.h"
#include "input/blocks.h"
#include "input/expand.h"
#include "input/route.h"
#include "mdoc/route.h"
#include "stores/macros.h"
#include "stores/read.h"
#include "stores/strings.h"
#include "table/host.h"
#include "text/pass2.h"

namespace norva {

namespace {

// Holds position lines and body lines with their backslash pairs reduced.
std::array<char, Workbufsize> Workbuf;

// A request line whose two characters after the control character are first and second.
bool Isrequest(const char* line, char first, char second) {
    return isControl(line[0]) && line[1] == first && line[2] == second;
}

// A lone control character, or ".." / "''".
bool Isterminator(const char* line) {
    if (!isControl(line[0])) return false;
    if (line[1] == '\0') return true;
    return line[1] == line[0] && line[2] == '\0';
}

// Takes the file name of a ".^#" line as the current file name.
void Setposition(const char* line) {
    Freestr(Curfile);
    if (Field(3, line, 1)) Curfile = std::move(Fieldstr);
    Pass2(line);
}

// Suspends the current file and makes the file at path the input; name is what messages call
// it. False when it can't be opened.
bool Includefile(const char* path, Strptr name) {
    Fileptr file(std::fopen(path, "r"));
    if (!file) {
        Report(Warning, Positioned, " can't open", nullptr);
        return false;
    }
    if (Sodepth >= Maxsodepth) {
        file.reset();
        Report(Warning, Positioned, " nesting too deep", nullptr);
        return false;
    }
    Sofile[Sodepth] = std::move(Ifile);
    Soname[Sodepth] = std::move(Curfile);
    Soline[Sodepth] = Lineno;
    Ifile = std::move(file);
    Curfile = std::move(name);
    Lineno = 0;
    ++Sodepth;
    return true;
}

// Suspends the current file and makes the named one the input.
void Include(const char* line) {
    const char* name = Field(2, line, 1);
    if (!name) {
        Report(Warning, Positioned, " no file specified", nullptr);
        return;
    }
    Strptr copy = std::move(Fieldstr);
    const std::string path(copy.get());
    Includefile(path.c_str(), std::move(copy));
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

// Appends a body line; a pair of backslashes is stored as one. The specified language keeps
// what fits its work buffer.
void Storeline(const char* line) {
    if (!std::strchr(line, '\\')) {
        Addmline(Defmac, line);
        return;
    }
    static std::string reduced;
    reduced.clear();
    const std::size_t room = static_cast<std::size_t>(Limit(Workbufsize) - 1);
    for (const char* p = line; *p != '\0' && reduced.size() < room; ++p) {
        reduced += *p;
        if (*p == '\\' && p[1] == '\\') ++p;
    }
    Addmline(Defmac, reduced.c_str());
}

// A request line whose name, the two characters after the control character, is a macro.
bool Callsmacro(const char* line) {
    if (!isControl(line[0]) || line[1] == '\0') return false;
    return Lookmacro(line + 1, 0) >= 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Definitions in the extended language: .de, .am, .ig and their forms, any name, any end.

namespace {

std::string Endmarker; // the name that ends the definition: "." for ".."
bool Ignoring = false; // .ig: the lines are dropped

// Starts collecting the body of the macro named name (appending to it with append) up to the
// line whose request name is end.
void Begindefinition(const std::string& name, std::string_view end, bool append) {
    if (name.empty()) {
        Report(Warning, Positioned, " illegal macro definition", nullptr);
        return;
    }
    int row = Lookmacro(name.c_str(), 0);
    if (append && row >= 0)
        Reopenmacro(row);
    else
        row = Lookmacro(name.c_str(), 1);
    Defmac = row;
    Endmarker = end.empty() ? "." : std::string(end);
}

bool Readable(const std::string& path) {
    Fileptr file(std::fopen(path.c_str(), "r"));
    return file != nullptr;
}

bool Isendline(const char* line) {
    if (!isControl(line[0])) return false;
    const char* p = Skipblanks(line + 1);
    return Readword(p) == Endmarker;
}

} // namespace

bool Defining() {
    return Defmac != -1 || Ignoring;
}

void Endunclosed() {
    const char* what = nullptr;
    if (Defmac != -1)
        what = " macro definition not ended at the end of the input";
    else if (Skipping() || Collecting())
        what = " block not closed at the end of the input";
    if (what == nullptr) return;
    Report(Warning, Plain, what, nullptr);
    Defmac = -1;
    Resetblocks();
}

void Defineline(const char* line) {
    if (!Isendline(line)) {
        if (!Ignoring) Storeline(line);
        return;
    }
    Ignoring = false;
    Defmac = -1;
}

bool Definerequest(std::string_view request, const char* rest) {
    const bool define = request == "de" || request == "de1" || request == "dei";
    const bool append = request == "am" || request == "am1" || request == "ami";
    if (request == "ig") {
        std::string_view end = Readword(rest);
        Ignoring = true;
        Endmarker = end.empty() ? "." : std::string(end);
        return true;
    }
    if (!define && !append) return false;
    std::string name(Readword(rest));
    const std::string_view end = Readword(rest);
    if (request.back() == 'i') name = Lookstr(name.c_str(), nullptr, 0); // the name is a string's
    Begindefinition(name, end, append);
    return true;
}

bool Inputrequest(std::string_view request, const char* rest) {
    if (request != "so" && request != "mso" && request != "nx") return false;
    const std::string name(Readword(rest));
    if (request == "nx") {
        Nextfile(name);
        return true;
    }
    if (name.empty()) {
        Report(Warning, Positioned, " no file specified", nullptr);
        return true;
    }
    if (request == "mso") {
        // A macro file of the library; the files of other formatters are not there, and a page
        // that asks for one is read without it, silently.
        const std::string path = Libraryfile(name);
        if (!path.empty() && Readable(path)) Includefile(path.c_str(), Newstr(name.c_str()));
        return true;
    }
    Includefile(name.c_str(), Newstr(name.c_str()));
    return true;
}

void Nextfile(const std::string& name) {
    Skiprest = true;
    if (name.empty()) return;
    Fileptr file(std::fopen(name.c_str(), "r"));
    if (!file) {
        Report(Warning, Positioned, " can't open", nullptr);
        return;
    }
    Ifile = std::move(file);
    Curfile = Newstr(name.c_str());
    Lineno = 0;
    Skiprest = false;
}

void resetDefinitions() {
    Endmarker.clear();
    Ignoring = false;
}

// ---------------------------------------------------------------------------------------------

void Pass1(const char* line) {
    if (!line) {
        if (Extended) Endunclosed();
        if (Extended && !Endmacro.empty()) {
            const std::string call = "." + Endmacro;
            Endmacro.clear();
            Newinputline();
            Route(call.c_str());
        }
        if (Extended) {
            Endtables();
            Mdocend();
        }
        Pass2(nullptr);
        return;
    }
    if (Extended) {
        if (Isrequest(line, '^', '#')) {
            Setposition(line);
            return;
        }
        Newinputline();
        Route(line);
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
    if (Callsmacro(line) || Isconditionline(line)) {
        Expand(line);
        return;
    }
    Pass2(line);
}

} // namespace norva
