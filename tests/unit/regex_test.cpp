/*
 * Checks the regular expression engine by the spans it reports, its compile errors, the exact
 * bytes of compiled programs with their search hints, and the formatter's own patterns. Most tests
 * get a program from Compile and run it with regexec, which leaves its results in Mstart and Mend
 * of that same program; Spanof turns those pointers into offsets. The pointers lead into the
 * caller's subject, so they must be read before the next run of the program and while the subject
 * still exists. The last test works on the shared the_formatter instead, whose patterns have to be
 * compiled before Matchpat can use them.
 */
#include "base/patterns.h"
#include "regex/regex.h"
#include "tests/unit/formatter_testing.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using norva::Cprog;
using norva::regcomp;
using norva::regexec;

// Node kinds and flags of the compiled program, as laid out in Cprog::Code.
enum : unsigned char {
    // The values are written out so that the byte comparisons below fail if the numbering of the
    // kinds ever changes. In the code a node is its kind byte, then a two-byte link with the high
    // byte first, then any operand.
    kDone = 0,
    kAtstart = 1,
    kAnychar = 3,
    kInset = 4,
    kChoice = 6,
    kLoopback = 7,
    kLiteral = 8,
    kEmpty = 9,
    kRep0 = 10,
    kRep1 = 11,
    kOpen1 = 21,
    kClose1 = 31,
};

// Offsets from the start of the subject; end is one past the last character, so {3, 3} is an empty
// match at offset 3 and not a missing one.
struct Span {
    int begin;
    int end;
};
// Result checks test only for a negative begin, so no real span may start below zero.
constexpr Span None{-1, -1};

// Turns a pair of result pointers into offsets. Both pointers must lead into subject, since they
// are subtracted from its start.
Span Spanof(const char* subject, const char* begin, const char* end) {
    if (begin == nullptr && end == nullptr) return None;
    // A pair with just one null pointer is an engine error. It is recorded here as a failure, and
    // the second test for null then avoids a subtraction with a null pointer.
    EXPECT_NE(begin, nullptr);
    EXPECT_NE(end, nullptr);
    if (begin == nullptr || end == nullptr) return None;
    return {static_cast<int>(begin - subject), static_cast<int>(end - subject)};
}

// Uses EXPECT because the fatal ASSERT macros cannot be used in a function that returns a value.
// After a failure the caller gets null, so it has to check before it goes on to use the program.
std::unique_ptr<Cprog> Compile(const char* pattern) {
    const char* error = "";
    auto prog = regcomp(pattern, &error);
    EXPECT_NE(prog, nullptr) << "pattern «" << pattern << "»: " << error;
    return prog;
}

// ---- Matching: spans of the match and of its groups ----

struct Matchcase {
    const char* pattern;
    const char* subject;
    Span match;               // None: no match
    std::vector<Span> groups; // groups 1.. in order; later groups must be null
};

// Expected spans follow from backtracking. For "a*ab" on "aaab" the star first takes three
// characters, finds no "ab" at offset 3, gives one back and completes from offset 2, which makes
// {0, 4}. In the last row the letter a is written \x61 because a hex escape swallows all hex
// digits after it: "\xe9a" would be read as one oversized character.
const std::vector<Matchcase> kMatchcases = {
    // Repetition is greedy and gives back one character at a time.
    {"a*ab", "aaab", {0, 4}, {}},
    {"a+a", "aaa", {0, 3}, {}},
    {".*c", "abcabc", {0, 6}, {}},
    {"b+", "abbbc", {1, 4}, {}},
    {"[^a]+", "aaxyz", {2, 5}, {}},
    {"x*", "abc", {0, 0}, {}},
    {"a*", "bbb", {0, 0}, {}},
    {"a.c", "xabc", {1, 4}, {}},
    {".+", "", None, {}},
    // Anchors.
    {"$", "abc", {3, 3}, {}},
    {"^$", "", {0, 0}, {}},
    {"^$", "a", None, {}},
    {"^ab", "xab", None, {}},
    {"ab$", "abab", {2, 4}, {}},
    {"a^b", "a^b", None, {}},
    {"a^b", "ab", None, {}},
    {"", "abc", {0, 0}, {}},
    {"", "", {0, 0}, {}},
    // Alternatives: the leftmost start wins, then the first alternative that completes.
    {"x|y", "zy", {1, 2}, {}},
    {"(a|ab)c", "abc", {0, 3}, {{0, 2}}},
    {"(x|y)z|w", "aw", {1, 2}, {None}},
    {"ab|a", "abc", {0, 2}, {}},
    {"a|ab", "abc", {0, 1}, {}},
    // A repeated group keeps the span of its last repetition.
    {"(ab)*", "abab", {0, 4}, {{2, 4}}},
    {"(a|b)*c", "abac", {0, 4}, {{2, 3}}},
    {"((a)b)+", "abab", {0, 4}, {{2, 4}, {2, 3}}},
    {"(ab)+c", "ababc", {0, 5}, {{2, 4}}},
    {"(ab)*c", "c", {0, 1}, {None}},
    // Groups that take no part, and an empty group span.
    {"x(y)?", "x", {0, 1}, {None}},
    {"(a)(b)?(c)", "ac", {0, 2}, {{0, 1}, None, {1, 2}}},
    {"(b*)c", "c", {0, 1}, {{0, 0}}},
    {"(a*)?b", "aab", {0, 3}, {{0, 2}}},
    {"(a)(b)(c)(d)(e)(f)(g)(h)(i)",
     "abcdefghi",
     {0, 9},
     {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}}},
    // Sets, escapes and the split run before a quantifier.
    {"[]a]+", "x]a]", {1, 4}, {}},
    {"[a-]+", "b-a-", {1, 4}, {}},
    {"[a-a]", "bab", {1, 2}, {}},
    {"[a-c-e]+", "xdcba-", {1, 5}, {}}, // the second range starts at c
    {"[\\]", "a\\", {1, 2}, {}},
    {"a\\.b", "axb", None, {}},
    {"a\\.b", "a.b", {0, 3}, {}},
    {"\\(x\\)", "(x)", {0, 3}, {}},
    {"ab*", "abbb", {0, 4}, {}},
    {"ab*", "bbb", None, {}},
    {"ab+c", "abbc", {0, 4}, {}},
    {"ab?c", "ac", {0, 2}, {}},
    {"^?x", "ax", {1, 2}, {}},
    // Bytes above 127 compare unsigned, in sets, ranges and literals.
    {"[\x80-\xff]+", "ab\xe9\xff", {2, 4}, {}},
    {"[\x7f-\x80]", "a\x80", {1, 2}, {}},
    {"[^\x80-\xff]", "\xe9z", {1, 2}, {}},
    {"\xe9t\xe9", "\xe9t\xe9t\xe9", {0, 3}, {}},
    {"z\xe9*", "z\xe9\xe9", {0, 3}, {}},
    {"[a\xe9]*x", "\xe9\x61x", {0, 3}, {}},
};

// Compiles a fresh program for each row, so spans left by one row cannot satisfy the checks of
// another.
TEST(RegexMatch, SpansOfMatchAndGroups) {
    for (const Matchcase& c : kMatchcases) {
        SCOPED_TRACE(std::string("pattern «") + c.pattern + "» subject «" + c.subject + "»");
        auto prog = Compile(c.pattern);
        // Compile has already recorded the failure; skipping the row lets the remaining ones run.
        if (prog == nullptr) continue;
        const int16_t result = regexec(prog.get(), c.subject);
        // After a failed match the spans carry no result, so a row that expects None ends here and
        // its group list is not looked at.
        if (c.match.begin < 0) {
            EXPECT_EQ(result, 0);
            continue;
        }
        ASSERT_EQ(result, 1);
        const Span whole = Spanof(c.subject, prog->Mstart[0], prog->Mend[0]);
        EXPECT_EQ(whole.begin, c.match.begin);
        EXPECT_EQ(whole.end, c.match.end);
        // Group 0 is the whole match, hence groups[n - 1]. Groups past the end of the list must be
        // unset: the row for "(a|ab)c" lists one span, so groups 2 to 9 are all expected to be
        // None.
        for (std::size_t n = 1; n < 10; ++n) {
            const Span want = n <= c.groups.size() ? c.groups[n - 1] : None;
            const Span got = Spanof(c.subject, prog->Mstart[n], prog->Mend[n]);
            EXPECT_EQ(got.begin, want.begin) << "group " << n;
            EXPECT_EQ(got.end, want.end) << "group " << n;
        }
    }
}

// Runs one program on two subjects. In "abc" the match starts at 1 and the group at 2; in "bcbc"
// the leftmost match starts at 0 and the group covers 1 to 2. Comparing pointers rather than text
// also proves that the spans lead into the string passed in and that the second run replaced those
// of the first.
TEST(RegexMatch, ProgramIsReusable) {
    auto prog = Compile("b(c)");
    ASSERT_NE(prog, nullptr);
    const char* first = "abc";
    ASSERT_EQ(regexec(prog.get(), first), 1);
    EXPECT_EQ(prog->Mstart[1], first + 2);
    const char* second = "bcbc";
    ASSERT_EQ(regexec(prog.get(), second), 1);
    EXPECT_EQ(prog->Mstart[0], second);
    EXPECT_EQ(prog->Mstart[1], second + 1);
    EXPECT_EQ(prog->Mend[1], second + 2);
}

// ---- Compile errors ----

TEST(RegexCompile, EveryErrorMessage) {
    const char* error = "";
    struct Errorcase {
        const char* pattern;
        const char* message;
    };
    // Several rows depend on how far the parser reads before it gives up. In "[a-z-0]" the z ends
    // one range and starts another, z down to 0, which runs backwards. In "[]" the bracket right
    // after the opening one is a member of the set, so the set is never closed. A star over
    // something that can match nothing is refused because it could repeat without moving forward.
    const Errorcase cases[] = {
        {"((((((((((a))))))))))", "too many ()"},
        {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", "too many ()"},
        {"a)", "unmatched ()"},
        {"(a", "unmatched ()"},
        {"(a|b", "unmatched ()"},
        {"(a*)*", "*+ operand could be empty"},
        {"^*", "*+ operand could be empty"},
        {"$+", "*+ operand could be empty"},
        {"()+", "*+ operand could be empty"},
        {"(a|)*", "*+ operand could be empty"},
        {"a**", "nested *?+"},
        {"a*?", "nested *?+"},
        {"(ab)+*", "nested *?+"},
        {"[z-a]", "invalid [] range"},
        {"[a-z-0]", "invalid [] range"},
        {"[\x80-\x7f]", "invalid [] range"},
        {"[abc", "unmatched []"},
        {"[]", "unmatched []"},
        {"[^]", "unmatched []"},
        {"[a-", "unmatched []"},
        {"**", "?+* follows nothing"},
        {"+a", "?+* follows nothing"},
        {"a|?", "?+* follows nothing"},
        {"(*)", "?+* follows nothing"},
        {"ab\\", "trailing \\"},
    };
    for (const Errorcase& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(regcomp(c.pattern, &error), nullptr);
        EXPECT_STREQ(error, c.message);
    }
    // A null pattern has to come back as an ordinary compile error, with a message like the
    // others.
    EXPECT_EQ(regcomp(nullptr, &error), nullptr);
    EXPECT_STREQ(error, "NULL argument");
}

// Neighbours of the rejected forms that must stay legal. A "?" may follow an operand that can be
// empty, since it runs at most once and cannot loop; nine groups fit where ten do not; a range may
// hold a single character; and "[]-a]" is a rising range that starts at the bracket.
TEST(RegexCompile, AcceptedEdgeForms) {
    const char* error = "";
    for (const char* pattern :
         {"(a*)?", "^?", "(((((((((a)))))))))", "[a-a]", "[]-a]", "a|", "|", "()", "(|a)?b"}) {
        SCOPED_TRACE(pattern);
        EXPECT_NE(regcomp(pattern, &error), nullptr) << error;
    }
}

// The code is limited to 32766 bytes: a literal run of n characters takes 11 + n.
TEST(RegexCompile, SizeLimit) {
    const char* error = "";
    // The 11 bytes are the leading 0x9C, three for the Choice, three for the head of the Literal,
    // one for its closing zero and three for Done. With 32755 characters that gives exactly 32766.
    const std::string fits(32755, 'a');
    auto prog = regcomp(fits.c_str());
    ASSERT_NE(prog, nullptr);
    EXPECT_EQ(prog->Codesize, 32766);
    // The joined subject is a temporary that ends with this statement, so only the return value is
    // used and not the spans.
    EXPECT_EQ(regexec(prog.get(), (fits + "b").c_str()), 1);
    EXPECT_EQ(regexec(prog.get(), "aaa"), 0);

    // One more character makes 32767 bytes, the smallest size that is refused.
    EXPECT_EQ(regcomp((fits + "a").c_str(), &error), nullptr);
    EXPECT_STREQ(error, "regexp too big");

    // Ranges expand to many bytes; a long pattern of them fails cleanly, whatever its length.
    std::string sets;
    // Each set covers 255 byte values, so the whole pattern would expand to about 51 million
    // bytes, far beyond what a 16-bit size could count without wrapping.
    for (int i = 0; i < 200000; ++i) sets += "[\x01-\xff]";
    EXPECT_EQ(regcomp(sets.c_str(), &error), nullptr);
    EXPECT_STREQ(error, "regexp too big");
}

// ---- Compiled code and hints ----

std::vector<unsigned char> Codeof(const Cprog& prog) {
    // Copies exactly Codesize bytes, so comparing the result with an expected vector checks the
    // length of the program as well as its contents.
    return {prog.Code.get(), prog.Code.get() + prog.Codesize};
}

// The smallest program. The Choice at offset 1 links 6 ahead and the Empty at 4 links 3 ahead, so
// both reach Done at 7. Done has a link of zero because nothing follows it.
TEST(RegexCode, EmptyPattern) {
    auto prog = Compile("");
    ASSERT_NE(prog, nullptr);
    const std::vector<unsigned char> want = {0x9C, kChoice, 0, 6, kEmpty, 0, 3, kDone, 0, 0};
    EXPECT_EQ(Codeof(*prog), want);
}

// The star binds to the last character alone, so "ab" cannot stay one literal. The 'a' at 4 links
// 5 ahead to the repetition at 9, and that links 8 ahead to Done at 17, stepping over its operand
// at 12.
TEST(RegexCode, RunSplitBeforeStar) {
    auto prog = Compile("ab*");
    ASSERT_NE(prog, nullptr);
    const std::vector<unsigned char> want = {
        0x9C,                    //
        kChoice,  0, 16,         // 1: the only alternative, then Done
        kLiteral, 0, 5,  'a', 0, // 4
        kRep0,    0, 8,          // 9
        kLiteral, 0, 0,  'b', 0, // 12: the operand has no link
        kDone,    0, 0,          // 17
    };
    EXPECT_EQ(Codeof(*prog), want);
    // A match has to begin with 'a', so the search can skip straight to places where that byte
    // stands.
    EXPECT_EQ(prog->Firstch, 'a');
    EXPECT_EQ(prog->Anchored, 0);
    EXPECT_EQ(prog->Must, nullptr);
}

// A repeated group is built from ordinary nodes instead of a repetition node. After the group
// closes, the Loopback at 22 counts its link backwards: 22 - 18 = 4, the Choice that offers
// another round. Only when a further round fails does the Choice at 25 leave through Empty to Done
// at 31. Trying the group first is what makes the loop greedy.
TEST(RegexCode, GroupLoop) {
    auto prog = Compile("(ab)*");
    ASSERT_NE(prog, nullptr);
    const std::vector<unsigned char> want = {
        0x9C,                          //
        kChoice,   0, 30,              // 1
        kChoice,   0, 21,              // 4: C1, the group or ...
        kOpen1,    0, 3,               // 7
        kChoice,   0, 9,               // 10
        kLiteral,  0, 6,  'a', 'b', 0, // 13
        kClose1,   0, 3,               // 19
        kLoopback, 0, 18,              // 22: back to C1
        kChoice,   0, 3,               // 25: C2, ... nothing
        kEmpty,    0, 3,               // 28
        kDone,     0, 0,               // 31
    };
    EXPECT_EQ(Codeof(*prog), want);
}

// Zero in Firstch, zero in Anchored and null in Must each mean that the hint is absent and the
// search may not rely on it.
TEST(RegexCode, Hints) {
    auto must = Compile("a*bcd*ef");
    ASSERT_NE(must, nullptr);
    ASSERT_NE(must->Must, nullptr);
    // The stars split off 'a' and 'd', leaving "bc" and "ef" as literals of equal length. The
    // later one is kept.
    EXPECT_EQ(must->Mustlen, 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(must->Must), 2), "ef");
    // The leading "a*" may match nothing, so a match can start with 'a' or with 'b' and no single
    // first byte is known.
    EXPECT_EQ(must->Firstch, 0);

    auto either = Compile("x|y");
    EXPECT_EQ(either->Firstch, 0);
    EXPECT_EQ(either->Anchored, 0);
    EXPECT_EQ(either->Must, nullptr);

    // The anchor already fixes the starting position, and the set after it allows more than one
    // byte, so only the anchor hint is present.
    auto anchored = Compile("^[.']i");
    EXPECT_NE(anchored->Anchored, 0);
    EXPECT_EQ(anchored->Firstch, 0);

    // After C++ escaping the pattern is an escaped backslash, an escaped dollar and a digit, so
    // the first byte is known in spite of the escapes.
    auto backslash = Compile("\\\\\\$[0-9]");
    EXPECT_EQ(backslash->Firstch, '\\');

    auto high = Compile("\xe9x");
    // Compares as 233. A first byte held as a signed character would give a negative number here
    // and fail.
    EXPECT_EQ(high->Firstch, 0xe9);

    // Without a leading "*" or "?" piece no literal is required.
    EXPECT_EQ(Compile("abc*")->Must, nullptr);
    // The length of the required literal is kept in 8 bits; matching stays right.
    const std::string longrun(300, 'q');
    auto longmust = Compile(("x*" + longrun).c_str());
    // 300 % 256 is 44. The shortened length must not decide a match: the subject with all 300
    // characters succeeds, and the one with 299 has to fail although it holds far more than 44 of
    // them.
    EXPECT_EQ(longmust->Mustlen, 300 % 256);
    EXPECT_EQ(regexec(longmust.get(), ("xx" + longrun).c_str()), 1);
    EXPECT_EQ(regexec(longmust.get(), ("xx" + longrun.substr(1)).c_str()), 0);
}

// Tryat clears the spans, so spans left from an earlier match show that no position was tried.
TEST(RegexMatch, MustAndFirstchRejectEarly) {
    auto must = Compile("a*bcd*ef");
    ASSERT_NE(must, nullptr);
    // Leaves known spans behind as a marker: "a*" and "d*" match nothing and the match starts at
    // offset 2.
    ASSERT_EQ(regexec(must.get(), "xxbcef"), 1);
    const char* earlier = must->Mstart[0];
    // The subject has no "ef", so the search must stop before trying a position, and the old start
    // pointer survives. It may still be compared, because it leads into a string literal, which
    // lives as long as the program.
    EXPECT_EQ(regexec(must.get(), "aabcdde"), 0);
    EXPECT_EQ(must->Mstart[0], earlier);
    EXPECT_EQ(regexec(must.get(), "ef bc"), 0); // has "ef": positions are tried
    EXPECT_EQ(must->Mstart[0], nullptr);

    auto first = Compile("\\\\\\$[0-9]");
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(regexec(first.get(), "x\\$1"), 1);
    earlier = first->Mstart[0];
    EXPECT_EQ(regexec(first.get(), "no backslash $1"), 0);
    EXPECT_EQ(first->Mstart[0], earlier);
    // There is a backslash at offset 1, so that position is tried and the spans are cleared before
    // the following 'b' fails to match the dollar.
    EXPECT_EQ(regexec(first.get(), "a\\b"), 0);
    EXPECT_EQ(first->Mstart[0], nullptr);
}

// ---- Matcher errors ----

TEST(RegexMatch, ErrorsFailTheMatch) {
    const char* error = "";
    EXPECT_EQ(regexec(nullptr, "x", &error), 0);
    EXPECT_STREQ(error, "NULL parameter");
    auto prog = Compile("ab");
    ASSERT_NE(prog, nullptr);
    EXPECT_EQ(regexec(prog.get(), nullptr, &error), 0);
    EXPECT_STREQ(error, "NULL parameter");

    // One edit to a compiled program: byte is written at offset in Code, and running subject must
    // then fail with message.
    struct Damage {
        const char* pattern;
        int offset;
        unsigned char byte;
        const char* subject;
        const char* message;
    };
    // Offsets follow the node layout: 0 is the leading byte, 1 the first Choice, 4 the first node
    // inside it, 6 the low byte of that node's link and 7 its operand. For "a|b" the second Choice
    // is at 9 and its literal at 12; the subject is "b" so that the first alternative fails
    // normally and the damaged one is reached.
    const Damage cases[] = {
        {"ab", 0, 0x9D, "ab", "corrupted program"},
        {"ab", 4, 15, "ab", "memory corruption"},   // unknown kind in place of the Literal
        {"ab", 6, 0, "ab", "corrupted pointers"},   // the Literal no longer leads to Done
        {"b+", 7, kEmpty, "bb", "internal foulup"}, // a repetition of a non-character node
        {"b*", 7, kEmpty, "bb", "internal foulup"}, // ... fails even though zero would do
        {"a|b", 12, 15, "b", "memory corruption"},  // in the second alternative
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.pattern);
        auto damaged = Compile(d.pattern);
        ASSERT_NE(damaged, nullptr);
        // The undamaged program has to match first, which ties the later failure to the changed
        // byte.
        ASSERT_EQ(regexec(damaged.get(), d.subject), 1);
        damaged->Code[d.offset] = d.byte;
        EXPECT_EQ(regexec(damaged.get(), d.subject, &error), 0);
        EXPECT_STREQ(error, d.message);
    }
}

// ---- Recursion depth ----

TEST(RegexMatch, DeepGroupLoopFailsInsteadOfOverflowing) {
    const char* error = "";
    std::string pairs;
    for (int i = 0; i < 400; ++i) pairs += "ab";
    // The "$" forces the loop to run to the end of the subject, so 400 pairs need 400 rounds. The
    // match covers 800 characters and the group keeps the last pair, which starts at 798.
    auto loop = Compile("(ab)*$");
    ASSERT_NE(loop, nullptr);
    ASSERT_EQ(regexec(loop.get(), pairs.c_str()), 1);
    EXPECT_EQ(loop->Mend[0] - loop->Mstart[0], 800);
    EXPECT_EQ(loop->Mstart[1] - pairs.c_str(), 798);

    std::string huge;
    // Half a million rounds must hit the matcher's depth limit and come back as an error, where
    // unlimited recursion would exhaust the stack.
    for (int i = 0; i < 500000; ++i) huge += "ab";
    EXPECT_EQ(regexec(loop.get(), huge.c_str(), &error), 0);
    EXPECT_STREQ(error, "recursion too deep");
    // The limit is per call: the next match starts afresh.
    EXPECT_EQ(regexec(loop.get(), pairs.c_str()), 1);

    // This group takes one character a round, so the same text needs a million rounds and the
    // limit has to hold for alternatives inside the loop too.
    auto alternatives = Compile("(a|b)+c");
    ASSERT_NE(alternatives, nullptr);
    EXPECT_EQ(regexec(alternatives.get(), (huge + "c").c_str(), &error), 0);
    EXPECT_STREQ(error, "recursion too deep");
}

// Repeating a single character is a count within one node and not a loop through the program, so a
// million repetitions must succeed where a group loop of half that many fails.
TEST(RegexMatch, SingleCharacterRepetitionNeedsNoDepth) {
    const std::string run(1000000, 'a');
    auto star = Compile("^a*b");
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(regexec(star.get(), (run + "b").c_str()), 1);
    EXPECT_EQ(star->Mend[0] - star->Mstart[0], 1000001);
    auto any = Compile("^.*x$");
    EXPECT_EQ(regexec(any.get(), (run + "x").c_str()), 1);
    // The star takes everything and gives characters back until 'x' fits, but 'y' follows it, so
    // "$" fails. The anchor rules out other starting points, which keeps the work to one pass back
    // over the run.
    EXPECT_EQ(regexec(any.get(), (run + "xy").c_str()), 0);
}

// ---- The formatter's pattern table ----

const std::array<const char*, 16> kTable = {
    R"(^[.'](i[ef]|el))",
    R"(^[.']i[ef] !)",
    R"re(^[.']i[ef] !?\\n\(\.\$(>|>=|=|<|<=)[0-9] )re",
    R"re(^[.']i[ef] !?'\\\$[0-9]'[^']*' )re",
    R"(^[.']i[ef] !?[nt] )",
    R"(\\\$[0-9])",
    "^[ \t]*$",
    "\\\\|\t|-|  ",
    R"re([.!?:][]\)'\"\*]*$)re",
    ",fP",
    ",tP",
    "^(ta|ll|ls|lt|in|ti|po|ne|sp|pl|nr)",
    "^(ll|ls|lt|in|ti|po|pl)",
    R"re([]\)'\"\*])re",
    "^(LH|CH|RH|LF|CF|RF)",
    R"(^[.']i[ef])",
};

// Only group 1 is compared, because none of the table's patterns has a second group. Rows for
// patterns without a group expect None there.
struct Tablecase {
    int row;
    const char* subject;
    Span match; // None: no match
    Span group1;
};

// Row 2 shows why the order of alternatives matters. On "'if \\n(.$<=3 .x" the pattern tries "<"
// first, finds '=' where a digit is needed, and goes on to "<=", so the group is {9, 11}. It
// accepts one digit followed by a blank, which is why ">10" fails.
const std::vector<Tablecase> kTablecases = {
    {0, ".if n .ds Q x", {0, 3}, {1, 3}},
    {0, "'ie \\n(.$ .x", {0, 3}, {1, 3}},
    {0, ".el .RE", {0, 3}, {1, 3}},
    {0, ".ig", None, None},
    {0, " .if n", None, None},
    {0, "text .if", None, None},
    {1, ".if !\\n(.$ .x", {0, 5}, None},
    {1, ".ie !t .x", {0, 5}, None},
    {1, ".if n .x", None, None},
    {2, ".if \\n(.$>1 .RS", {0, 12}, {9, 10}},
    {2, ".ie !\\n(.$>=2 .x", {0, 14}, {10, 12}},
    {2, "'if \\n(.$<=3 .x", {0, 13}, {9, 11}},
    {2, ".if \\n(.$=0 .x", {0, 12}, {9, 10}},
    {2, ".if \\n(.$>10 .x", None, None},
    {2, ".if \\n(.$==1 .x", None, None},
    {2, ".if \\n(.$>a .x", None, None},
    {3, ".if '\\$1'' .tm none", {0, 11}, None},
    {3, ".if !'\\$2'abc' .tm x", {0, 15}, None},
    {3, ".if '\\$1'abc .tm", None, None},
    {3, ".if '\\$x'' .tm", None, None},
    {4, ".if n .ds x", {0, 6}, None},
    {4, ".ie !t .x", {0, 7}, None},
    {4, ".if x .y", None, None},
    {4, ".if n", None, None},
    {5, "arg \\$3 here", {4, 7}, None},
    {5, "\\$x and $3", None, None},
    {6, "", {0, 0}, None},
    {6, "   ", {0, 3}, None},
    {6, " \t \t", {0, 4}, None},
    {6, "  a", None, None},
    {6, "a", None, None},
    {7, "a\\fBb", {1, 2}, None},
    {7, "col\tcol", {3, 4}, None},
    {7, "well-known", {4, 5}, None},
    {7, "two  blanks", {3, 5}, None},
    {7, "plain words only", None, None},
    {8, "End of sentence.", {15, 16}, None},
    {8, "He said \"no.\"", {11, 13}, None},
    {8, "(see above.)", {10, 12}, None},
    {8, "Why?')*", {3, 7}, None},
    {8, "Note:", {4, 5}, None},
    {8, "e.g. this", None, None},
    {8, "ends.) x", None, None},
    {9, "x,fPy", {1, 4}, None},
    {9, ",fp", None, None},
    {10, "\\f,tP", {2, 5}, None},
    {10, ",Tp", None, None},
    {11, "ll 6.5i", {0, 2}, {0, 2}},
    {11, "nr x 1", {0, 2}, {0, 2}},
    {11, "ta 8n", {0, 2}, {0, 2}},
    {11, "ft B", None, None},
    {11, "xll", None, None},
    {12, "po 1i", {0, 2}, {0, 2}},
    {12, "pl 66", {0, 2}, {0, 2}},
    {12, "ne 3", None, None},
    {13, "word)", {4, 5}, None},
    {13, "\"quoted", {0, 1}, None},
    {13, "a]b", {1, 2}, None},
    {13, "plain", None, None},
    {14, "LH", {0, 2}, {0, 2}},
    {14, "CF", {0, 2}, {0, 2}},
    {14, "LX", None, None},
    {14, " LH", None, None},
    {15, ".if", {0, 3}, None},
    {15, "'ie x", {0, 3}, None},
    {15, ".el", None, None},
    {15, "if", None, None},
};

TEST(RegexTable, PatternsCompileAndMatchTheirLineForms) {
    std::array<std::unique_ptr<Cprog>, 16> progs;
    // The sixteen programs are compiled once and shared by all cases, so a row's program also has
    // to give right answers after earlier matches and failures.
    for (std::size_t row = 0; row < kTable.size(); ++row) progs[row] = Compile(kTable[row]);
    for (const Tablecase& c : kTablecases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " subject «" + c.subject + "»");
        Cprog* prog = progs[static_cast<std::size_t>(c.row)].get();
        ASSERT_NE(prog, nullptr);
        const int16_t result = regexec(prog, c.subject);
        if (c.match.begin < 0) {
            EXPECT_EQ(result, 0);
            continue;
        }
        ASSERT_EQ(result, 1);
        const Span whole = Spanof(c.subject, prog->Mstart[0], prog->Mend[0]);
        EXPECT_EQ(whole.begin, c.match.begin);
        EXPECT_EQ(whole.end, c.match.end);
        const Span group = Spanof(c.subject, prog->Mstart[1], prog->Mend[1]);
        EXPECT_EQ(group.begin, c.group1.begin);
        EXPECT_EQ(group.end, c.group1.end);
    }
}

// Ties the copy in kTable to the texts the formatter compiles. Without it the row tests could go
// on passing after a pattern had changed in the formatter.
TEST(RegexTable, FormatterUsesTheseTexts) {
    for (std::size_t row = 0; row < kTable.size(); ++row)
        EXPECT_STREQ(norva::Patterntexts[row], kTable[row]) << "row " << row;
}

TEST(RegexTable, HintsOfTheTable) {
    // These are the rows that begin with "^".
    for (std::size_t row : {0, 1, 2, 3, 4, 6, 11, 12, 14, 15}) {
        auto prog = Compile(kTable[row]);
        EXPECT_NE(prog->Anchored, 0) << "row " << row;
    }
    EXPECT_EQ(Compile(kTable[5])->Firstch, '\\');
    EXPECT_EQ(Compile(kTable[9])->Firstch, ',');
    EXPECT_EQ(Compile(kTable[10])->Firstch, ',');
    // Row 7 is a choice of alternatives, and rows 8 and 13 begin with a set, so none of them has
    // one fixed first byte.
    for (std::size_t row : {7, 8, 13}) {
        auto prog = Compile(kTable[row]);
        EXPECT_EQ(prog->Anchored, 0) << "row " << row;
        EXPECT_EQ(prog->Firstch, 0) << "row " << row;
        EXPECT_EQ(prog->Must, nullptr) << "row " << row;
    }
}

// Subjects far longer than any line still match in bounded depth and linear time.
TEST(RegexTable, LongSubjects) {
    const char* error = "";
    std::array<std::unique_ptr<Cprog>, 16> progs;
    for (std::size_t row = 0; row < kTable.size(); ++row) progs[row] = Compile(kTable[row]);
    std::string text;
    // The repeated piece mixes the openings of many table rows, so the patterns find plenty of
    // places to start. It has 29 characters, which makes a subject of 580000.
    for (int i = 0; i < 20000; ++i) text += ".if '\\$1' )).\"  \t-\\n(.$>= ,fP";
    for (auto& prog : progs) {
        regexec(prog.get(), text.c_str(), &error);
        // A plain failure to match leaves error untouched, so the text stays empty unless a run
        // hit the depth limit or another matcher error.
        EXPECT_STREQ(error, "");
    }
    // Row 3 is anchored and gets as far as the quote in the second copy of the piece, but a
    // backslash follows it instead of a blank. Row 8 needs its punctuation at the very end, which
    // is a 'P' until ".)" is added.
    EXPECT_EQ(regexec(progs[3].get(), text.c_str()), 0);
    EXPECT_EQ(regexec(progs[8].get(), text.c_str()), 0);
    EXPECT_EQ(regexec(progs[8].get(), (text + ".)").c_str()), 1);
}

// The text pass's direct scans give the answers of the patterns they stand for.
TEST(Linepatterns, DirectScansAgreeWithThePatterns) {
    using namespace norva;
    // Has to come first: Matchpat works on the patterns held in the_formatter.
    Compilepatterns(the_formatter);
    const char* subjects[] = {"",        " ",     " \t ", "x",     "a b",        "a  b",   "a\tb",
                              "a-b",     "a\\fB", "end.", "end.)", "end.\"')*]", "end.\\", "end. x",
                              "what?",   "no:",   "x!'",  ".",     ")",          "a.b",    "tail ",
                              "trail  ", "-",     "\\",   "q.\"x"};
    for (const char* s : subjects) {
        EXPECT_EQ(Isblankline(s), Matchpat(the_formatter, Pblank, s) != 0) << '"' << s << '"';
        EXPECT_EQ(Needsscan(s), Matchpat(the_formatter, Pslow, s) != 0) << '"' << s << '"';
        EXPECT_EQ(Endssentence(s), Matchpat(the_formatter, Psentence, s) != 0) << '"' << s << '"';
    }
    // Tries all byte values but zero, which would make the string empty. Values from 128 up may be
    // negative as char, so the direct test must treat them as the pattern does.
    for (int c = 1; c < 256; ++c) {
        const char one[2] = {static_cast<char>(c), '\0'};
        EXPECT_EQ(Isclosing(one[0]), Matchpat(the_formatter, Pclosing, one) != 0) << c;
    }
    // Hastrapname takes the name without its comma, while the pattern text includes one. The
    // subject "fP" therefore must not count as a hit, and "tP," must not either.
    for (const char* traps : {"", ",fP", ",tP", "1,tP", ",xx,fP,tP", "fP", ",f", ",", "tP,"}) {
        EXPECT_EQ(Hastrapname(traps, "fP"), Matchpat(the_formatter, PfP, traps) != 0) << traps;
        EXPECT_EQ(Hastrapname(traps, "tP"), Matchpat(the_formatter, PtP, traps) != 0) << traps;
    }
    for (const char* word : {"LH", "CH", "RH", "LF", "CF", "RF", "LHx", "L", "", "XH", "LX", "lh"})
        EXPECT_EQ(Isheaderpart(word), Matchpat(the_formatter, Phfpart, word) != 0) << word;
    for (const char* line : {".if", "'ie x", ".el", "'el\\{", ".i", ".", "", ".ix", ".e", ".elx",
                             " .if", "\\.if", "if", ".IF", ".ief"})
        EXPECT_EQ(Isconditionline(line), Matchpat(the_formatter, Pcond, line) != 0) << line;
    for (const char* name : {"ta", "ll",   "ls",  "lt", "in", "ti", "po", "ne", "sp",  "pl",
                             "nr", "nr x", "spx", "s",  "",   "tl", "de", "NR", " sp", "p"})
        EXPECT_EQ(Isnumericrequest(name), Matchpat(the_formatter, Pnumreq, name) != 0) << name;
}

} // namespace
