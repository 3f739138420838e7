/*
 * Stores macros as rows of a name table, Mactab, whose bodies are runs of lines in one array,
 * Mlines, shared by all macros. A row holds the index of its first line and a count, so a body
 * must stay contiguous and can grow only at the end of the array. A new body is made by Lookmacro
 * with create set, then Addmline for its lines; adding to an older one needs Reopenmacro first.
 * The Macknown bits rule out most unknown names before the table is searched.
 */
#include "stores/macros.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "base/report.h"
#include "stores/lex.h"
#include "stores/strings.h"

namespace norva {

namespace {

// The bytes a body line is counted for among those held.
long Linebytes(const Heldstr& line) {
    // The extra byte is the ending NUL; an empty slot counts as 0.
    return line ? static_cast<long>(std::strlen(line.get())) + 1 : 0;
}

// Frees the lines but leaves Nmlines alone, so the slots stay behind as null entries. A first of
// -1 tells Addmline to set a new start.
void Releasebody(Formatter& f, Macrow& row) {
    for (int i = 0; i < row.count; ++i) {
        if (f.language.rules.runaway_guards)
            Accountstored(f, -Linebytes(f.stores.Mlines[row.first + i]));
        f.stores.Mlines[row.first + i].reset();
    }
    row.first = -1;
    row.count = 0;
}

// The format must hold exactly one %d, for the index.
void Badindex(Formatter& f, const char* format, int index) {
    char text[64];
    std::snprintf(text, sizeof text, format, index);
    Report(f, Fatal, Positioned, text, nullptr);
}

} // namespace

namespace {

// Follows one step only: the target is not looked up as an alias in its turn. The view returned
// points into the map or at the caller's name, so it must not outlive either.
std::string_view Aliased(const NameMap<std::string>& aliases, std::string_view name) {
    if (aliases.empty()) return name;
    const auto found = aliases.find(name);
    return found != aliases.end() ? std::string_view(found->second) : name;
}

} // namespace

std::string_view Findalias(const Formatter& f, std::string_view name) {
    return Aliased(f.stores.object_aliases, name);
}

void Addalias(Formatter& f, const std::string& alias, const std::string& target, bool string) {
    f.stores.object_aliases[alias] = target;
    if (string) {
        f.stores.aliased_strings.set(Aliasbit(alias));
        return;
    }
    f.stores.aliased.set(Aliasbit(alias));
    f.stores.Macknown.set(Knownbit(alias)); // the alias may name a macro
}

std::string_view Findregisteralias(const Formatter& f, std::string_view name) {
    return Aliased(f.stores.register_aliases, name);
}

// Returns the row of name, or -1 when create is 0 and there is none. With create set the row comes
// back with an empty body, whether new or reused; through an alias it is the target's body that is
// emptied.
int Lookmacro(Formatter& f, const char* name, int16_t create) {
    const std::string_view key = Aliasedobject(f, Keyview(f, name));
    if (create == 0 && !f.stores.Macknown.test(Knownbit(key))) return -1;
    int at = 0;
    if (Searchname(f.stores.Mactab, f.stores.Macount, key, at) >= 0) {
        if (create != 0) {
            // The extended language replaces a macro silently; the specified one warns.
            if (!f.language.rules.quiet_about_names)
                Report(f, Warning, Positioned, " duplicate macro ", Key(key).Text());
            Releasebody(f, f.stores.Mactab[at]);
        }
        return at;
    }
    if (create == 0) return -1;
    if (f.stores.Macount == Guard(f, Maxmacros, Maxextmacros))
        Report(f, Fatal, Positioned, " macro table full at ", Key(key).Text());
    // Without this bit the quick tests here and in Findmacro would report the new macro as
    // unknown.
    f.stores.Macknown.set(Knownbit(key));
    Openrow(f.stores.Mactab, f.stores.Macount, at);
    ++f.stores.Macount;
    f.stores.Mactab[at] = Macrow{Key(key), -1, 0};
    return at;
}

int Findmacro(Formatter& f, std::string_view name) {
    if (!f.language.rules.long_names) name = name.substr(0, 2);
    // Most request lines name no macro; an alias has its bit here too.
    if (!f.stores.Macknown[Knownbit(name)]) return -1;
    if (f.stores.aliased[Aliasbit(name)] && !f.stores.object_aliases.empty()) {
        name = Findalias(f, name);
        // The earlier test was on the alias's bit; the target needs its own.
        if (!f.stores.Macknown[Knownbit(name)]) return -1;
    }
    // Pages call a few macros over and over.
    return Searchrecent(f.stores.Mactab, f.stores.Macount, name, f.stores.recent_macros);
}

void Delmacro(Formatter& f, int index) {
    if (index < 0 || index >= f.stores.Macount) Badindex(f, " bad Delmacro(%d) index", index);
    // Must come before Closerow, while the row still tells which lines are its own.
    Releasebody(f, f.stores.Mactab[index]);
    // The name's bit of Macknown stays: another macro may have it too.
    Closerow(f.stores.Mactab, f.stores.Macount, index);
    --f.stores.Macount;
}

// Moves a body to the end of Mlines so that Addmline can extend it. With first 3, count 2 and
// Nmlines 9, the body ends at 5, so its lines go to 9 and 10 and first becomes 9. An empty body,
// or one already at the end, stays put.
void Reopenmacro(Formatter& f, int index) {
    Macrow& row = f.stores.Mactab[index];
    if (row.count == 0 || row.first + row.count == f.stores.Nmlines) return;
    std::vector<Heldstr> lines;
    for (int i = 0; i < row.count; ++i) {
        // Taken off before the move empties the slot; Addmline counts the bytes again.
        Accountstored(f, -Linebytes(f.stores.Mlines[row.first + i]));
        lines.push_back(std::move(f.stores.Mlines[row.first + i]));
    }
    row.first = -1;
    row.count = 0;
    for (const Heldstr& line : lines) Addmline(f, index, line ? line.get() : "");
}

// Appends a copy of line to the body at index, which must be empty or the last in Mlines;
// otherwise first and count would take in another macro's lines.
void Addmline(Formatter& f, int index, const char* line) {
    if (f.stores.Nmlines == Guard(f, Maxmlines, Maxextmlines))
        Report(f, Fatal, Positioned, " out of macro text space", nullptr);
    if (static_cast<std::size_t>(f.stores.Nmlines) == f.stores.Mlines.size())
        f.stores.Mlines.resize(f.stores.Mlines.size() * 2);
    // Compared apart from the growth above, so the flags also match the array's initial size.
    if (f.stores.Mlineflags.size() != f.stores.Mlines.size())
        f.stores.Mlineflags.resize(f.stores.Mlines.size());
    Macrow& row = f.stores.Mactab[index];
    f.stores.Mlines[f.stores.Nmlines] = Newstr(f, line);
    // Both flags are hints: a clear one proves the characters absent, while a set one may be a
    // false alarm, as marks is for a plain * in running text.
    f.stores.Mlineflags[f.stores.Nmlines] =
        (Afterbackslash(line, '$') ? Bodyline::arguments : 0) |
        (std::strpbrk(line, "\"#*") != nullptr ? Bodyline::marks : 0);
    Accountstored(f, Linebytes(f.stores.Mlines[f.stores.Nmlines]));
    if (row.first == -1) row.first = f.stores.Nmlines;
    ++f.stores.Nmlines;
    ++row.count;
}

} // namespace norva
