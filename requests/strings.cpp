// The string and alias requests of the extended language: als, as, length, chop, substring,
// af.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/chars.h"
#include "base/report.h"
#include "base/state.h"
#include "requests/dispatch.h"
#include "requests/requests.h"
#include "stores/builtin.h"
#include "stores/interpolate.h"
#include "stores/lex.h"
#include "stores/macros.h"
#include "stores/read.h"
#include "stores/registers.h"
#include "stores/strings.h"
#include "text/characters.h"
#include "text/numbers.h"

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

// \\ stands for \ in a value given on a request line, and \t for a tab (copy mode).
std::string Unescaped(const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 't') {
            out += '\t';
            ++i;
            continue;
        }
        out += value[i];
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == '\\') ++i;
    }
    return out;
}

// Lookstr leaves the row it found in f.stores.Strix, negative when there is none. Its last
// argument of 0 only asks, so testing a name does not define it.
bool Isstring(Formatter& f, const std::string& name) {
    Lookstr(f, name.c_str(), nullptr, 0);
    return f.stores.Strix >= 0;
}

} // namespace

// .als new old: new stands for the macro, string, diversion or request old, which both names
// then share (what either appends or redefines, both have), as in groff; .aln for registers.
void Doals(Formatter& f, const char* line, Break) {
    const char* p = Aftername(line);
    const std::string alias = Argumentname(f, Readword(p));
    const std::string given = Argumentname(f, Readword(p));
    const std::string target(Findalias(f, given));
    if (alias.empty() || target.empty() || alias == target) return;
    if (Lookmacro(f, target.c_str(), 0) < 0 && !Isstring(f, target) && !Hasrequest(f, given))
        return;
    Removeobject(f, alias);
    for (auto& [name, to] : f.stores.object_aliases)
        if (to == alias) to = target;
    Addalias(f, alias, target, Lookmacro(f, target.c_str(), 0) < 0 && Isstring(f, target));
}

void Doaln(Formatter& f, const char* line, Break) {
    const char* p = Aftername(line);
    const std::string alias = Argumentname(f, Readword(p));
    const std::string target(Aliasedregister(f, Argumentname(f, Readword(p))));
    if (alias.empty() || target.empty() || alias == target) return;
    int value = 0;
    if (!Registervalue(f, target, '\0', value)) return;
    f.stores.register_aliases.erase(alias);
    if (const int row = Findnum(f, alias); row >= 0) Delnum(f, row);
    for (auto& [name, to] : f.stores.register_aliases)
        if (to == alias) to = target;
    f.stores.register_aliases[alias] = target;
}

// .rnn old new: the register old is called new.
void Dornn(Formatter& f, const char* line, Break) {
    const char* p = Aftername(line);
    const std::string from(Aliasedregister(f, Argumentname(f, Readword(p))));
    const std::string to = Argumentname(f, Readword(p));
    if (from.empty() || to.empty() || from == to) return;
    const int row = Findnum(f, from);
    if (row < 0) return;
    Regrow moved{Key(to), f.stores.Regtab[row].value, f.stores.Regtab[row].increment,
                 std::move(f.stores.Regtab[row].format)};
    Delnum(f, row);
    f.stores.register_aliases.erase(to);
    const int made = Looknum(f, to.c_str(), moved.value, 1);
    f.stores.Regtab[made].increment = moved.increment;
    f.stores.Regtab[made].format = std::move(moved.format);
    for (auto& [name, target] : f.stores.register_aliases)
        if (target == from) target = to;
}

void Doas(Formatter& f, const char* line, Break) {
    const char* p = Aftername(line);
    const std::string name = Argumentname(f, Readword(p));
    if (name.empty()) return;
    appendString(f, name.c_str(), Unescaped(Interpolate(f, Stringvalue(p))));
}

void Dolength(Formatter& f, const char* line, Break) {
    const char* p = Aftername(line);
    const std::string name = Argumentname(f, Readword(p));
    if (name.empty()) return;
    const std::string value = Unescaped(Interpolate(f, Stringvalue(p)));
    // Counts bytes after interpolation, so a \(em left in the value counts as four. A missing
    // value stores 0.
    Looknum(f, name.c_str(), static_cast<int>(value.size()), 1);
}

void Dochop(Formatter& f, const char* line, Break) {
    const char* p = Aftername(line);
    const std::string name = Argumentname(f, Readword(p));
    if (!Isstring(f, name)) {
        if (!name.empty() && Lookmacro(f, name.c_str(), 0) < 0)
            Report(f, Warning, Positioned, " cannot chop empty macro ", name.c_str());
        return;
    }
    std::string value = Lookstr(f, name.c_str(), nullptr, 0);
    if (!value.empty()) value.pop_back();
    Setstr(f, name.c_str(), value);
}

void Dosubstring(Formatter& f, const char* line, Break) {
    const char* p = Aftername(line);
    const std::string name = Argumentname(f, Readword(p));
    if (!Isstring(f, name)) return;
    std::string value = Lookstr(f, name.c_str(), nullptr, 0);
    const long size = static_cast<long>(value.size());
    const std::string_view first = Readword(p);
    const std::string_view last = Readword(p);
    long from = Numberword(f, first, 0);
    long to = Numberword(f, last, static_cast<int>(size - 1));
    if (from < 0) from += size;
    if (to < 0) to += size;
    if (from > to) std::swap(from, to);
    from = std::max(0L, from);
    to = std::min(size - 1, to);
    value = from <= to ? value.substr(static_cast<std::size_t>(from),
                                      static_cast<std::size_t>(to - from + 1))
                       : "";
    Setstr(f, name.c_str(), value);
}

// .stringup name and .stringdown name: the string in capitals or small letters (groff 1.23);
// escapes in it are kept as they are.
void Dostringcase(Formatter& f, const char* line, Break) {
    const char* p = Aftername(line);
    const bool up = std::string_view(line + 1).starts_with("stringup");
    const std::string name = Argumentname(f, Readword(p));
    if (!Isstring(f, name)) return;
    std::string value = Lookstr(f, name.c_str(), nullptr, 0);
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\') { // an escape stays as it is
            const char* start = value.c_str() + i;
            i += static_cast<std::size_t>(Skipescape(start) - start) - 1;
            continue;
        }
        if (up && value[i] >= 'a' && value[i] <= 'z') value[i] = static_cast<char>(value[i] - 32);
        if (!up && value[i] >= 'A' && value[i] <= 'Z') value[i] = static_cast<char>(value[i] + 32);
    }
    Setstr(f, name.c_str(), value);
}

void Doaf(Formatter& f, const char* line, Break) {
    const char* p = Aftername(line);
    const std::string name = Argumentname(f, Readword(p));
    const std::string format(Readword(p));
    if (name.empty() || format.empty()) return;
    // Digits (their count is the width), or one of i, I, a, A; as in groff, what follows them
    // is passed over (III is I, 0x1 is 0).
    std::string kind;
    if (isDigit(format[0]))
        kind = format.substr(0, format.find_first_not_of("0123456789"));
    else if (std::string_view("iIaA").find(format[0]) != std::string_view::npos)
        kind.assign(1, format[0]);
    if (kind.empty()) {
        Report(f, Warning, Positioned, " bad number register format ", format.c_str());
        return;
    }
    int row = Looknum(f, name.c_str(), 0, 0);
    if (row < 0) row = Looknum(f, name.c_str(), 0, 1);
    f.stores.Regtab[row].format = Newstr(f, kind.c_str());
}

} // namespace norva

namespace norva {

namespace {

// The character a .char names: \[name], \(xy, \C'name' or a single character.
std::string Charname(Formatter& f, const char*& p) {
    p = Skipblanks(p);
    std::string name;
    if (p[0] == '\\' && (p[1] == '[' || p[1] == '(')) {
        p = Readescname(f, p, name);
    } else if (p[0] == '\\' && p[1] != '\0' && p[1] != 'C') {
        name.assign(p, 2); // an escape that is a character of its own: \-, \e, \'
        p += 2;
    } else if (p[0] == '\\' && p[1] == 'C' && p[2] != '\0') {
        const char delim = p[2];
        const char* end = std::strchr(p + 3, delim);
        if (end == nullptr) end = p + std::strlen(p);
        name.assign(p + 3, static_cast<std::size_t>(end - p - 3));
        p = *end != '\0' ? end + 1 : end;
    } else if (*p != '\0') {
        // One character: a byte, or the bytes of a UTF-8 character.
        std::size_t n = 1;
        while (n < 4 && (static_cast<unsigned char>(p[n]) & 0xC0) == 0x80 &&
               static_cast<unsigned char>(p[0]) >= 0xC0)
            ++n;
        name.assign(p, n);
        p += n;
    }
    return name;
}

// The character and its text after the request name, the font name first when font is set.
void Define(Formatter& f, const char* line, bool font, bool fallback) {
    const char* p = line + 1;
    Readword(p);
    if (font) Readword(p);
    const std::string name = Charname(f, p);
    if (name.empty()) return;
    // A fallback is for a character that can't be shown otherwise.
    if (fallback && Hasglyph(f, name)) return;
    Defineuserchar(f, name, Stringvalue(p));
}

} // namespace

void Dochar(Formatter& f, const char* line, Break) {
    Define(f, line, false, false);
}

void Dofchar(Formatter& f, const char* line, Break) {
    Define(f, line, false, true);
}

void Dofschar(Formatter& f, const char* line, Break) {
    Define(f, line, true, true);
}

void Dorchar(Formatter& f, const char* line, Break) {
    const char* p = line + 1;
    Readword(p);
    // Charname moves p past each name it reads; at the end of the line it returns an empty name,
    // which ends the loop.
    for (std::string name = Charname(f, p); !name.empty(); name = Charname(f, p))
        Removeuserchar(f, name);
}

} // namespace norva
