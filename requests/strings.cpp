// The string and alias requests of the extended language: als, as, length, chop, substring,
// af.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/report.h"
#include "driver/state.h"
#include "input/interpolate.h"
#include "input/macros.h"
#include "input/registers.h"
#include "input/strings.h"
#include "names/read.h"
#include "requests/requests.h"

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

int16_t Doals(const char* line, int16_t) {
    const char* p = Aftername(line);
    const std::string alias(Readword(p));
    const std::string target(Readword(p));
    if (alias.empty() || target.empty() || alias == target) return 0;
    if (Lookmacro(target.c_str(), 0) >= 0) {
        const int row = Lookmacro(alias.c_str(), 1);
        const Macrow source = Mactab[Lookmacro(target.c_str(), 0)];
        std::vector<std::string> body;
        for (int i = 0; i < source.count; ++i)
            body.emplace_back(Mlines[source.first + i] ? Mlines[source.first + i].get() : "");
        for (const std::string& text : body) Addmline(row, text.c_str());
        return 0;
    }
    if (Isstring(target)) {
        const std::string value = Lookstr(target.c_str(), nullptr, 0);
        Lookstr(alias.c_str(), value.c_str(), 1);
    }
    return 0;
}

int16_t Doas(const char* line, int16_t) {
    const char* p = Aftername(line);
    const std::string name(Readword(p));
    if (name.empty()) return 0;
    std::string value = Lookstr(name.c_str(), nullptr, 0);
    value += Unescaped(Stringvalue(p));
    Setstr(name.c_str(), value);
    return 0;
}

int16_t Dolength(const char* line, int16_t) {
    const char* p = Aftername(line);
    const std::string name(Readword(p));
    if (name.empty()) return 0;
    const std::string value = Unescaped(Interpolate(Stringvalue(p)));
    Looknum(name.c_str(), static_cast<int>(value.size()), 1);
    return 0;
}

int16_t Dochop(const char* line, int16_t) {
    const char* p = Aftername(line);
    const std::string name(Readword(p));
    if (!Isstring(name)) return 0;
    std::string value = Lookstr(name.c_str(), nullptr, 0);
    if (!value.empty()) value.pop_back();
    Setstr(name.c_str(), value);
    return 0;
}

int16_t Dosubstring(const char* line, int16_t) {
    const char* p = Aftername(line);
    const std::string name(Readword(p));
    if (!Isstring(name)) return 0;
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
    return 0;
}

int16_t Doaf(const char* line, int16_t) {
    const char* p = Aftername(line);
    const std::string name(Readword(p));
    const std::string format(Readword(p));
    if (name.empty() || format.empty()) return 0;
    int row = Looknum(name.c_str(), 0, 0);
    if (row < 0) row = Looknum(name.c_str(), 0, 1);
    Regtab[row].format = Newstr(format.c_str());
    return 0;
}

} // namespace norva
