#include "stores/lex.h"

#include <array>
#include <cstring>
#include <string_view>

namespace norva {

namespace {

// The letters of a kind of escape, as a table of the 256 byte values.
struct Letters {
    std::array<bool, 256> in{};
    constexpr explicit Letters(std::string_view letters) {
        for (char c : letters) in[static_cast<unsigned char>(c)] = true;
    }
    constexpr bool operator()(char c) const { return in[static_cast<unsigned char>(c)]; }
};

// Escapes whose argument is enclosed in a delimiter of the writer's choice: \h'1i'.
constexpr Letters Isdelimited("ABCDHLNRSXZbhlLovwxN");
// Escapes followed by a name: x, (xy or [name].
constexpr Letters Isnamed("*$fFgkmMnVY");

const char* Skipname(const char* p) {
    if (*p == '\0') return p;
    if (*p == '(') {
        ++p;
        for (int i = 0; i < 2 && *p != '\0'; ++i) ++p;
        return p;
    }
    if (*p == '[') {
        const char* end = std::strchr(p, ']');
        return end ? end + 1 : p + std::strlen(p);
    }
    return p + 1;
}

// \s: \s12, \s+2, \s-1, \s(12, \s[12], \s'12'. After a sign one digit is the size.
const char* Skipsize(const char* p) {
    const bool sign = *p == '+' || *p == '-';
    if (sign) ++p;
    if (*p == '(' || *p == '[') return Skipname(p);
    if (*p == '\'' || *p == '"') {
        const char* end = std::strchr(p + 1, *p);
        return end ? end + 1 : p + std::strlen(p);
    }
    if (!sign && *p >= '1' && *p <= '3' && p[1] >= '0' && p[1] <= '9') return p + 2;
    if (*p >= '0' && *p <= '9') return p + 1;
    return p;
}

// Delimited escapes nested deeper than this are not followed inside: their backslash and letter
// are skipped as a plain pair, which bounds the recursion whatever the input.
constexpr int Maxnesting = 64;

const char* Skip(const char* p, int depth) {
    const char c = p[1];
    if (c == '\0') return p + 1;
    const char* q = p + 2;
    if (c == '(' || c == '[') return Skipname(p + 1);
    if (c == 'n' && (*q == '+' || *q == '-')) ++q;
    if (Isnamed(c)) return Skipname(q);
    if (c == 's') return Skipsize(q);
    if (Isdelimited(c) && depth < Maxnesting) {
        if (*q == '\0') return q;
        // The motions take [ and ] around their distance too.
        const char delim = *q == '[' && (c == 'h' || c == 'v') ? ']' : *q;
        for (++q; *q != '\0' && *q != delim;) q = *q == '\\' ? Skip(q, depth + 1) : q + 1;
        return *q != '\0' ? q + 1 : q;
    }
    return q;
}

} // namespace

const char* Skipescape(const char* p) {
    return Skip(p, 0);
}

Braces Countbraces(const char* p) {
    Braces count;
    while ((p = std::strchr(p, '\\')) != nullptr) {
        if (p[1] == '{') ++count.open;
        if (p[1] == '}') ++count.close;
        p = p[1] == '{' || p[1] == '}' ? p + 2 : Skipescape(p);
    }
    return count;
}

void Splitargs(const char* p, std::vector<std::string>& args) {
    for (;;) {
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == '\0' || (p[0] == '\\' && p[1] == '"')) return;
        std::string& arg = args.emplace_back();
        if (*p == '"') {
            for (++p; *p != '\0';) {
                if (*p == '\\') {
                    if (p[1] == '"') return;
                    if (p[1] == 't') { // copy mode reads \t as a tab
                        arg += '\t';
                        p += 2;
                        continue;
                    }
                    const char* end = Skipescape(p);
                    arg.append(p, static_cast<std::size_t>(end - p));
                    p = end;
                    continue;
                }
                if (*p == '"') {
                    if (p[1] != '"') {
                        ++p;
                        break;
                    }
                    ++p; // two double quotes stand for one
                }
                arg += *p++;
            }
            continue;
        }
        // A tab inside an argument is part of it, as the peers read macro lines.
        while (*p != '\0' && *p != ' ') {
            if (*p == '\\') {
                if (p[1] == '"') return;
                if (p[1] == 't') {
                    arg += '\t';
                    p += 2;
                    continue;
                }
                const char* end = Skipescape(p);
                arg.append(p, static_cast<std::size_t>(end - p));
                p = end;
            } else {
                arg += *p++;
            }
        }
    }
}

bool Afterbackslash(const char* line, char c) {
    for (const char* p = std::strchr(line, c); p != nullptr; p = std::strchr(p + 1, c))
        if (p > line && p[-1] == '\\') return true;
    return false;
}

} // namespace norva
