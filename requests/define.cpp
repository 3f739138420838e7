#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/patterns.h"
#include "base/report.h"
#include "base/state.h"
#include "device/fonts.h"
#include "output/pass3.h"
#include "requests/dispatch.h"
#include "requests/requests.h"
#include "stores/interpolate.h"
#include "stores/macros.h"
#include "stores/read.h"
#include "stores/registers.h"
#include "stores/strings.h"
#include "text/numbers.h"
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
bool Argname(Formatter& f, const char* line, std::string& name) {
    if (f.language.rules.long_names) {
        const char* word = Field(f, 2, line, 0);
        name = Argumentname(f, word != nullptr ? std::string_view(word, std::strcspn(word, " \t"))
                                               : std::string_view());
        return !name.empty(); // as groff, silently without one
    } else {
        Name two;
        if (Getname(Arguments(line), two) != 0) {
            name = Makekey(f, two.data()).View();
            return true;
        }
    }
    Report(f, Warning, Positioned, " no name", nullptr);
    return false;
}

// The names a request names, first to last: in the extended language every argument.
std::vector<std::string> Argnames(Formatter& f, const char* line) {
    std::vector<std::string> names;
    std::string name;
    if (!Argname(f, line, name)) return names;
    names.push_back(name);
    if (!f.language.rules.long_names) return names;
    for (int16_t n = 3; const char* word = Field(f, n, line, 0); ++n)
        names.push_back(Argumentname(f, std::string_view(word, std::strcspn(word, " \t"))));
    return names;
}

// \\ becomes \, \t a tab (in the extended language) and \b a backspace; every other escape is kept
// for interpolation at use. The specified language keeps what fits a work buffer.
std::string Decode(Formatter& f, const char* value) {
    std::string out;
    const std::size_t room = static_cast<std::size_t>(Limit(f, Dsbufsize - 1));
    for (const char* p = value; *p != '\0' && out.size() < room; ++p) {
        if (p[0] == '\\' && p[1] == '\\') {
            out += '\\';
            ++p;
        } else if (p[0] == '\\' && p[1] == 't' && f.language.rules.tab_escapes) {
            out += '\t'; // copy mode reads \t as a tab
            ++p;
        } else if (p[0] == '\\' && p[1] == 'b' && !f.language.rules.copy_mode_values) {
            out += '\b';
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// The strings that set the parts of the page header and footer.
// The parts of even and odd pages have names that documents do not use (the macro packages'
// EH, OH, EF, OF, eh, oh, ef, of set them).
constexpr std::array<std::pair<std::string_view, PagePart>, 18> kPartStrings{{
    {"LH", PagePart::LH},
    {"CH", PagePart::CH},
    {"RH", PagePart::RH},
    {"LF", PagePart::LF},
    {"CF", PagePart::CF},
    {"RF", PagePart::RF},
    {"LH*even", PagePart::LHeven},
    {"CH*even", PagePart::CHeven},
    {"RH*even", PagePart::RHeven},
    {"LF*even", PagePart::LFeven},
    {"CF*even", PagePart::CFeven},
    {"RF*even", PagePart::RFeven},
    {"LH*odd", PagePart::LHodd},
    {"CH*odd", PagePart::CHodd},
    {"RH*odd", PagePart::RHodd},
    {"LF*odd", PagePart::LFodd},
    {"CF*odd", PagePart::CFodd},
    {"RF*odd", PagePart::RFodd},
}};

// The page part that the string name sets, if any.
std::optional<PagePart> partNamed(std::string_view name) {
    for (const auto& [string_name, part] : kPartStrings)
        if (name == string_name) return part;
    return std::nullopt;
}

// The text of a page part with \n% and \n[%] turned into %, which the page sets to its number.
std::string pageNumberMarked(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && text.substr(i, 3) == "\\n%") {
            out += '%';
            i += 2;
        } else if (text[i] == '\\' && text.substr(i, 5) == "\\n[%]") {
            out += '%';
            i += 4;
        } else {
            out += text[i];
            if (text[i] == '\\' && i + 1 < text.size()) out += text[++i];
        }
    }
    return out;
}

// A value that begins with an interpolation stands for the interpolated string; a chain of
// them longer than the string table can hold comes back to itself and resolves to nothing.
const char* Parttext(Formatter& f, const char* value) {
    for (int steps = 0; value[0] == '\\' && value[1] == '*'; ++steps) {
        if (steps == Maxstrings) return "";
        Name name;
        Getescname(value + 1, name);
        value = Lookstr(f, name.data(), nullptr, 0);
    }
    return value;
}

bool Enabled(Formatter& f, char letter) {
    for (const Fontrow& row : f.device.Fontab) {
        if (row.letter == '\0') break;
        if (row.letter == letter) return row.flag == '1';
    }
    return false;
}

// Moves the body of macro from to a fresh macro to and removes from.
void Renamemacro(Formatter& f, const std::string& from, const std::string& to) {
    int old = Lookmacro(f, to.c_str(), 0);
    if (old >= 0) Delmacro(f, old);
    Lookmacro(f, to.c_str(), 1);
    Macrow& source = f.stores.Mactab[Lookmacro(f, from.c_str(), 0)];
    Macrow& target = f.stores.Mactab[Lookmacro(f, to.c_str(), 0)];
    target.first = source.first;
    target.count = source.count;
    source.first = -1;
    source.count = 0;
    Delmacro(f, Lookmacro(f, from.c_str(), 0));
}

void Renamestring(Formatter& f, const std::string& from, const char* value, const std::string& to) {
    const std::string copy(value);
    Lookstr(f, to.c_str(), copy.c_str(), 1);
    Lookstr(f, from.c_str(), nullptr, 0);
    Delstr(f, f.stores.Strix);
}

} // namespace

void Moveobject(Formatter& f, const std::string& from, const std::string& to) {
    if (Lookmacro(f, from.c_str(), 0) >= 0) {
        Renamemacro(f, from, to);
        return;
    }
    const char* value = Lookstr(f, from.c_str(), nullptr, 0);
    if (f.stores.Strix >= 0) Renamestring(f, from, value, to);
}

// The specified language drops an enclosing pair of double quotes from the value.
void Dods(Formatter& f, const char* line, Break) {
    std::string name;
    if (!Argname(f, line, name)) return;
    const char* value = Field(f, 3, line, 0);
    const std::string decoded = Decode(f, value != nullptr ? value : "");
    const char* stored = Lookstr(f, name.c_str(), decoded.c_str(), 1);
    const std::optional<PagePart> part = partNamed(name);
    if (f.page.Hfmode == 0 || !part) return;
    sendPart(f, *part, Parttext(f, stored));
}

// The extended language reads the value in copy mode (strings and registers interpolated) and
// drops only a leading double quote, which lets a value start with blanks.
void Dodsext(Formatter& f, const char* line, Break) {
    std::string name;
    if (!Argname(f, line, name)) return;
    const char* value = Field(f, 3, line, 0);
    const std::string decoded = Decode(f, Interpolate(f, value != nullptr ? value : "").c_str());
    Setstr(f, name.c_str(), decoded[0] == '"' ? decoded.substr(1) : decoded);
    const char* stored = Lookstr(f, name.c_str(), nullptr, 0);
    const std::optional<PagePart> part = partNamed(name);
    if (f.page.Hfmode == 0 || !part) return;
    // The part is set as text: its escapes and named characters take effect; the page number
    // it asks for (\n% or \n[%]) is the page's own, put in as % is.
    const Piece piece = Formatpiece(f, pageNumberMarked(stored));
    sendPart(f, *part, piece.bytes.c_str());
}

// The name may come from a string or a register: .ft \*[HF].
void Doftext(Formatter& f, const char* line, Break) {
    const char* field = Field(f, 2, line, 0);
    if (field == nullptr) {
        Selectfont(f, "P");
        return;
    }
    const std::string_view word(field, std::strcspn(field, " \t"));
    if (word.find('\\') == std::string_view::npos) {
        Selectfont(f, word);
        return;
    }
    Selectfont(f, Interpolate(f, word));
}

void Doft(Formatter& f, const char* line, Break) {
    const char* args = Arguments(line);
    const char letter = args[0] == '\0' || args[1] == '\0' ? 'P' : args[1];
    if (letter == 'P') {
        f.env.Font = f.env.Lastfont;
        return;
    }
    if (!Enabled(f, letter)) {
        Report(f, Warning, Positioned, " bad font code", nullptr);
        return;
    }
    f.env.Lastfont = f.env.Font;
    f.env.Font = letter;
}

// .ftr f g: the font f stands for g from here on; without g (or g the same as f) f is itself
// again.
void Doftr(Formatter& f, const char* line, Break) {
    const char* p = line + 1;
    Readword(p);
    const std::string from(Readword(p));
    const std::string to(Readword(p));
    if (from.empty()) return;
    if (to.empty() || to == from)
        f.text.font_translations.erase(from);
    else
        f.text.font_translations[from] = to;
}

// .defcolor name scheme values: the colour is defined (a terminal sets no colours of its own).
void Dodefcolor(Formatter& f, const char* line, Break) {
    const char* p = line + 1;
    Readword(p);
    const std::string name(Readword(p));
    if (!name.empty()) f.text.colours[name] = Readword(p);
}

// .fp n name: the font at position n is name (a terminal has its four fonts at 1 to 4).
void Dofp(Formatter& f, const char* line, Break) {
    const char* p = line + 1;
    Readword(p);
    const std::string position(Readword(p));
    const std::string name(Readword(p));
    if (position.empty() || name.empty()) return;
    f.text.font_translations[position] = name;
}

// .fam name: the family, which a terminal has one of; without a name the previous one. Only
// \n[.fam] shows it.
void Dofam(Formatter& f, const char* line, Break) {
    const char* p = line + 1;
    Readword(p);
    std::string name(Readword(p));
    if (name.empty()) name = f.text.previous_family;
    f.text.previous_family = f.text.family;
    f.text.family = name;
}

// .it count macro in the extended language: the macro runs after count more text lines. The
// names tP and fP stay this formatter's own traps of the macro packages.
bool Macrotrap(Formatter& f, const char* line) {
    const char* count = Field(f, 2, line, 0);
    const char* third = Field(f, 3, line, 0);
    const std::string name =
        third != nullptr ? std::string(third, std::strcspn(third, " \t")) : std::string();
    if (count == nullptr || third == nullptr) {
        f.text.Trapmacro.clear();
        f.text.Trapcount = 0;
        return count == nullptr;
    }
    // The traps of the macro packages go to their list; one already there is not added again
    // (a macro that runs TP over and over would fill the list).
    if ((name == "tP" || name == "fP") && Lookmacro(f, name.c_str(), 0) < 0)
        return f.text.Traplist && Hastrapname(f.text.Traplist.get(), name.c_str());
    f.text.Trapmacro = name;
    f.text.Trapcount = Numberword(f, std::string_view(count, std::strcspn(count, " \t")), 0);
    f.text.Trapcontinued = line[3] == 'c';
    return true;
}

void Doitext(Formatter& f, const char* line, Break brk) {
    if (!Macrotrap(f, line)) Doit(f, line, brk);
}

void Doit(Formatter& f, const char* line, Break) {
    const char* count = Field(f, 2, line, 0);
    if (count == nullptr) {
        Freestr(f.text.Traplist);
        return;
    }
    if (Atoi16(count) != 1) {
        Report(f, Warning, Positioned, " first .it arg must be 1", nullptr);
        return;
    }
    const char* trap = Field(f, 3, line, 0);
    if (trap == nullptr) {
        Freestr(f.text.Traplist);
        return;
    }
    const char* old = f.text.Traplist ? f.text.Traplist.get() : "";
    const std::size_t oldlen = std::strlen(old);
    const std::size_t traplen = std::strlen(trap);
    if (oldlen + 1 + traplen >= Trapbufsize) {
        Report(f, Warning, Positioned, " too many input traps: ", trap);
        return;
    }
    std::array<char, Trapbufsize> list; // "old,trap", built without a formatted print
    std::memcpy(list.data(), old, oldlen);
    list[oldlen] = ',';
    std::memcpy(list.data() + oldlen + 1, trap, traplen + 1);
    f.text.Traplist = Newstr(f, list.data());
}

bool Removeobject(Formatter& f, const std::string& name) {
    auto& aliases = f.stores.object_aliases;
    if (!aliases.empty()) {
        if (aliases.erase(name) > 0) return true;
        // An object an alias still names goes on under that name.
        for (auto alias = aliases.begin(); alias != aliases.end(); ++alias) {
            if (alias->second != name) continue;
            const std::string heir = alias->first;
            aliases.erase(alias);
            for (auto& [other, target] : aliases)
                if (target == name) target = heir;
            Moveobject(f, name, heir);
            return true;
        }
    }
    // A request removed, or replaced by the macro removed, has its name no more, as in groff.
    const bool request = f.language.rules.long_names && Isrequest(name);
    if (request) f.stores.removed_requests[name];
    const int macro = Lookmacro(f, name.c_str(), 0);
    if (macro >= 0) {
        Delmacro(f, macro);
        return true;
    }
    Lookstr(f, name.c_str(), nullptr, 0);
    if (f.stores.Strix < 0) return request;
    Delstr(f, f.stores.Strix);
    return true;
}

void Dorm(Formatter& f, const char* line, Break) {
    for (const std::string& name : Argnames(f, line))
        if (!Removeobject(f, name) && !f.language.rules.quiet_about_names)
            Report(f, Warning, Positioned, " no macro/string", nullptr);
}

namespace {

// A name field of rn: two characters in the specified language, the word in the extended one.
bool Fieldname(Formatter& f, const char* field, std::string& name) {
    if (field == nullptr) return false;
    if (f.language.rules.long_names) {
        name = Argumentname(f, std::string_view(field, std::strcspn(field, " \t")));
        return true;
    }
    Name two;
    if (Getname(field, two) == 0) return false;
    name = Makekey(f, two.data()).View();
    return true;
}

} // namespace

namespace {

// Renames a macro or a string; false when there is neither by the name.
bool Renamed(Formatter& f, const char* line, std::string& to) {
    std::string from;
    if (!Fieldname(f, Field(f, 2, line, 0), from)) {
        Report(f, Warning, Positioned, " no name", nullptr);
        return true;
    }
    if (!Fieldname(f, Field(f, 3, line, 0), to)) {
        Report(f, Warning, Positioned, " no new name", nullptr);
        return true;
    }
    if (!f.stores.object_aliases.empty()) {
        // An alias renamed is the same alias; the aliases of an object renamed follow it.
        auto& aliases = f.stores.object_aliases;
        if (auto alias = aliases.extract(from); !alias.empty()) {
            const std::string target = alias.mapped();
            // A request renamed back has its own name again.
            if (to == target && Isrequest(target)) {
                f.stores.removed_requests.erase(target);
                return true;
            }
            Addalias(f, to, target,
                     Lookmacro(f, target.c_str(), 0) < 0 &&
                         Lookstr(f, target.c_str(), nullptr, 0) && f.stores.Strix >= 0);
            return true;
        }
        for (auto& [name, target] : aliases)
            if (target == from) target = to;
    }
    if (Lookmacro(f, from.c_str(), 0) >= 0) {
        if (from != to) Renamemacro(f, from, to);
        return true;
    }
    const char* value = Lookstr(f, from.c_str(), nullptr, 0);
    if (f.stores.Strix >= 0) {
        if (from != to) Renamestring(f, from, value, to);
        return true;
    }
    // A request renamed: the new name stands for it, the old one for nothing.
    if (f.language.rules.long_names && from != to && Hasrequest(f, from) && Isrequest(from)) {
        Addalias(f, to, from, false);
        f.stores.removed_requests[from];
        return true;
    }
    return false;
}

} // namespace

// Renaming what does not exist makes the new name an empty macro in the specified language.
void Dorn(Formatter& f, const char* line, Break) {
    std::string to;
    if (!Renamed(f, line, to) && Lookmacro(f, to.c_str(), 0) < 0) Lookmacro(f, to.c_str(), 1);
}

void Dornext(Formatter& f, const char* line, Break) {
    std::string to;
    Renamed(f, line, to);
}

void Dorr(Formatter& f, const char* line, Break) {
    for (const std::string& name : Argnames(f, line)) {
        if (f.stores.register_aliases.erase(name) > 0) continue; // an alias only
        const int reg = Looknum(f, name.c_str(), 0, 0);
        if (reg >= 0)
            Delnum(f, reg);
        else if (!f.language.rules.quiet_about_names)
            Report(f, Warning, Positioned, " no register", nullptr);
    }
}

} // namespace norva
