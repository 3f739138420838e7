/*
 * Answers what form a line has, in two ways. Matchpat runs a regular expression from Patterntexts,
 * compiled at first use and kept in the formatter's state. The other functions compare bytes
 * directly and need no formatter, so their answers must change together with the patterns they
 * stand in for.
 */
#include "base/patterns.h"

#include <array>
#include <cstring>
#include <string_view>

#include "base/report.h"

namespace norva {

const std::array<const char*, Npatterns> Patterntexts{
    R"(^[.'](i[ef]|el))",
    R"(^[.']i[ef] !)",
    R"(^[.']i[ef] !?\\n\(\.\$(>|>=|=|<|<=)[0-9] )",
    R"(^[.']i[ef] !?'\\\$[0-9]'[^']*' )",
    R"(^[.']i[ef] !?[nt] )",
    R"(\\\$[0-9])",
    "^[ \t]*$",
    "\\\\|\t|-|  ",
    R"([.!?:][]\)'\"\*]*$)",
    ",fP",
    ",tP",
    "^(ta|ll|ls|lt|in|ti|po|ne|sp|pl|nr)",
    "^(ll|ls|lt|in|ti|po|pl)",
    R"([]\)'\"\*])",
    "^(LH|CH|RH|LF|CF|RF)",
    R"(^[.']i[ef])",
};

namespace {

void Compile(Formatter& f, int pattern) {
    // Set before the outcome is known, so that Matchpat does not retry a pattern that failed: the
    // null program then answers 0 and the warning is not repeated.
    f.patterns.compiled[pattern] = true;
    f.patterns.prog[pattern] = regcomp(Patterntexts[pattern]);
    if (!f.patterns.prog[pattern])
        Report(f, Warning, Plain, Patterntexts[pattern], " regcomp failure");
}

} // namespace

void Compilepatterns(Formatter& f) {
    for (int pattern = 0; pattern < Npatterns; ++pattern) Compile(f, pattern);
}

int16_t Matchpat(Formatter& f, int pattern, const char* subject) {
    if (!f.patterns.compiled[pattern]) Compile(f, pattern);
    Cprog* prog = f.patterns.prog[pattern].get();
    return prog ? regmatch(prog, subject) : 0;
}

const char* Plainend(const char* line, bool high) {
    // 1 for the bytes that need the scan, 2 for a blank, which needs it when another follows,
    // 3 for the bytes from 0x80 on.
    static constexpr std::array<unsigned char, 256> Kind = [] {
        std::array<unsigned char, 256> kind{};
        kind['\\'] = kind['\t'] = kind['-'] = 1;
        kind[' '] = 2;
        for (int c = 0x80; c < 0x100; ++c) kind[c] = 3;
        return kind;
    }();
    const char* p = line;
    for (; *p != '\0'; ++p) {
        // The cast keeps bytes from 0x80 on from becoming negative indexes where char is signed.
        const unsigned char kind = Kind[static_cast<unsigned char>(*p)];
        if (kind == 0) continue;
        // "a b" passes and "a  b" does not; p[1] is at worst the terminator.
        if (kind == 1 || (kind == 2 && p[1] == ' ') || (kind == 3 && high)) return nullptr;
    }
    return p;
}

bool Needsscan(const char* line) {
    return Plainend(line, false) == nullptr;
}

// Compares two characters after each comma, so ",fPx" also holds "fP", as with the unanchored
// pattern.
bool Hastrapname(const char* traps, const char* name) {
    for (const char* p = std::strchr(traps, ','); p != nullptr; p = std::strchr(p + 1, ','))
        if (p[1] == name[0] && p[2] == name[1]) return true;
    return false;
}

bool Isheaderpart(const char* word) {
    const char first = word[0];
    const char second = first != '\0' ? word[1] : '\0';
    // Three first letters by two second ones give exactly the six names of Phfpart; what follows
    // them is not looked at.
    return (first == 'L' || first == 'C' || first == 'R') && (second == 'H' || second == 'F');
}

bool Isconditionline(const char* line) {
    if (line[0] != '.' && line[0] != '\'') return false;
    return (line[1] == 'i' && (line[2] == 'e' || line[2] == 'f')) ||
           (line[1] == 'e' && line[2] == 'l');
}

bool Isnumericrequest(const char* name) {
    static constexpr std::string_view Names[] = {"ta", "ll", "ls", "lt", "in", "ti",
                                                 "po", "ne", "sp", "pl", "nr"};
    // Both characters must exist before the table is compared; longer names match by their first
    // two.
    if (name[0] == '\0' || name[1] == '\0') return false;
    for (std::string_view known : Names)
        if (name[0] == known[0] && name[1] == known[1]) return true;
    return false;
}

bool Endssentence(const char* line) {
    // Steps back over closing characters: for a line ending in .") it drops the parenthesis and
    // the quote, then tests the full stop. A line of closing characters alone leaves end at line
    // and answers false.
    const char* end = line + std::strlen(line);
    while (end > line && Isclosing(end[-1])) --end;
    return end > line && std::strchr(".!?:", end[-1]) != nullptr;
}

} // namespace norva
