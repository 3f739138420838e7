/*
 * Expands the \* and \n escapes of a text in one forward scan and copies the rest through. Append
 * calls itself on the value of each string it meets, and one Budget handed down by reference
 * bounds the whole expansion. Names are read by Readname, which may call Interpolate again for a
 * name that itself holds escapes; the counter name_nesting in the stores bounds that second loop.
 * Messagetext works on the finished expansion, so its own escapes are resolved last.
 */
#include "stores/interpolate.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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
// Counted in bytes (1048576) and tested before a string is put in, so the result may end somewhat
// longer.
constexpr std::size_t Maxlength = 1 << 20;

// Shared by all depths of one Interpolate call; the next call starts afresh.
struct Budget {
    int strings = 0;
    bool spent = false;
};

// False, with a message the first time, when one more string would exceed the bounds.
bool Afford(Formatter& f, Budget& budget, const std::string& out) {
    // The 20000th string still passes and the 20001st fails. Once spent is set the count no longer
    // matters: later strings are refused without another message.
    if (!budget.spent && ++budget.strings <= Maxstrings && out.size() <= Maxlength) return true;
    if (!budget.spent) Report(f, Warning, Positioned, " too many interpolations", nullptr);
    budget.spent = true;
    return false;
}

// Appends the expansion of text to out. A string's value is scanned in turn at depth + 1, while a
// register's text goes in unscanned.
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
        if (letter == '*') {
            // A string too deep inside strings is a runaway too: it is dropped, so that what
            // comes out holds no string to interpolate again.
            p = Readname(f, p + 1, name);
            // With the count at its limit the increment in Afford overshoots, so this string and
            // the later ones of the whole call are dropped; registers are still put in.
            if (depth >= Maxdepth) budget.strings = Maxstrings;
            // Here p is already past the name, so a refused escape vanishes and the scan goes on
            // behind it.
            if (!Afford(f, budget, out)) continue;
            if (name.find(' ') == std::string::npos)
                Append(f, out, Lookstr(f, name.c_str(), nullptr, 0), depth + 1, budget);
            else
                Append(f, out, Stringcall(f, name), depth + 1, budget);
            continue;
        }
        if (letter == 'n') {
            const char sign = p[2] == '+' || p[2] == '-' ? p[2] : '\0';
            // The name readers expect the character just before the name: the n itself, or the
            // sign in \n+x.
            const char* at = p + (sign ? 2 : 1);
            if (std::string_view plain; Readplainname(f, at, plain)) {
                p = at;
                out += Registertext(f, plain, sign);
                continue;
            }
            p = Readname(f, at, name);
            out += Registertext(f, name, sign);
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

// Builds the name piece by piece in out; the view returned points into that buffer and lives no
// longer than it.
std::string_view Composename(Formatter& f, std::string_view name, Composedname& out) {
    std::size_t length = 0;
    auto put = [&](std::string_view text) {
        // Keeps a byte free for the NUL: with 60 characters in, 3 more fit (63) and 4 do not (64).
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
        // A signed register is refused because Readname falls back to Interpolate, which reads the
        // name from its start: a register stepped here would be stepped twice.
        if (next + 1 == end || next[1] != 'n' || next[2] == '+' || next[2] == '-' ||
            !Readplainname(f, at, inner) || at > end)
            return {};
        if (!put(Registertext(f, inner, '\0'))) return {};
        p = at;
    }
    out[length] = '\0';
    return {out.data(), length};
}

const char* Readname(Formatter& f, const char* p, std::string& name) {
    const char* after = Readescname(f, p, name);
    if (name.find('\\') == std::string::npos) return after;
    // Interpolate starts again at depth 0 with a new Budget, so neither stops names within names;
    // this counter does.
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

// Replaces the arguments in the string's value but leaves its other escapes for Append to
// interpolate. With the call "x a b", a value of \$2-\$1 gives b-a.
std::string Stringcall(Formatter& f, const std::string& call) {
    const std::size_t blank = call.find(' ');
    if (blank == std::string::npos) return Lookstr(f, call.c_str(), nullptr, 0);
    const std::string name = call.substr(0, blank);
    const std::string value = Lookstr(f, name.c_str(), nullptr, 0);
    // The name takes place 0, so that the digit after \$ is directly the index.
    std::vector<std::string> args{name};
    Splitargs(call.c_str() + blank, args);
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // The middle test is true when the backslash is the last character, which is then copied
        // as it is.
        if (value[i] != '\\' || i + 2 >= value.size() + 1 || value[i + 1] != '$') {
            out += value[i];
            continue;
        }
        const char kind = i + 2 < value.size() ? value[i + 2] : '\0';
        if (kind >= '0' && kind <= '9') {
            const auto k = static_cast<std::size_t>(kind - '0');
            // An argument that was not given leaves nothing behind.
            if (k < args.size()) out += args[k];
            i += 2;
        } else if (kind == '*' || kind == '@') {
            // Starts at 1 to leave out the name; \$@ puts double quotes around each argument, \$*
            // does not.
            for (std::size_t k = 1; k < args.size(); ++k) {
                if (k > 1) out += ' ';
                out += kind == '@' ? '"' + args[k] + '"' : args[k];
            }
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

std::string Interpolate(Formatter& f, std::string_view text) {
    std::string out;
    Budget budget;
    Append(f, out, text, 0, budget);
    return out;
}

std::string Messagetext(Formatter& f, const char* text) {
    const std::string interpolated = Interpolate(f, text);
    std::string out;
    for (const char* p = interpolated.c_str(); *p != '\0';) {
        if (p[0] != '\\' || (p[1] != '\\' && p[1] != '$' && p[1] != 't')) {
            out += *p++;
            continue;
        }
        if (p[1] != '$') {
            out += p[1] == 't' ? '\t' : '\\';
            p += 2;
            continue;
        }
        // \$n, \$(nn, \$[n], \$*, \$@, \$^: an argument of no macro.
        p += 2;
        if (*p == '(') {
            // Passes the parenthesis and up to two characters of the name, stopping early at the
            // end of the text.
            for (int i = 0; i < 3 && *p != '\0'; ++i) ++p;
        } else if (*p == '[') {
            while (*p != '\0' && *p != ']') ++p;
            if (*p == ']') ++p;
        } else if (*p != '\0') {
            ++p;
        }
    }
    return out;
}

} // namespace norva
