/*
 * Copies and parses C strings, and keeps the named strings in the sorted-by-search rows of Strtab.
 * Lookstr finds or creates a row and leaves its number in Strix, which Setstr and appendString
 * then use to reach the row. Where the runaway guards are on, a new value is checked for length
 * and counted in stored_bytes before it is stored.
 */
#include "stores/strings.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/chars.h"
#include "base/report.h"
#include "stores/macros.h"

namespace norva {

Strptr Newstr(Formatter& f, const char* s) {
    return Newstr(f, s, std::strlen(s));
}

Strptr Newstr(Formatter& f, const char* s, std::size_t n) {
    // The buffer must come from malloc, since appendString later resizes it with realloc.
    Strptr copy(static_cast<char*>(std::malloc(n + 1)));
    if (!copy) Report(f, Fatal, Positioned, " Newstr out of malloc space at ", s);
    std::memcpy(copy.get(), s, n);
    copy[n] = '\0';
    return copy;
}

void Accountstored(Formatter& f, long change) {
    if (!f.language.rules.runaway_guards) return;
    f.stores.stored_bytes += change;
    if (f.stores.stored_bytes <= Maxstoredbytes) return;
    char text[80];
    std::snprintf(text, sizeof text, " strings and macros hold more than %ld bytes",
                  Maxstoredbytes);
    Report(f, Fatal, Positioned, text, nullptr);
}

int16_t Freestr(Strptr& s) {
    s.reset();
    return 0;
}

// Steps over n - 1 words: for n = 2 in "ab  cd" it stops at the c. Without copy the result points
// into line and runs on to the line's end, not just the field's.
const char* Field(Formatter& f, int16_t n, const char* line, int16_t copy) {
    if (n < 1 || line == nullptr) return nullptr;
    const char* p = line;
    for (int16_t i = 1;; ++i) {
        while (isBlank(*p)) ++p;
        if (*p == '\0') return nullptr;
        if (i == n) break;
        while (*p != '\0' && !isBlank(*p)) ++p;
    }
    if (copy == 0) return p;
    std::size_t len = 0;
    while (p[len] != '\0' && !isBlank(p[len])) ++len;
    // The old copy is freed before the new one is made, so with copy set line must not point into
    // Fieldstr.
    f.stores.Fieldstr.reset();
    f.stores.Fieldstr.reset(static_cast<char*>(std::malloc(len + 1)));
    if (!f.stores.Fieldstr) Report(f, Fatal, Positioned, " Field out of string space", nullptr);
    std::memcpy(f.stores.Fieldstr.get(), p, len);
    f.stores.Fieldstr[len] = '\0';
    return f.stores.Fieldstr.get();
}

int16_t Getname(const char* text, Name& name) {
    name = {0, 0, 0};
    while (*text == ' ') ++text;
    if (*text == '\0') return 0;
    name[0] = text[0];
    if (text[1] == '\0') return 1;
    // The second character is taken even when it is a blank: "a b" gives 'a' and ' ' and returns
    // 2. Namekey later turns such a blank into 0.
    name[1] = text[1];
    return 2;
}

// Unlike Readescname, this returns the last character used, not the one after it: for (xy with p
// on the letter, the result is p + 3, the y.
const char* Getescname(const char* p, Name& name) {
    name = {0, 0, 0};
    if (p[1] == '\0') return p + 1;
    if (p[1] != '(') {
        name[0] = p[1];
        return p + 1;
    }
    if (p[2] == '\0') return p + 2;
    name[0] = p[2];
    if (p[3] == '\0') return p + 3;
    name[1] = p[3];
    return p + 3;
}

int16_t Atoi16(const char* s) {
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
    bool negative = *s == '-';
    if (*s == '+' || *s == '-') ++s;
    long value = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        // Stops adding digits once the value is past 32768, so long cannot overflow, while the
        // loop still reads the rest. "99999" reaches 99999 and is cut to 32767 below.
        if (value <= 32768) value = value * 10 + (*s - '0');
    }
    if (negative) value = -value;
    if (value > 32767) return 32767;
    if (value < -32768) return -32768;
    return int16_t(value);
}

std::array<char, 2> Namekey(const char* name) {
    std::array<char, 2> key{name[0], 0};
    // The first byte is tested before name[1] is read, as an empty name has nothing after its NUL.
    if (name[0] != '\0' && !isBlank(name[1])) key[1] = name[1];
    return key;
}

namespace {

// A string of the extended language holds at most this many bytes.
constexpr long Maxstringbytes = 1L << 20;

// Ends the run when a string of the extended language would be longer than Maxstringbytes.
void Checklength(Formatter& f, long length) {
    if (!f.language.rules.runaway_guards || length <= Maxstringbytes) return;
    char text[64];
    std::snprintf(text, sizeof text, " string longer than %ld bytes", Maxstringbytes);
    Report(f, Fatal, Positioned, text, nullptr);
}

long Heldlength(const Strptr& slot) {
    return slot ? static_cast<long>(std::strlen(slot.get())) : 0;
}

// Sets value and length together, because appendString writes at row.length instead of measuring
// the string each time. The value must not be null.
const char* holdValue(Strrow& row, Strptr value) {
    row.value = std::move(value);
    row.length = std::strlen(row.value.get());
    return row.value.get();
}

// Stores a value into a row, dropping an enclosing pair of double quotes.
const char* Storevalue(Formatter& f, Strrow& row, const char* value) {
    if (f.language.rules.runaway_guards) {
        const long length = value != nullptr ? static_cast<long>(std::strlen(value)) : 0;
        Checklength(f, length);
        // Counts the new length less the one held, so it has to run before holdValue replaces the
        // old value. A row just opened may hold null, which counts as 0.
        Accountstored(f, length - Heldlength(row.value));
    }
    if (value == nullptr) return holdValue(row, Newstr(f, ""));
    if (value[0] != '"') return holdValue(row, Newstr(f, value));
    std::size_t len = std::strlen(value + 1);
    // For "ab" in quotes, len is 3 and value[3] is the closing quote, so 2 bytes are kept. The len
    // > 0 test keeps a lone quote from being taken as its own closing one.
    if (len > 0 && value[len] == '"') --len;
    return holdValue(row, Newstr(f, value + 1, len));
}

} // namespace

const char* Lookstr(Formatter& f, const char* name, const char* value, int16_t set) {
    static const char empty[] = "";
    const std::string_view key = Aliasedstring(f, Keyview(f, name));
    int at = 0;
    // Strix is -1 after a failed lookup and the row number otherwise. It is set even when set is
    // 0, which appendString relies on.
    f.stores.Strix = Searchname(f.stores.Strtab, f.stores.Strcount, key, at);
    if (f.stores.Strix >= 0) {
        if (set == 0) return f.stores.Strtab[at].value.get();
        return Storevalue(f, f.stores.Strtab[at], value);
    }
    if (set == 0) return empty;
    if (f.stores.Strcount == Guard(f, Maxstrings, Maxextstrings))
        Report(f, Fatal, Positioned, " out of space for string ", Key(key).Text());
    Openrow(f.stores.Strtab, f.stores.Strcount, at);
    ++f.stores.Strcount;
    f.stores.Strtab[at].name = Key(key);
    f.stores.Strix = at;
    return Storevalue(f, f.stores.Strtab[at], value);
}

void Setstr(Formatter& f, const char* name, std::string_view value) {
    Checklength(f, static_cast<long>(value.size()));
    // Storing "" first finds or creates the row, sets Strix and takes the old value off the byte
    // count. The real value then goes in directly, past the quote handling of Storevalue.
    Lookstr(f, name, "", 1);
    Accountstored(f, static_cast<long>(value.size()));
    holdValue(f.stores.Strtab[f.stores.Strix], Newstr(f, value.data(), value.size()));
}

void appendString(Formatter& f, const char* name, std::string_view tail) {
    Lookstr(f, name, nullptr, 0);
    if (f.stores.Strix < 0) {
        Setstr(f, name, tail);
        return;
    }
    // The value keeps room to grow, twice what it holds: a string grown in small steps by a
    // loop costs time linear in its length, not quadratic.
    const std::size_t tail_bytes = tail.substr(0, tail.find('\0')).size();
    Strrow& row = f.stores.Strtab[f.stores.Strix];
    // A length that does not end the value (a damaged state) is measured again.
    if (row.length >= malloc_usable_size(row.value.get()) || row.value[row.length] != '\0')
        row.length = std::strlen(row.value.get());
    const std::size_t length = row.length + tail_bytes;
    Checklength(f, static_cast<long>(length));
    Accountstored(f, static_cast<long>(tail_bytes));
    if (length + 1 > malloc_usable_size(row.value.get())) {
        // A string of 10 bytes that gains 5 needs 16 with its NUL but gets max(16, 36) = 36, so
        // the next small appends need no realloc.
        const std::size_t room = std::max(length + 1, 2 * row.length + 16);
        char* grown = static_cast<char*>(std::realloc(row.value.get(), room));
        if (grown == nullptr)
            Report(f, Fatal, Positioned, " Newstr out of malloc space at ", Key(name).Text());
        (void)row.value.release();
        // The old pointer was released first because realloc has already disposed of that block;
        // reset would otherwise free it a second time.
        row.value.reset(grown);
    }
    // row.length is still the old length here, so the tail overwrites the old NUL. It is updated
    // last.
    std::memcpy(row.value.get() + row.length, tail.data(), tail_bytes);
    row.value[length] = '\0';
    row.length = length;
}

// Strix is not adjusted, so look a name up again before using it after a deletion.
void Delstr(Formatter& f, int index) {
    if (index < 0 || index >= f.stores.Strcount) reportBadIndex(f, "Delstr", index);
    Closerow(f.stores.Strtab, f.stores.Strcount, index);
    --f.stores.Strcount;
}

} // namespace norva
