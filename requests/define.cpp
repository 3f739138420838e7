#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/report.h"
#include "driver/state.h"
#include "input/macros.h"
#include "input/registers.h"
#include "input/strings.h"
#include "output/pass3.h"
#include "requests/requests.h"

namespace norva {

namespace {

constexpr int Dsbufsize = Workbufsize; // decoded ds value: a request line never grows
constexpr int Trapbufsize = 256;       // the pending trap list and its NUL

// The text from position 3 on: the arguments behind the control character and the name.
const char* Arguments(const char* line) {
    for (int i = 0; i < 3; ++i, ++line) {
        if (*line == '\0') return line;
    }
    return line;
}

// The name at position 3; false (with the warning) when there is none.
bool Argname(const char* line, Name& name) {
    if (Getname(Arguments(line), name) != 0) return true;
    Report(Warning, Positioned, " no name", nullptr);
    return false;
}

// \\ becomes \ and \b a backspace; every other escape is kept for interpolation at use.
void Decode(const char* value, std::array<char, Dsbufsize>& out) {
    std::size_t n = 0;
    const std::size_t room = out.size() - 1;
    for (const char* p = value; *p != '\0' && n < room; ++p) {
        if (p[0] == '\\' && p[1] == '\\') {
            out[n++] = '\\';
            ++p;
        } else if (p[0] == '\\' && p[1] == 'b') {
            out[n++] = '\b';
            ++p;
        } else {
            out[n++] = *p;
        }
    }
    out[n] = '\0';
}

bool Ispartname(const Name& name) {
    return (name[0] == 'L' || name[0] == 'C' || name[0] == 'R') &&
           (name[1] == 'F' || name[1] == 'H');
}

// A value that begins with an interpolation stands for the interpolated string; a chain of
// them longer than the string table can hold comes back to itself and resolves to nothing.
const char* Parttext(const char* value) {
    for (int steps = 0; value[0] == '\\' && value[1] == '*'; ++steps) {
        if (steps == Maxstrings) return "";
        Name name;
        Getescname(value + 1, name);
        value = Lookstr(name.data(), nullptr, 0);
    }
    return value;
}

bool Enabled(char letter) {
    for (const Fontrow& row : Fontab) {
        if (row.letter == '\0') break;
        if (row.letter == letter) return row.flag == '1';
    }
    return false;
}

bool Samename(const Name& a, const Name& b) {
    return Keycompare(Namekey(a.data()), Namekey(b.data())) == 0;
}

// Moves the body of macro from to a fresh macro to and removes from.
void Renamemacro(const Name& from, const Name& to) {
    int old = Lookmacro(to.data(), 0);
    if (old >= 0) Delmacro(old);
    Lookmacro(to.data(), 1);
    Macrow& source = Mactab[Lookmacro(from.data(), 0)];
    Macrow& target = Mactab[Lookmacro(to.data(), 0)];
    target.first = source.first;
    target.count = source.count;
    source.first = -1;
    source.count = 0;
    Delmacro(Lookmacro(from.data(), 0));
}

void Renamestring(const Name& from, const char* value, const Name& to) {
    Lookstr(to.data(), value, 1);
    Lookstr(from.data(), nullptr, 0);
    Delstr(Strix);
}

} // namespace

int16_t Dods(const char* line, int16_t) {
    Name name;
    if (!Argname(line, name)) return 0;
    const char* value = Field(3, line, 0);
    std::array<char, Dsbufsize> decoded;
    Decode(value != nullptr ? value : "", decoded);
    const char* stored = Lookstr(name.data(), decoded.data(), 1);
    if (Hfmode == 0 || !Ispartname(name)) return 0;
    Pass3(-1, name.data(), -1, Parttext(stored), 0);
    return 0;
}

int16_t Doft(const char* line, int16_t) {
    const char* args = Arguments(line);
    const char letter = args[0] == '\0' || args[1] == '\0' ? 'P' : args[1];
    if (letter == 'P') {
        Font = Lastfont;
        return 0;
    }
    if (!Enabled(letter)) {
        Report(Warning, Positioned, " bad font code", nullptr);
        return 0;
    }
    Lastfont = Font;
    Font = letter;
    return 0;
}

int16_t Doit(const char* line, int16_t) {
    const char* count = Field(2, line, 0);
    if (count == nullptr) {
        Freestr(Traplist);
        return 0;
    }
    if (Atoi16(count) != 1) {
        Report(Warning, Positioned, " first .it arg must be 1", nullptr);
        return 0;
    }
    const char* trap = Field(3, line, 0);
    if (trap == nullptr) {
        Freestr(Traplist);
        return 0;
    }
    const char* old = Traplist ? Traplist.get() : "";
    const std::size_t oldlen = std::strlen(old);
    const std::size_t traplen = std::strlen(trap);
    if (oldlen + 1 + traplen >= Trapbufsize) {
        Report(Warning, Positioned, " too many input traps: ", trap);
        return 0;
    }
    std::array<char, Trapbufsize> list;
    std::snprintf(list.data(), list.size(), "%s,%s", old, trap);
    Traplist = Newstr(list.data());
    return 0;
}

int16_t Dorm(const char* line, int16_t) {
    Name name;
    if (!Argname(line, name)) return 0;
    const int macro = Lookmacro(name.data(), 0);
    if (macro >= 0) {
        Delmacro(macro);
        return 0;
    }
    Lookstr(name.data(), nullptr, 0);
    if (Strix >= 0)
        Delstr(Strix);
    else
        Report(Warning, Positioned, " no macro/string", nullptr);
    return 0;
}

int16_t Dorn(const char* line, int16_t) {
    const char* oldfield = Field(2, line, 0);
    const char* newfield = Field(3, line, 0);
    Name from;
    Name to;
    if (oldfield == nullptr || Getname(oldfield, from) == 0) {
        Report(Warning, Positioned, " no name", nullptr);
        return 0;
    }
    if (newfield == nullptr || Getname(newfield, to) == 0) {
        Report(Warning, Positioned, " no new name", nullptr);
        return 0;
    }
    if (Lookmacro(from.data(), 0) >= 0) {
        if (!Samename(from, to)) Renamemacro(from, to);
        return 0;
    }
    const char* value = Lookstr(from.data(), nullptr, 0);
    if (Strix >= 0) {
        if (!Samename(from, to)) Renamestring(from, value, to);
        return 0;
    }
    if (Lookmacro(to.data(), 0) < 0) Lookmacro(to.data(), 1);
    return 0;
}

int16_t Dorr(const char* line, int16_t) {
    Name name;
    if (!Argname(line, name)) return 0;
    const int reg = Looknum(name.data(), 0, 0);
    if (reg < 0)
        Report(Warning, Positioned, " no register", nullptr);
    else
        Delnum(reg);
    return 0;
}

} // namespace norva
