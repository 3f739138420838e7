#include "stores/builtin.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "base/state.h"
#include "stores/registers.h"

namespace norva {

namespace {

// The date of the run: SOURCE_DATE_EPOCH when it is set, so that output can be reproduced.
std::tm Today() {
    std::time_t now = std::time(nullptr);
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch)
        now = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
    std::tm parts{};
    localtime_r(&now, &parts);
    return parts;
}

int Units(double columns, double scale) {
    return static_cast<int>(columns * scale);
}

// The position of the current font as the peers number R, I, B and BI.
int Fontposition(Formatter& f) {
    switch (f.env.Font) {
    case 'I': return 2;
    case 'B': return 3;
    case Bolditalic: return 4;
    default: return 1;
    }
}

int Adjustmode(Formatter& f) {
    return f.env.Adjust == 0 ? 0 : 1;
}

// A name of at most four characters as one number, for the switch below.
constexpr std::uint32_t Packed(std::string_view name) {
    std::uint32_t key = 0;
    for (char c : name) key = key << 8 | static_cast<unsigned char>(c);
    return key;
}

std::string Roman(int value, bool upper) {
    static constexpr std::pair<int, const char*> Digits[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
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
    const std::size_t width = std::strlen(format);
    if (digits.size() < width && width < 64) digits.insert(0, width - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

} // namespace

bool Builtinregister(Formatter& f, std::string_view name, int& value) {
    if (name.empty() || name.size() > 4) return false;
    switch (Packed(name)) {
    case Packed("$$"): value = 0; break;
    case Packed("%"): value = f.page.Pageno; break;
    case Packed(".$"): value = f.stores.Macargcount; break;
    case Packed(".H"): value = Units(1, f.text.Scalen); break;
    case Packed(".R"): value = 10000; break;
    case Packed(".T"): value = 1; break;
    case Packed(".V"): value = Units(1, f.text.Scalev); break;
    case Packed(".Y"): value = 0; break;
    case Packed(".c"): value = f.input.Lineno; break;
    case Packed(".ce"): value = f.env.Cecount; break;
    case Packed(".f"): value = Fontposition(f); break;
    case Packed(".g"): value = 1; break;
    case Packed(".h"): value = 0; break;
    case Packed(".hla"): value = 0; break; // a string: Registertext gives the language
    case Packed(".hlc"): value = f.env.Hlc; break;
    case Packed(".hlm"): value = f.env.Hlm; break;
    case Packed(".hy"): value = f.env.Hymode; break;
    case Packed(".hym"): value = Units(f.env.Hym, f.text.Scalen); break;
    case Packed(".hys"): value = Units(f.env.Hys, f.text.Scalen); break;
    case Packed(".i"): value = Units(f.env.Indent, f.text.Scalen); break;
    case Packed(".j"): value = Adjustmode(f); break;
    case Packed(".k"): value = Units(f.env.Outwid < 0 ? 0 : f.env.Outwid, f.text.Scalen); break;
    case Packed(".l"): value = Units(f.env.Linelen - f.page.Pageoff, f.text.Scalen); break;
    case Packed(".n"): value = 0; break;
    case Packed(".o"): value = Units(f.page.Pageoff, f.text.Scalen); break;
    case Packed(".p"): value = Units(f.page.Pagelen, f.text.Scalev); break;
    case Packed(".s"): value = 10; break;
    case Packed(".t"): value = Units(f.page.Pagelen - f.page.Pline + 1, f.text.Scalev); break;
    case Packed(".u"): value = f.env.Fill; break;
    case Packed(".v"): value = Units(1, f.text.Scalev); break;
    case Packed(".x"): value = 1; break;
    case Packed(".y"): value = 23; break;
    case Packed(".z"): value = 0; break;
    case Packed("dw"): value = Today().tm_wday + 1; break;
    case Packed("dy"): value = Today().tm_mday; break;
    case Packed("mo"): value = Today().tm_mon + 1; break;
    case Packed("nl"): value = Units(f.page.Pline - 1, f.text.Scalev); break;
    case Packed("year"): value = Today().tm_year + 1900; break;
    case Packed("yr"): value = Today().tm_year; break;
    default: return false;
    }
    return true;
}

bool Builtintext(const Formatter& f, std::string_view name, std::string& text) {
    if (name != ".hla") return false;
    text = f.env.Hylang;
    return true;
}

bool Registervalue(Formatter& f, std::string_view name, char sign, int& value) {
    if (f.language.rules.builtin_registers && Builtinregister(f, name, value)) return true;
    const int row = Findnum(f, name);
    if (row < 0) return false;
    Regrow& reg = f.stores.Regtab[row];
    if (sign == '+') reg.value += reg.increment;
    if (sign == '-') reg.value -= reg.increment;
    value = reg.value;
    return true;
}

std::string Formatnumber(int value, const char* format) {
    return Formatted(value, format);
}

std::string Registertext(Formatter& f, std::string_view name, char sign) {
    int value = 0;
    if (!Registervalue(f, name, sign, value)) return "0";
    if (std::string text; Builtintext(f, name, text)) return text;
    const int row = Findnum(f, name);
    return Formatted(value, row >= 0 ? f.stores.Regtab[row].format.get() : nullptr);
}

} // namespace norva
