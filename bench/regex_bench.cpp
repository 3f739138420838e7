// Matching the formatter's pattern table against the lines of a typical manual page source.
#include "base/patterns.h"
#include "regex/regex.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace {

// The backslashes are doubled for C++ only: \\fI reaches the matcher as \fI.
const char* const kPage[] = {
    ".TH SORTLINES 1 \"March 1994\" \"Local tools\"",
    ".SH NAME",
    "sortlines \\- sort the lines of text files",
    ".SH SYNOPSIS",
    ".B sortlines",
    "[\\fIOPTION\\fR]... [\\fIFILE\\fR]...",
    ".SH DESCRIPTION",
    "Write the sorted concatenation of all FILEs to the standard output.",
    "With no FILE, or when FILE is \\-, read the standard input.",
    ".PP",
    "Mandatory arguments to long options are mandatory for short options too.",
    ".TP",
    "\\fB\\-b\\fR, \\fB\\-\\-ignore\\-leading\\-blanks\\fR",
    "ignore leading blanks",
    ".TP",
    "\\fB\\-f\\fR, \\fB\\-\\-ignore\\-case\\fR",
    "fold lower case to upper case characters.",
    ".if n .ds Q \\&\"",
    ".ie \\n(.$>1 .RS \\$2",
    ".el .RS",
    ".if '\\$1'' .tm no argument given",
    "",
    "   ",
    ".in +4",
    ".sp 1",
    ".ll 6.5i",
    "Fields are separated by the empty string between a non\\-blank",
    "character and a blank one.  Keys may overlap (see above).",
    "\tcolumn one\tcolumn two",
    ".nr PD 1v",
    "The exit status is 0 on success; otherwise it is 2: \"trouble\".",
    ".SH \"SEE ALSO\"",
    ".BR uniq (1),",
    ".BR comm (1)",
};

using Programs = std::array<std::unique_ptr<norva::Cprog>, norva::Npatterns>;

// Compiles the patterns in table order, so that progs[row] belongs to Patterntexts[row]. The
// caller owns the programs, which are freed with the array.
Programs Compiletable() {
    Programs progs;
    for (std::size_t row = 0; row < progs.size(); ++row)
        progs[row] = norva::regcomp(norva::Patterntexts[row]);
    return progs;
}

// Each iteration calls regexec once for each pair of a line and a pattern.
void BM_TableOverPage(benchmark::State& state) {
    // Compiled ahead of the timed loop, so that only matching is measured.
    auto progs = Compiletable();
    for (auto _ : state) {
        int matches = 0;
        for (const char* line : kPage)
            for (auto& prog : progs) matches += norva::regexec(prog.get(), line);
        // Uses the sum, which the compiler could otherwise drop together with work done only for
        // it.
        benchmark::DoNotOptimize(matches);
    }
    // An item is one line tried against one pattern, so the rate reads as calls of regexec per
    // second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kPage)) *
                            static_cast<int64_t>(progs.size()));
}
BENCHMARK(BM_TableOverPage);

// Times a single pattern, which shows the rows that make the whole table slow.
void BM_RowOverPage(benchmark::State& state) {
    // The argument is the row, so it must be a valid index of Patterntexts.
    auto prog = norva::regcomp(norva::Patterntexts[static_cast<std::size_t>(state.range(0))]);
    for (auto _ : state) {
        int matches = 0;
        for (const char* line : kPage) matches += norva::regexec(prog.get(), line);
        benchmark::DoNotOptimize(matches);
    }
    // An item is again one call of regexec, so this rate can be set beside that of the table.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kPage)));
}
// DenseRange includes both ends: rows 0 to 15, each reported as a benchmark of its own.
BENCHMARK(BM_RowOverPage)->DenseRange(0, 15);

// The time includes freeing the programs, as progs is destroyed at the end of each iteration.
void BM_CompileTable(benchmark::State& state) {
    for (auto _ : state) {
        auto progs = Compiletable();
        benchmark::DoNotOptimize(progs);
    }
}
BENCHMARK(BM_CompileTable);

} // namespace
