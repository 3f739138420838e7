#include "stores/strings.h"

#include <cstring>

#include "base/chars.h"
#include "base/report.h"

namespace norva {

Strptr Newstr(const char* s) {
    return Newstr(s, std::strlen(s));
}

Strptr Newstr(const char* s, std::size_t n) {
    Strptr copy(static_cast<char*>(std::malloc(n + 1)));
    if (!copy) Report(Fatal, Positioned, " Newstr out of malloc space at ", s);
    std::memcpy(copy.get(), s, n);
    copy[n] = '\0';
    return copy;
}

int16_t Freestr(Strptr& s) {
    s.reset();
    return 0;
}

const char* Field(int16_t n, const char* line, int16_t copy) {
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
    Fieldstr.reset();
    Fieldstr.reset(static_cast<char*>(std::malloc(len + 1)));
    if (!Fieldstr) Report(Fatal, Positioned, " Field out of string space", nullptr);
    std::memcpy(Fieldstr.get(), p, len);
    Fieldstr[len] = '\0';
    return Fieldstr.get();
}

int16_t Getname(const char* text, Name& name) {
    name = {0, 0, 0};
    while (*text == ' ') ++text;
    if (*text == '\0') return 0;
    name[0] = text[0];
    if (text[1] == '\0') return 1;
    name[1] = text[1];
    return 2;
}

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
        if (value <= 32768) value = value * 10 + (*s - '0');
    }
    if (negative) value = -value;
    if (value > 32767) return 32767;
    if (value < -32768) return -32768;
    return int16_t(value);
}

std::array<char, 2> Namekey(const char* name) {
    std::array<char, 2> key{name[0], 0};
    if (name[0] != '\0' && !isBlank(name[1])) key[1] = name[1];
    return key;
}

namespace {

// Stores a value into a row, dropping an enclosing pair of double quotes.
const char* Storevalue(Strptr& slot, const char* value) {
    if (value == nullptr) {
        slot = Newstr("");
        return slot.get();
    }
    if (value[0] != '"') {
        slot = Newstr(value);
        return slot.get();
    }
    std::size_t len = std::strlen(value + 1);
    if (len > 0 && value[len] == '"') --len;
    slot = Newstr(value + 1, len);
    return slot.get();
}

} // namespace

const char* Lookstr(const char* name, const char* value, int16_t set) {
    static const char empty[] = "";
    const std::string_view key = Keyview(name);
    int at = 0;
    Strix = Searchname(Strtab, Strcount, key, at);
    if (Strix >= 0) {
        if (set == 0) return Strtab[at].value.get();
        return Storevalue(Strtab[at].value, value);
    }
    if (set == 0) return empty;
    if (Strcount == Limit(Maxstrings))
        Report(Fatal, Positioned, " out of space for string ", Key(key).Text());
    Openrow(Strtab, Strcount, at);
    ++Strcount;
    Strtab[at].name = Key(key);
    Strix = at;
    return Storevalue(Strtab[at].value, value);
}

void Setstr(const char* name, std::string_view value) {
    Lookstr(name, "", 1);
    Strtab[Strix].value = Newstr(value.data(), value.size());
}

void Delstr(int index) {
    if (index < 0 || index >= Strcount) reportBadIndex("Delstr", index);
    Closerow(Strtab, Strcount, index);
    --Strcount;
}

} // namespace norva
