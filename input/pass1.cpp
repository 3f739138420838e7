#include "input/pass1.h"

#include <array>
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
#include "input/reader.h"
#include "input/route.h"
#include "mdoc/route.h"
#include "output/divert.h"
#include "stores/macros.h"
#include "stores/read.h"
#include "stores/strings.h"
#include "table/host.h"
#include "text/pass2.h"

namespace norva {

namespace {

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
void Setposition(Formatter& f, const char* line) {
    Freestr(f.input.Curfile);
    if (Field(f, 3, line, 1)) f.input.Curfile = std::move(f.stores.Fieldstr);
    Pass2(f, line);
}

// Suspends the current file and makes the file at path the input; name is what messages call
// it. False when it can't be opened.
bool Includefile(Formatter& f, const char* path, Strptr name) {
    Fileptr file(std::fopen(path, "r"));
    Noteinput(f, path, file.get());
    if (!file) {
        Report(f, Warning, Positioned, " can't open", nullptr);
        return false;
    }
    if (f.input.Sodepth >= Maxsodepth) {
        file.reset();
        Report(f, Warning, Positioned, " nesting too deep", nullptr);
        return false;
    }
    f.input.Sofile[f.input.Sodepth] = std::move(f.input.Ifile);
    f.input.Soname[f.input.Sodepth] = std::move(f.input.Curfile);
    f.input.Soline[f.input.Sodepth] = f.input.Lineno;
    f.input.Ifile = std::move(file);
    f.input.Curfile = std::move(name);
    f.input.Lineno = 0;
    ++f.input.Sodepth;
    return true;
}

// Suspends the current file and makes the named one the input.
void Include(Formatter& f, const char* line) {
    const char* name = Field(f, 2, line, 1);
    if (!name) {
        Report(f, Warning, Positioned, " no file specified", nullptr);
        return;
    }
    Strptr copy = std::move(f.stores.Fieldstr);
    const std::string path(copy.get());
    Includefile(f, path.c_str(), std::move(copy));
}

// ".de xx": opens the definition of xx; anything after the name is ignored.
void Define(Formatter& f, const char* line) {
    if (line[3] != ' ' || line[4] == '\0') {
        Report(f, Warning, Positioned, " illegal macro definition", nullptr);
        return;
    }
    Name name{line[4], line[5], '\0'};
    if (name[1] == ' ' || name[1] == '\t') name[1] = '\0';
    f.stores.Defmac = Lookmacro(f, name.data(), 1);
}

// Sends ".^# line file" so that pass 2 knows where the input continues.
void Sendposition(Formatter& f) {
    std::snprintf(f.input.work_buffer.data(), f.input.work_buffer.size(), ".^# %d %s",
                  f.input.Lineno, f.input.Curfile ? f.input.Curfile.get() : "");
    Pass2(f, f.input.work_buffer.data());
}

// Appends a body line; a pair of backslashes is stored as one. The specified language keeps
// what fits its work buffer.
void Storeline(Formatter& f, const char* line) {
    // The pair is of the escape character of .ec; after .eo there is none.
    const char escape = f.input.Escapechar;
    if (escape == '\0' || !std::strchr(line, escape)) {
        Addmline(f, f.stores.Defmac, line);
        return;
    }
    std::string& reduced = f.input.reduced_line;
    reduced.clear();
    const std::size_t room = static_cast<std::size_t>(Limit(f, Workbufsize) - 1);
    // In the extended language copy mode reads \t as a tab.
    const bool tabs = f.language.rules.tab_escapes;
    for (const char* p = line; *p != '\0' && reduced.size() < room; ++p) {
        if (tabs && *p == escape && p[1] == 't') {
            reduced += '\t';
            ++p;
            continue;
        }
        reduced += *p;
        if (*p == escape && p[1] == escape) ++p;
    }
    Addmline(f, f.stores.Defmac, reduced.c_str());
}

// A request line whose name, the two characters after the control character, is a macro.
bool Callsmacro(Formatter& f, const char* line) {
    if (!isControl(line[0]) || line[1] == '\0') return false;
    return Lookmacro(f, line + 1, 0) >= 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Definitions in the extended language: .de, .am, .ig and their forms, any name, any end.

namespace {

// Starts collecting the body of the macro named name (appending to it with append) up to the
// line whose request name is end.
void Begindefinition(Formatter& f, const std::string& name, std::string_view end, bool append) {
    if (name.empty()) return; // as groff, silently
    int row = Lookmacro(f, name.c_str(), 0);
    if (append && row >= 0)
        Reopenmacro(f, row);
    else
        row = Lookmacro(f, name.c_str(), 1);
    f.stores.Defmac = row;
    f.input.end_marker = end.empty() ? "." : std::string(end);
}

bool Readable(Formatter& f, const std::string& path) {
    Fileptr file(std::fopen(path.c_str(), "r"));
    Noteinput(f, path.c_str(), file.get());
    return file != nullptr;
}

bool Isendline(Formatter& f, const char* line) {
    if (!isControl(line[0])) return false;
    const char* p = Skipblanks(line + 1);
    return Readword(p) == f.input.end_marker;
}

} // namespace

bool Defining(Formatter& f) {
    return f.stores.Defmac != -1 || f.input.ignoring;
}

void Endunclosed(Formatter& f) {
    const char* what = nullptr;
    if (f.stores.Defmac != -1)
        what = " macro definition not ended at the end of the input";
    else if (Skipping(f) || Collecting(f))
        what = " block not closed at the end of the input";
    if (f.input.ignoring)
        reportWarningAt(f, WarningKind::block, f.input.ignore_file, f.input.ignore_line,
                        ".ig not ended at the end of the input by its line ",
                        "." + f.input.end_marker);
    if (what == nullptr) return;
    Report(f, Warning, Plain, what, nullptr);
    f.stores.Defmac = -1;
    f.input.ignoring = false;
    Resetblocks(f);
}

void Defineline(Formatter& f, const char* line) {
    if (!Isendline(f, line)) {
        if (!f.input.ignoring) Storeline(f, line);
        return;
    }
    f.input.ignoring = false;
    f.stores.Defmac = -1;
}

bool Definerequest(Formatter& f, std::string_view request, const char* rest) {
    const bool define =
        request == "de" || request == "de1" || request == "dei" || request == "dei1";
    const bool append =
        request == "am" || request == "am1" || request == "ami" || request == "ami1";
    if (request == "ig") {
        std::string_view end = Readword(rest);
        f.input.ignoring = true;
        f.input.end_marker = end.empty() ? "." : std::string(end);
        if (warnsOf(f, WarningKind::block)) {
            f.input.ignore_file = f.input.Curfile ? f.input.Curfile.get() : "";
            f.input.ignore_line = f.input.Lineno;
        }
        return true;
    }
    if (!define && !append) return false;
    std::string name(Readword(rest));
    const std::string_view end = Readword(rest);
    if (request.back() == 'i' || request.ends_with("i1"))
        name = Lookstr(f, name.c_str(), nullptr, 0); // the name is a string's
    Begindefinition(f, name, end, append);
    return true;
}

bool Inputrequest(Formatter& f, std::string_view request, const char* rest) {
    if (request != "so" && request != "mso" && request != "nx") return false;
    const std::string name(Readword(rest));
    if (request == "nx") {
        Nextfile(f, name);
        return true;
    }
    if (name.empty()) return true; // as groff, silently
    if (request == "mso") {
        // A macro file of the library; the files of other formatters are not there, and a page
        // that asks for one is read without it, silently.
        const std::string path = Libraryfile(f, name);
        if (!path.empty() && Readable(f, path))
            Includefile(f, path.c_str(), Newstr(f, name.c_str()));
        return true;
    }
    Includefile(f, name.c_str(), Newstr(f, name.c_str()));
    return true;
}

void Nextfile(Formatter& f, const std::string& name) {
    f.input.Skiprest = true;
    if (name.empty()) return;
    // A file that goes on to itself would never end.
    if (++f.input.next_files > Maxnextfiles) {
        char text[64];
        std::snprintf(text, sizeof text, " more than %d files with .nx", Maxnextfiles);
        Report(f, Warning, Positioned, text, nullptr);
        return;
    }
    Fileptr file(std::fopen(name.c_str(), "r"));
    Noteinput(f, name.c_str(), file.get());
    if (!file) {
        Report(f, Warning, Positioned, " can't open", nullptr);
        return;
    }
    f.input.Ifile = std::move(file);
    Forgetstream(f);
    f.input.Curfile = Newstr(f, name.c_str());
    f.input.Lineno = 0;
    f.input.Skiprest = false;
}

namespace {

// A line of a file read with another escape character (.ec), which a definition keeps as it is
// to read so when its body runs, or after a line that ended in the comment \#, which took its
// newline with it.
void Unusualline(Formatter& f, const char* line) {
    std::string escaped;
    if (f.input.Escapechar != '\\' && !Defining(f)) line = Withescape(f, line, escaped);
    if (f.input.comment_join.empty()) {
        Route(f, line);
        return;
    }
    std::string joined = std::move(f.input.comment_join);
    f.input.comment_join.clear();
    joined += line;
    Route(f, joined.c_str());
}

} // namespace

// ---------------------------------------------------------------------------------------------

namespace {

// The end of the input in the extended language: blocks left open, the macro of .em, tables
// and an mdoc document still open.
void Extendedend(Formatter& f) {
    // A last line that ended in \# has no line to go on with.
    if (!f.input.comment_join.empty()) {
        const std::string last = std::move(f.input.comment_join);
        f.input.comment_join.clear();
        Route(f, last.c_str());
    }
    Endunclosed(f);
    if (!f.run.Endmacro.empty()) {
        const std::string call = "." + f.run.Endmacro;
        f.run.Endmacro.clear();
        Newinputline(f);
        Route(f, call.c_str());
    }
    Endtables(f);
    Mdocend(f);
    for (std::string held; Mdocpending(f, held);) Route(f, held.c_str());
    warnOpenDiversions(f);
    Pass2(f, nullptr);
}

void Specifiedend(Formatter& f) {
    Pass2(f, nullptr);
}

// Every line of the extended language goes to the router.
void Extendedline(Formatter& f, const char* line) {
    if (Isrequest(line, '^', '#')) {
        Setposition(f, line);
        return;
    }
    Newinputline(f);
    if (f.input.Escapechar != '\\' || !f.input.comment_join.empty()) {
        Unusualline(f, line);
        return;
    }
    Route(f, line);
}

void Specifiedline(Formatter& f, const char* line) {
    if (Isrequest(line, '^', '#')) {
        Setposition(f, line);
        return;
    }
    if (Isrequest(line, 's', 'o')) {
        Include(f, line);
        return;
    }
    if (Isrequest(line, 'd', 'e')) {
        Define(f, line);
        return;
    }
    if (f.stores.Defmac != -1) {
        if (Isterminator(line)) {
            f.stores.Defmac = -1;
            Sendposition(f);
        } else {
            Storeline(f, line);
        }
        return;
    }
    if (Callsmacro(f, line) || Isconditionline(line)) {
        Expand(f, line);
        return;
    }
    Pass2(f, line);
}

// What each language does with a line, and at the end of the input (a null line).
struct Lineway {
    void (*line)(Formatter&, const char*);
    void (*end)(Formatter&);
};
constexpr std::array<Lineway, 2> Lineways{
    {{Specifiedline, Specifiedend}, {Extendedline, Extendedend}}};

} // namespace

void Pass1(Formatter& f, const char* line) {
    const Lineway& way = Lineways[dialectIndex(f.language.rules.dialect)];
    if (line == nullptr)
        way.end(f);
    else
        way.line(f, line);
}

} // namespace norva
