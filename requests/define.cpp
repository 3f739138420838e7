#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/report.h"
#include "base/state.h"
#include "device/fonts.h"
#include "output/pass3.h"
#include "requests/requests.h"
#include "stores/interpolate.h"
#include "stores/macros.h"
#include "stores/registers.h"
#include "stores/strings.h"
#include "text/piece.h"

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

// The name of the request's first argument: two characters at position 3 in the specified
// language, the whole first word in the extended one. False (with the warning) when there is
// none.
bool Argname(const char* line, std::string& name) {
    if (Extended) {
        const char* word = Field(2, line, 0);
        name = Argumentname(word != nullptr ? std::string_view(word, std::strcspn(word, " \t"))
                                            : std::string_view());
        if (!name.empty()) return true;
    } else {
        Name two;
        if (Getname(Arguments(line), two) != 0) {
            name = Makekey(two.data()).View();
            return true;
        }
    }
    Report(Warning, Positioned, " no name", nullptr);
    return false;
}

// The names a request names, first to last: in the extended language every argument.
std::vector<std::string> Argnames(const char* line) {
    std::vector<std::string> names;
    std::string name;
    if (!Argname(line, name)) return names;
    names.push_back(name);
    if (!Extended) return names;
    for (int16_t n = 3; const char* word = Field(n, line, 0); ++n)
        names.push_back(Argumentname(std::string_view(word, std::strcspn(word, " \t"))));
    return names;
}

// \\ becomes \ and \b a backspace; every other escape is kept for interpolation at use. The
// specified language keeps what fits a work buffer.
std::string Decode(const char* value) {
    std::string out;
    const std::size_t room = static_cast<std::size_t>(Limit(Dsbufsize - 1));
    for (const char* p = value; *p != '\0' && out.size() < room; ++p) {
        if (p[0] == '\\' && p[1] == '\\') {
            out += '\\';
            ++p;
        } else if (p[0] == '\\' && p[1] == 'b' && !Extended) {
            out += '\b';
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// The strings that set the parts of the page header and footer.
constexpr std::array<std::pair<std::string_view, PagePart>, 6> kPartStrings{{
    {"LH", PagePart::LH},
    {"CH", PagePart::CH},
    {"RH", PagePart::RH},
    {"LF", PagePart::LF},
    {"CF", PagePart::CF},
    {"RF", PagePart::RF},
}};

// The page part that the string name sets, if any.
std::optional<PagePart> partNamed(std::string_view name) {
    for (const auto& [string_name, part] : kPartStrings)
        if (name == string_name) return part;
    return std::nullopt;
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

// Moves the body of macro from to a fresh macro to and removes from.
void Renamemacro(const std::string& from, const std::string& to) {
    int old = Lookmacro(to.c_str(), 0);
    if (old >= 0) Delmacro(old);
    Lookmacro(to.c_str(), 1);
    Macrow& source = Mactab[Lookmacro(from.c_str(), 0)];
    Macrow& target = Mactab[Lookmacro(to.c_str(), 0)];
    target.first = source.first;
    target.count = source.count;
    source.first = -1;
    source.count = 0;
    Delmacro(Lookmacro(from.c_str(), 0));
}

void Renamestring(const std::string& from, const char* value, const std::string& to) {
    const std::string copy(value);
    Lookstr(to.c_str(), copy.c_str(), 1);
    Lookstr(from.c_str(), nullptr, 0);
    Delstr(Strix);
}

} // namespace

void Dods(const char* line, Break) {
    std::string name;
    if (!Argname(line, name)) return;
    const char* value = Field(3, line, 0);
    // The extended language reads the value in copy mode: strings and registers interpolated.
    const std::string decoded = Extended
                                    ? Decode(Interpolate(value != nullptr ? value : "").c_str())
                                    : Decode(value != nullptr ? value : "");
    // The extended language drops only a leading double quote, which lets a value start with
    // blanks; the specified one an enclosing pair.
    if (Extended) Setstr(name.c_str(), decoded[0] == '"' ? decoded.substr(1) : decoded);
    const char* stored =
        Extended ? Lookstr(name.c_str(), nullptr, 0) : Lookstr(name.c_str(), decoded.c_str(), 1);
    const std::optional<PagePart> part = partNamed(name);
    if (Hfmode == 0 || !part) return;
    if (Extended) {
        // The part is set as text: its escapes and named characters take effect.
        const Piece piece = Formatpiece(stored);
        sendPart(the_formatter, *part, piece.bytes.c_str());
        return;
    }
    sendPart(the_formatter, *part, Parttext(stored));
}

void Doft(const char* line, Break) {
    if (Extended) {
        // The name may come from a string or a register: .ft \*[HF].
        const char* field = Field(2, line, 1);
        const std::string name = field == nullptr ? "P" : Interpolate(field);
        Selectfont(name.c_str());
        return;
    }
    const char* args = Arguments(line);
    const char letter = args[0] == '\0' || args[1] == '\0' ? 'P' : args[1];
    if (letter == 'P') {
        Font = Lastfont;
        return;
    }
    if (!Enabled(letter)) {
        Report(Warning, Positioned, " bad font code", nullptr);
        return;
    }
    Lastfont = Font;
    Font = letter;
}

// .it count macro in the extended language: the macro runs after count more text lines. The
// names tP and fP stay this formatter's own traps of the macro packages.
bool Macrotrap(const char* line) {
    const char* count = Field(2, line, 0);
    const char* name = Field(3, line, 1);
    if (count == nullptr || name == nullptr) {
        Trapmacro.clear();
        Trapcount = 0;
        return count == nullptr;
    }
    if ((std::strcmp(name, "tP") == 0 || std::strcmp(name, "fP") == 0) && Lookmacro(name, 0) < 0)
        return false;
    Trapmacro = name;
    Trapcount = std::atoi(count);
    Trapcontinued = line[3] == 'c';
    return true;
}

void Doit(const char* line, Break) {
    if (Extended && Macrotrap(line)) return;
    const char* count = Field(2, line, 0);
    if (count == nullptr) {
        Freestr(Traplist);
        return;
    }
    if (Atoi16(count) != 1) {
        Report(Warning, Positioned, " first .it arg must be 1", nullptr);
        return;
    }
    const char* trap = Field(3, line, 0);
    if (trap == nullptr) {
        Freestr(Traplist);
        return;
    }
    const char* old = Traplist ? Traplist.get() : "";
    const std::size_t oldlen = std::strlen(old);
    const std::size_t traplen = std::strlen(trap);
    if (oldlen + 1 + traplen >= Trapbufsize) {
        Report(Warning, Positioned, " too many input traps: ", trap);
        return;
    }
    std::array<char, Trapbufsize> list; // "old,trap", built without a formatted print
    std::memcpy(list.data(), old, oldlen);
    list[oldlen] = ',';
    std::memcpy(list.data() + oldlen + 1, trap, traplen + 1);
    Traplist = Newstr(list.data());
}

void Dorm(const char* line, Break) {
    for (const std::string& name : Argnames(line)) {
        const int macro = Lookmacro(name.c_str(), 0);
        if (macro >= 0) {
            Delmacro(macro);
            continue;
        }
        Lookstr(name.c_str(), nullptr, 0);
        if (Strix >= 0)
            Delstr(Strix);
        else if (!Extended)
            Report(Warning, Positioned, " no macro/string", nullptr);
    }
}

namespace {

// A name field of rn: two characters in the specified language, the word in the extended one.
bool Fieldname(const char* field, std::string& name) {
    if (field == nullptr) return false;
    if (Extended) {
        name = Argumentname(std::string_view(field, std::strcspn(field, " \t")));
        return true;
    }
    Name two;
    if (Getname(field, two) == 0) return false;
    name = Makekey(two.data()).View();
    return true;
}

} // namespace

void Dorn(const char* line, Break) {
    std::string from;
    std::string to;
    if (!Fieldname(Field(2, line, 0), from)) {
        Report(Warning, Positioned, " no name", nullptr);
        return;
    }
    if (!Fieldname(Field(3, line, 0), to)) {
        Report(Warning, Positioned, " no new name", nullptr);
        return;
    }
    if (Lookmacro(from.c_str(), 0) >= 0) {
        if (from != to) Renamemacro(from, to);
        return;
    }
    const char* value = Lookstr(from.c_str(), nullptr, 0);
    if (Strix >= 0) {
        if (from != to) Renamestring(from, value, to);
        return;
    }
    if (!Extended && Lookmacro(to.c_str(), 0) < 0) Lookmacro(to.c_str(), 1);
}

void Dorr(const char* line, Break) {
    for (const std::string& name : Argnames(line)) {
        const int reg = Looknum(name.c_str(), 0, 0);
        if (reg >= 0)
            Delnum(reg);
        else if (!Extended)
            Report(Warning, Positioned, " no register", nullptr);
    }
}

} // namespace norva
