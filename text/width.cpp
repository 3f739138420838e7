/*
 * Measures how many columns a text with escapes takes, without building any word or sending
 * output. Width walks the text from left to right, counting plain characters itself and handing
 * each escape to Escapewidth, whose result it adds to the total. Interpolated strings and the text
 * inside \w come back to Width one level deeper, so the two functions recurse through each other
 * with depth as the only brake.
 */
#include "text/width.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "base/state.h"
#include "stores/builtin.h"
#include "stores/interpolate.h"
#include "stores/lex.h"
#include "stores/read.h"
#include "stores/strings.h"
#include "text/characters.h"
#include "text/numbers.h"

namespace norva {

namespace {

// Both \* and \w go one level deeper; at this depth they measure 0, so a string that names itself
// still comes to an end.
constexpr int Maxdepth = 20; // strings within strings

int Width(Formatter& f, const char* p, int depth);

int Charwidth(Formatter& f, const std::string& name) {
    std::string bytes;
    int width = 0;
    return Namedtext(f, name, bytes, width) ? width : 0;
}

// The distance of \h'expr' in columns.
int Motion(Formatter& f, const char* escape, const char* end) {
    // Four bytes are the backslash, the letter and two delimiters: \h'3' is five bytes long, which
    // leaves one byte of expression at offset 3.
    if (escape[2] == '\0' || end - escape < 4) return 0;
    std::string expr(escape + 3, static_cast<std::size_t>(end - escape - 4));
    const char* p = expr.c_str();
    if (*p == '|') return 0; // an absolute position has no width of its own
    double units = 0;
    if (!Evalexpr(f, p, f.text.Scalen, units) || f.text.Scalen <= 0) return 0;
    // Halves round away from zero: at 24 units a column, 60 units give 3 columns and -60 give -3.
    return saturatedInt(std::round(units / f.text.Scalen));
}

int Escapewidth(Formatter& f, const char* p, const char* end, int depth) {
    std::string name;
    switch (p[1]) {
    case '(':
    case '[': Readescname(f, p, name); return Charwidth(f, name);
    case '*':
        if (depth >= Maxdepth) return 0;
        Readname(f, p + 1, name);
        return Width(f, Lookstr(f, name.c_str(), nullptr, 0), depth + 1);
    case 'n': {
        // Readname is given the character before the name, so a sign, if there is one, takes the
        // place of the n.
        const char* q = p[2] == '+' || p[2] == '-' ? p + 2 : p + 1;
        Readname(f, q, name);
        return static_cast<int>(Registertext(f, name, '\0').size());
    }
    case 'h': return Motion(f, p, end);
    case 'l': return Motion(f, p, end);
    case 'w': {
        // The digits of the width of the text inside, which is what the escape prints.
        if (depth >= Maxdepth || end - p < 4) return 0;
        const std::string text(p + 3, static_cast<std::size_t>(end - p - 4));
        // Width counts columns, but \w prints units: five columns at 24 units each print as 120,
        // which is 3 columns wide.
        const long units = std::lround(Width(f, text.c_str(), depth + 1) * f.text.Scalen);
        return static_cast<int>(std::to_string(units).size());
    }
    case 'A':
    case 'B': // a digit, 1 or 0
    case 'o':
    case 'b':
    case 'e':
    case 'E':
    case '\\':
    case '-':
    case '\'':
    case '`':
    case '.':
    case ' ':
    case '~':
    case '0':
    case '_':
    case 't': return 1;
    case 'C': {
        if (end - p < 4) return 0;
        return Charwidth(f, std::string(p + 3, static_cast<std::size_t>(end - p - 4)));
    }
    case 'N': {
        if (end - p < 4) return 0;
        const int code =
            std::atoi(std::string(p + 3, static_cast<std::size_t>(end - p - 4)).c_str());
        // Codes outside printable ASCII are looked up by name, so \N'233' is measured as the
        // character char233.
        return code >= 32 && code <= 126 ? 1 : Charwidth(f, "char" + std::to_string(code));
    }
    default: break;
    }
    // Letters of escapes that print nothing; any other escaped character prints itself.
    static constexpr std::string_view Silent = "fFsmMk&)|^{}c%:/,duvxXYVgjOzZDHSR!?prLN$\"#";
    return Silent.find(p[1]) != std::string_view::npos ? 0 : 1;
}

int Width(Formatter& f, const char* p, int depth) {
    int width = 0;
    while (*p != '\0') {
        if (*p != '\\') {
            // Without encoded input, a byte from 0x80 up counts as one column like any other.
            if (static_cast<unsigned char>(*p) >= 0x80 && f.language.rules.encoded_input) {
                std::string bytes;
                int columns = 0;
                p += Inputtext(f, p, bytes, columns);
                width += columns;
                continue;
            }
            ++width;
            ++p;
            continue;
        }
        const char* end = Skipescape(p);
        // A leftward motion is negative, so the total can shrink and even end below zero.
        width += Escapewidth(f, p, end, depth);
        // \z: the character after it takes no room.
        if (p[1] == 'z' && *end != '\0') end = *end == '\\' ? Skipescape(end) : end + 1;
        p = end;
    }
    return width;
}

} // namespace

int Textwidth(Formatter& f, std::string_view text) {
    // Width stops at a NUL, which a string_view need not have; the copy supplies it.
    const std::string copy(text);
    return Width(f, copy.c_str(), 0);
}

} // namespace norva
