// The matcher's prefix hints only skip work: every result and every span must be what the same
// program gives with the hints switched off. Likewise the automaton that answers match or no
// match must agree with the matcher.
#include "base/patterns.h"
#include "regex/regex.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using norva::Cprog;
using norva::regcomp;
using norva::regexec;
using norva::regmatch;

struct Outcome {
    int16_t matched;
    std::vector<long> spans; // offsets from the subject, -1 for none

    bool operator==(const Outcome&) const = default;
};

Outcome Matchwith(Cprog& prog, const std::string& subject) {
    Outcome out{regexec(&prog, subject.c_str()), {}};
    for (int i = 0; i < 10; ++i) {
        out.spans.push_back(prog.Mstart[i] ? prog.Mstart[i] - subject.c_str() : -1);
        out.spans.push_back(prog.Mend[i] ? prog.Mend[i] - subject.c_str() : -1);
    }
    return out;
}

// Subjects built from the bytes that the patterns care about, plus the edge cases.
std::vector<std::string> Subjects() {
    std::vector<std::string> subjects = {
        "",
        " ",
        "\t",
        ".",
        "'",
        ".if",
        ".ie",
        ".el",
        ".if !",
        ".if n .sp",
        ".ie t .ft B",
        ".if \\n(.$>=2 .x",
        ".if '\\$1'abc' .y",
        ".ifx",
        "'el",
        "ta",
        "tab",
        "ll 5",
        "nr x 1",
        "CH",
        "RF",
        "LHx",
        "Hello world.",
        "end.\")",
        "a\\$1b",
        "\\$",
        "a  b",
        "-",
        ",fP,tP",
        "x,f",
        "abcabc",
        "aaab",
        "ab|cd",
    };
    const std::string alphabet = ".'ie lfntaRHC\\$\"()!?:-,P12>=<*]\txbcdyz";
    std::mt19937 gen(7);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 12);
    for (int i = 0; i < 3000; ++i) {
        std::string s;
        for (int n = length(gen); n > 0; --n) s += alphabet[pick(gen)];
        subjects.push_back(s);
    }
    return subjects;
}

std::vector<std::string> Patterntexts() {
    std::vector<std::string> texts;
    for (const char* text : norva::Patterntexts) texts.emplace_back(text);
    for (const char* extra :
         {"a|b|cd", "^(ab|a)c",   "(x|y)+z",  "a*b",       "a?bc",    "[ab]*c",  ".x",
          "^.f",    "a+$",        "^$",       "(a)(b)(c)", "c(a|b)*", "^(.)\\$", "x|^y",
          "[^a]b",  "(ab|ac)d|e", "$",        "$^",        "a$$",     "(ab)*",   "(a|b)*$",
          "a.*b$",  "x*",         "(a|\\$)1", "^.*$",      "(.f|nt)+"})
        texts.emplace_back(extra);
    return texts;
}

TEST(RegexHints, SameResultsAndSpansWithoutHints) {
    const auto subjects = Subjects();
    for (const auto& text : Patterntexts()) {
        auto hinted = regcomp(text.c_str());
        auto plain = regcomp(text.c_str());
        ASSERT_NE(hinted, nullptr) << text;
        plain->Prefixlen = 0;
        for (const auto& subject : subjects) {
            // A stale span from an earlier call must not survive a failed match either.
            regexec(hinted.get(), "x.if n ab ta");
            regexec(plain.get(), "x.if n ab ta");
            EXPECT_EQ(Matchwith(*hinted, subject), Matchwith(*plain, subject))
                << "pattern " << text << " subject \"" << subject << "\"";
        }
    }
}

TEST(RegexAutomaton, AgreesWithTheMatcher) {
    const auto subjects = Subjects();
    for (const auto& text : Patterntexts()) {
        auto prog = regcomp(text.c_str());
        ASSERT_NE(prog, nullptr) << text;
        ASSERT_NE(prog->Table, nullptr) << text;
        for (const auto& subject : subjects)
            EXPECT_EQ(regmatch(prog.get(), subject.c_str()), regexec(prog.get(), subject.c_str()))
                << "pattern " << text << " subject \"" << subject << "\"";
    }
}

TEST(RegexAutomaton, LargeProgramsFallBackToTheMatcher) {
    const std::string literal(80, 'q'); // one position per character: too many for a table
    auto prog = regcomp(literal.c_str());
    ASSERT_NE(prog, nullptr);
    EXPECT_EQ(prog->Table, nullptr);
    EXPECT_EQ(regmatch(prog.get(), ("x" + literal).c_str()), 1);
    EXPECT_EQ(regmatch(prog.get(), literal.substr(1).c_str()), 0);
    EXPECT_EQ(regmatch(nullptr, "x"), 0);
}

TEST(RegexAutomaton, AnswersWhereTheMatcherGivesUp) {
    // A loop of groups recurses once per repetition; past its limit the matcher fails, while the
    // automaton reads any length.
    std::string subject;
    for (int i = 0; i < 100000; ++i) subject += "ab";
    subject += "c";
    auto prog = regcomp("(ab)+c");
    ASSERT_NE(prog, nullptr);
    EXPECT_EQ(regexec(prog.get(), subject.c_str()), 0);
    EXPECT_EQ(regmatch(prog.get(), subject.c_str()), 1);
    subject.back() = 'd';
    EXPECT_EQ(regmatch(prog.get(), subject.c_str()), 0);
}

TEST(RegexHints, PrefixRowsOfTheLinePatterns) {
    struct Row {
        const char* text;
        int prefixlen;
    };
    // Anchored request forms know their first bytes; a blank-line test may match the empty
    // string and knows none.
    for (const Row& row : {Row{"^[.'](i[ef]|el)", 3}, Row{"^(ta|ll|ls)", 2}, Row{"^[ \t]*$", 0},
                           Row{"\\\\|\t|-|  ", 1}, Row{"[.!?:][]\\)'\"\\*]*$", 1}, Row{"a*b", 1},
                           Row{"(x|y)+z", 1}}) {
        auto prog = regcomp(row.text);
        ASSERT_NE(prog, nullptr) << row.text;
        EXPECT_EQ(prog->Prefixlen, row.prefixlen) << row.text;
    }
}

} // namespace
