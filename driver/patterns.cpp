/*
 * Compiles a fixed table of regular expressions and matches text against the row picked by its
 * index; until Compilepatterns has run, Matchpat gives 0 for every row.
 */
#include "driver/patterns.h"

#include "driver/report.h"

namespace norva {

// Matchpat picks a row by its position, so moving or inserting one changes what the later indexes
// match.
std::array<Patrow, Npatterns> Patterns{{
    {R"(^[.'](i[ef]|el))", nullptr},
    {R"(^[.']i[ef] !)", nullptr},
    {R"(^[.']i[ef] !?\\n\(\.\$(>|>=|=|<|<=)[0-9] )", nullptr},
    {R"(^[.']i[ef] !?'\\\$[0-9]'[^']*' )", nullptr},
    {R"(^[.']i[ef] !?[nt] )", nullptr},
    {R"(\\\$[0-9])", nullptr},
    {"^[ \t]*$", nullptr},
    {"\\\\|\t|-|  ", nullptr},
    {R"([.!?:][]\)'\"\*]*$)", nullptr},
    {",fP", nullptr},
    {",tP", nullptr},
    {"^(ta|ll|ls|lt|in|ti|po|ne|sp|pl|nr)", nullptr},
    {"^(ll|ls|lt|in|ti|po|pl)", nullptr},
    {R"([]\)'\"\*])", nullptr},
    {"^(LH|CH|RH|LF|CF|RF)", nullptr},
    {R"(^[.']i[ef])", nullptr},
}};

void Compilepatterns() {
    for (auto& row : Patterns) {
        row.prog = regcomp(row.text);
        if (!row.prog) Report(Warning, Plain, row.text, " regcomp failure");
    }
}

int16_t Matchpat(int pattern, const char* subject) {
    Cprog* prog = Patterns[pattern].prog.get();
    // A row not yet compiled, or whose compilation failed, has no program and never reaches
    // regmatch.
    return prog ? regmatch(prog, subject) : 0;
}

} // namespace norva
