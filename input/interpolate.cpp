/*
 * Expands string and number-register escapes in a piece of text and copies its other escapes
 * through unchanged. A string's value is scanned in turn, one level deeper, while a register's
 * value goes out as plain digits. Names may hold escapes too, so Readname and Interpolate call
 * each other.
 */
#include "input/interpolate.h"

#include <string>

#include "input/lex.h"
#include "input/strings.h"
#include "names/builtin.h"
#include "names/read.h"

namespace norva {

namespace {

// Strings that name strings: the depth at which a string that names itself stops.
constexpr int Maxdepth = 50;

void Append(std::string& out, std::string_view text, int depth) {
    const std::string copy(text); // the scan needs a NUL at the end
    const char* p = copy.c_str();
    std::string name;
    while (*p != '\0') {
        if (*p != '\\') {
            out += *p++;
            continue;
        }
        const char letter = p[1];
        // At the depth limit the escape falls through to the copy below and stays in the output as
        // written.
        if (letter == '*' && depth < Maxdepth) {
            p = Readname(p + 1, name);
            Append(out, Lookstr(name.c_str(), nullptr, 0), depth + 1);
            continue;
        }
        if (letter == 'n') {
            const char sign = p[2] == '+' || p[2] == '-' ? p[2] : '\0';
            // Readname starts one character before the name: at the n in \nx, at the sign in \n+x.
            p = Readname(p + (sign ? 2 : 1), name);
            int value = 0;
            Registervalue(name, sign, value);
            out += std::to_string(value);
            continue;
        }
        const char* end = Skipescape(p);
        out.append(p, static_cast<std::size_t>(end - p));
        p = end;
    }
}

} // namespace

const char* Readname(const char* p, std::string& name) {
    const char* after = Readescname(p, name);
    if (name.find('\\') != std::string::npos) name = Interpolate(name);
    return after;
}

std::string Interpolate(std::string_view text) {
    std::string out;
    Append(out, text, 0);
    return out;
}

} // namespace norva
