// The string and alias requests of the extended language: als, as, length, chop, substring,
// af.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/report.h"
#include "base/state.h"
#include "requests/requests.h"
#include "stores/interpolate.h"
#include "stores/macros.h"
#include "stores/read.h"
#include "stores/registers.h"
#include "stores/strings.h"
#include "text/characters.h"

namespace norva {

namespace {

// The arguments after the request name.
const char* Aftername(const char* line) {
    const char* p = line + 1;
    Readword(p);
    return p;
}

// The rest of a line as a string value: the blanks before it skipped, a leading double quote
// dropped (so that the value may begin with blanks).
std::string Stringvalue(const char* p) {
    p = Skipblanks(p);
    if (*p == '"') ++p;
    return p;
}

// \\ stands for \ in a value given on a request line.
std::string Unescaped(const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        out += value[i];
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == '\\') ++i;
    }
    return out;
}

bool Isstring(const std::string& name) {
    Lookstr(name.c_str(), nullptr, 0);
    return Strix >= 0;
}

// A number argument: optional sign and digits.
long Number(std::string_view word) {
    return std::strtol(std::string(word).c_str(), nullptr, 10);
}

} // namespace

void Doals(const char* line, Break) {
    const char* p = Aftername(line);
    const std::string alias = Argumentname(Readword(p));
    const std::string target = Argumentname(Readword(p));
    if (alias.empty() || target.empty() || alias == target) return;
    if (Lookmacro(target.c_str(), 0) >= 0) {
        const int row = Lookmacro(alias.c_str(), 1);
        const Macrow source = Mactab[Lookmacro(target.c_str(), 0)];
        std::vector<std::string> body;
        for (int i = 0; i < source.count; ++i)
            body.emplace_back(Mlines[source.first + i] ? Mlines[source.first + i].get() : "");
        for (const std::string& text : body) Addmline(row, text.c_str());
        return;
    }
    if (Isstring(target)) {
        const std::string value = Lookstr(target.c_str(), nullptr, 0);
        Lookstr(alias.c_str(), value.c_str(), 1);
    }
}

void Doas(const char* line, Break) {
    const char* p = Aftername(line);
    const std::string name = Argumentname(Readword(p));
    if (name.empty()) return;
    std::string value = Lookstr(name.c_str(), nullptr, 0);
    value += Unescaped(Interpolate(Stringvalue(p)));
    Setstr(name.c_str(), value);
}

void Dolength(const char* line, Break) {
    const char* p = Aftername(line);
    const std::string name = Argumentname(Readword(p));
    if (name.empty()) return;
    const std::string value = Unescaped(Interpolate(Stringvalue(p)));
    Looknum(name.c_str(), static_cast<int>(value.size()), 1);
}

void Dochop(const char* line, Break) {
    const char* p = Aftername(line);
    const std::string name = Argumentname(Readword(p));
    if (!Isstring(name)) return;
    std::string value = Lookstr(name.c_str(), nullptr, 0);
    if (!value.empty()) value.pop_back();
    Setstr(name.c_str(), value);
}

void Dosubstring(const char* line, Break) {
    const char* p = Aftername(line);
    const std::string name = Argumentname(Readword(p));
    if (!Isstring(name)) return;
    std::string value = Lookstr(name.c_str(), nullptr, 0);
    const long size = static_cast<long>(value.size());
    const std::string_view first = Readword(p);
    const std::string_view last = Readword(p);
    long from = Number(first);
    long to = last.empty() ? size - 1 : Number(last);
    if (from < 0) from += size;
    if (to < 0) to += size;
    if (from > to) std::swap(from, to);
    from = std::max(0L, from);
    to = std::min(size - 1, to);
    value = from <= to ? value.substr(static_cast<std::size_t>(from),
                                      static_cast<std::size_t>(to - from + 1))
                       : "";
    Setstr(name.c_str(), value);
}

void Doaf(const char* line, Break) {
    const char* p = Aftername(line);
    const std::string name = Argumentname(Readword(p));
    const std::string format(Readword(p));
    if (name.empty() || format.empty()) return;
    int row = Looknum(name.c_str(), 0, 0);
    if (row < 0) row = Looknum(name.c_str(), 0, 1);
    Regtab[row].format = Newstr(format.c_str());
}

} // namespace norva

namespace norva {

namespace {

// The character a .char names: \[name], \(xy, \C'name' or a single character.
std::string Charname(const char*& p) {
    p = Skipblanks(p);
    std::string name;
    if (p[0] == '\\' && (p[1] == '[' || p[1] == '(')) {
        p = Readescname(p, name);
    } else if (p[0] == '\\' && p[1] == 'C' && p[2] != '\0') {
        const char delim = p[2];
        const char* end = std::strchr(p + 3, delim);
        if (end == nullptr) end = p + std::strlen(p);
        name.assign(p + 3, static_cast<std::size_t>(end - p - 3));
        p = *end != '\0' ? end + 1 : end;
    } else if (*p != '\0') {
        name.assign(1, *p++);
    }
    return name;
}

} // namespace

void Dochar(const char* line, Break) {
    const char* p = line + 1;
    Readword(p);
    const std::string name = Charname(p);
    if (name.empty()) return;
    Defineuserchar(name, Stringvalue(p));
}

void Dorchar(const char* line, Break) {
    const char* p = line + 1;
    Readword(p);
    for (std::string name = Charname(p); !name.empty(); name = Charname(p)) Removeuserchar(name);
}

} // namespace norva
