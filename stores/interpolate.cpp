#include "stores/interpolate.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/report.h"
#include "base/state.h"
#include "stores/builtin.h"
#include "stores/lex.h"
#include "stores/read.h"
#include "stores/strings.h"

namespace norva {

namespace {

// Strings that name strings: the depth at which a string that names itself stops.
constexpr int Maxdepth = 50;
// The bounds of one interpolation, as in the text pass: a string that names itself more than
// once would otherwise grow without end, or take exponential time within the depth.
constexpr int Maxstrings = 20000;
constexpr std::size_t Maxlength = 1 << 20;

struct Budget {
    int strings = 0;
    bool spent = false;
};

// False, with a message the first time, when one more string would exceed the bounds.
bool Afford(Formatter& f, Budget& budget, const std::string& out) {
    if (!budget.spent && ++budget.strings <= Maxstrings && out.size() <= Maxlength) return true;
    if (!budget.spent) Report(f, Warning, Positioned, " too many interpolations", nullptr);
    budget.spent = true;
    return false;
}

// The value of register name (stepped by sign), as an interpolation writes it.
void Appendregister(Formatter& f, std::string& out, std::string_view name, char sign) {
    if (std::string text; Builtintext(f, name, text)) {
        out += text;
        return;
    }
    int value = 0;
    Registervalue(f, name, sign, value);
    out += std::to_string(value);
}

void Append(Formatter& f, std::string& out, std::string_view text, int depth, Budget& budget) {
    const std::string copy(text); // the scan needs a NUL at the end
    const char* p = copy.c_str();
    std::string name;
    while (*p != '\0') {
        if (*p != '\\') {
            const char* next = std::strchr(p, '\\');
            if (next == nullptr) next = p + std::strlen(p);
            out.append(p, static_cast<std::size_t>(next - p));
            p = next;
            continue;
        }
        const char letter = p[1];
        if (letter == '*' && depth < Maxdepth) {
            p = Readname(f, p + 1, name);
            if (Afford(f, budget, out))
                Append(f, out, Lookstr(f, name.c_str(), nullptr, 0), depth + 1, budget);
            continue;
        }
        if (letter == 'n') {
            const char sign = p[2] == '+' || p[2] == '-' ? p[2] : '\0';
            const char* at = p + (sign ? 2 : 1);
            if (std::string_view plain; Readplainname(f, at, plain)) {
                p = at;
                Appendregister(f, out, plain, sign);
                continue;
            }
            p = Readname(f, at, name);
            Appendregister(f, out, name, sign);
            continue;
        }
        const char* end = Skipescape(p);
        out.append(p, static_cast<std::size_t>(end - p));
        p = end;
    }
}

} // namespace

std::string Argumentname(Formatter& f, std::string_view word) {
    if (word.find('\\') == std::string_view::npos) return std::string(word);
    return Interpolate(f, word);
}

std::string_view Composename(Formatter& f, std::string_view name, Composedname& out) {
    std::size_t length = 0;
    auto put = [&](std::string_view text) {
        if (length + text.size() >= out.size()) return false;
        std::memcpy(out.data() + length, text.data(), text.size());
        length += text.size();
        return true;
    };
    const char* const end = name.data() + name.size();
    for (const char* p = name.data(); p < end;) {
        const char* next = static_cast<const char*>(std::memchr(p, '\\', end - p));
        if (!put({p, static_cast<std::size_t>((next != nullptr ? next : end) - p)})) return {};
        if (next == nullptr) break;
        // The name within the escape ends inside this name (which is part of a longer line).
        const char* at = next + 1;
        std::string_view inner;
        if (next + 1 == end || next[1] != 'n' || next[2] == '+' || next[2] == '-' ||
            !Readplainname(f, at, inner) || at > end)
            return {};
        if (std::string text; Builtintext(f, inner, text)) return {};
        int value = 0;
        Registervalue(f, inner, '\0', value);
        std::array<char, 16> digits;
        const auto made = std::to_chars(digits.data(), digits.data() + digits.size(), value);
        if (!put({digits.data(), static_cast<std::size_t>(made.ptr - digits.data())})) return {};
        p = at;
    }
    out[length] = '\0';
    return {out.data(), length};
}

const char* Readname(Formatter& f, const char* p, std::string& name) {
    const char* after = Readescname(f, p, name);
    if (name.find('\\') == std::string::npos) return after;
    const Nestinglevel level(f.stores.name_nesting);
    if (level.beyond(Maxnamenesting)) {
        char message[64];
        std::snprintf(message, sizeof message, " names within names nested > %d", Maxnamenesting);
        Report(f, Warning, Positioned, message, nullptr);
        name.clear();
        return after;
    }
    Composedname composed;
    if (const std::string_view plain = Composename(f, name, composed); !plain.empty()) {
        name.assign(plain);
        return after;
    }
    name = Interpolate(f, name);
    return after;
}

std::string Interpolate(Formatter& f, std::string_view text) {
    std::string out;
    Budget budget;
    Append(f, out, text, 0, budget);
    return out;
}

} // namespace norva
