/*
 * Answers reads of number registers, as a value or as text. With Extended set, a name is first
 * looked for in a sorted table of read-only registers, whose values are worked out from the
 * formatter's state at the moment of the read. Other names go to the page's own registers, where a
 * sign also steps the stored value. The text form reads the value first and then applies the
 * register's format: decimal, zero-padded, roman or alphabetic.
 */
#include "names/builtin.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "driver/state.h"
#include "input/registers.h"

namespace norva {

namespace {

// The date of the run: SOURCE_DATE_EPOCH when it is set, so that output can be reproduced.
std::tm Today() {
    std::time_t now = std::time(nullptr);
    // An empty variable counts as unset, and the clock is used.
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch)
        now = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
    std::tm parts{};
    localtime_r(&now, &parts);
    return parts;
}

int Units(double columns, double scale) {
    // The cast drops the fraction: 2.5 columns at a scale of 25 give 62.
    return static_cast<int>(columns * scale);
}

// The position of the current font as the peers number R, I, B and BI.
int Fontposition() {
    switch (Font) {
    case 'I': return 2;
    case 'B': return 3;
    default: return 1;
    }
}

int Adjustmode() {
    return Adjust == 0 ? 0 : 1;
}

// The table holds functions, not values, so it can be constant while each read sees the current
// state. A new entry must keep the byte order of the names ('$' before '%' before '.', capitals
// before small letters), and its first character must be in the list that Builtinregister tests,
// or it is not found.
struct Builtin {
    std::string_view name;
    int (*value)();
};

// Sorted by name for the search.
constexpr Builtin Builtins[] = {
    {"$$", [] { return 0; }},
    {"%", [] { return int(Pageno); }},
    {".$", [] { return Macargcount; }},
    {".H", [] { return Units(1, Scalen); }},
    {".R", [] { return 10000; }},
    {".T", [] { return 1; }},
    {".V", [] { return Units(1, Scalev); }},
    {".Y", [] { return 0; }},
    {".c", [] { return int(Lineno); }},
    {".ce", [] { return int(Cecount); }},
    {".f", [] { return Fontposition(); }},
    {".g", [] { return 1; }},
    {".h", [] { return 0; }},
    {".i", [] { return Units(Indent, Scalen); }},
    {".j", [] { return Adjustmode(); }},
    {".k", [] { return Units(Outwid < 0 ? 0 : Outwid, Scalen); }},
    {".l", [] { return Units(Linelen - Pageoff, Scalen); }},
    {".n", [] { return 0; }},
    {".o", [] { return Units(Pageoff, Scalen); }},
    {".p", [] { return Units(Pagelen, Scalev); }},
    {".s", [] { return 10; }},
    {".t", [] { return Units(Pagelen - Pline + 1, Scalev); }},
    {".u", [] { return int(Fill); }},
    {".v", [] { return Units(1, Scalev); }},
    {".x", [] { return 1; }},
    {".y", [] { return 23; }},
    {".z", [] { return 0; }},
    {"dw", [] { return Today().tm_wday + 1; }},
    {"dy", [] { return Today().tm_mday; }},
    {"mo", [] { return Today().tm_mon + 1; }},
    {"nl", [] { return Units(Pline - 1, Scalev); }},
    {"year", [] { return Today().tm_year + 1900; }},
    {"yr", [] { return Today().tm_year; }},
};

std::string Roman(int value, bool upper) {
    // The subtractive pairs stand in the list in order of size, so taking the largest that fits is
    // enough: 1994 gives m, cm, xc, iv.
    static constexpr std::pair<int, const char*> Digits[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    // Roman digits cannot write zero or negative numbers; these and values from 40000 up come out
    // in decimal.
    if (value <= 0 || value >= 40000) return std::to_string(value);
    std::string text;
    for (const auto& [size, digits] : Digits)
        for (; value >= size; value -= size) text += digits;
    if (upper)
        for (char& c : text) c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string Alphabetic(int value, bool upper) {
    if (value <= 0) return std::to_string(value);
    std::string text;
    // There is no digit for zero, hence the value - 1: 26 is "z", 27 is "aa", and 28 gives 'b',
    // then 'a' in front of it, "ab".
    for (; value > 0; value = (value - 1) / 26)
        text.insert(text.begin(), static_cast<char>((upper ? 'A' : 'a') + (value - 1) % 26));
    return text;
}

std::string Formatted(int value, const char* format) {
    if (format == nullptr || format[0] == '\0') return std::to_string(value);
    switch (format[0]) {
    case 'i':
    case 'I': return Roman(value, format[0] == 'I');
    case 'a':
    case 'A': return Alphabetic(value, format[0] == 'A');
    default: break;
    }
    std::string digits = std::to_string(value < 0 ? -value : value);
    // The length of the format is the least number of digits: with "001", 7 becomes "007" and -7
    // becomes "-007", the sign not counted. Formats of 64 characters or more do not pad.
    const std::size_t width = std::strlen(format);
    if (digits.size() < width && width < 64) digits.insert(0, width - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

} // namespace

bool Builtinregister(std::string_view name, int& value) {
    // Most names a page reads are its own: the read-only ones begin with one of these.
    if (name.empty() || std::string_view(".$%dmny").find(name[0]) == std::string_view::npos)
        return false;
    // The name, if present, lies in [low, high); value is set only when it is found.
    std::size_t low = 0, high = std::size(Builtins);
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        const int order = name.compare(Builtins[mid].name);
        if (order == 0) {
            value = Builtins[mid].value();
            return true;
        }
        if (order < 0)
            high = mid;
        else
            low = mid + 1;
    }
    return false;
}

bool Registervalue(std::string_view name, char sign, int& value) {
    // A built-in hides a page's register of the same name, and the sign has no effect on it.
    if (Extended && Builtinregister(name, value)) return true;
    const int row = Findnum(name);
    if (row < 0) return false;
    Regrow& reg = Regtab[row];
    // The step is stored before the value is read, so each signed read moves the register and
    // returns the new value.
    if (sign == '+') reg.value += reg.increment;
    if (sign == '-') reg.value -= reg.increment;
    value = reg.value;
    return true;
}

std::string Registertext(std::string_view name, char sign) {
    int value = 0;
    // A register that was not set reads as "0", whatever the sign.
    if (!Registervalue(name, sign, value)) return "0";
    // Looked up again only for the format, so the register is not stepped twice. A built-in
    // without a row is written in plain decimal; one whose name also has a row takes that row's
    // format.
    const int row = Findnum(name);
    return Formatted(value, row >= 0 ? Regtab[row].format.get() : nullptr);
}

} // namespace norva
