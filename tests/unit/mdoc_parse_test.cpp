// The pieces of the mdoc stage's parser: macro names, arguments, delimiters, escapes and the
// text helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mdoc/macros.h"
#include "mdoc/parse.h"

namespace norva::mdoc {
namespace {

// Tests the parser's pieces one at a time, from the macro table through splitting a line into
// arguments to the handling of escapes and running text. Most tests walk a table of inputs with
// expected results and print the input when one fails. The pieces are called directly, without a
// document around them. Texts turns parsed arguments into marked strings, so that one comparison
// covers both their text and their kind.
TEST(Mdocmacros, EveryNameFindsItsMacro) {
    for (int i = 1; i < int(Mac::Count); ++i) {
        Mac mac = Mac(i);
        // Looking up each entry's own name must lead back to that entry, so two entries sharing a
        // name would fail for one of them.
        EXPECT_EQ(Findmacro(Info(mac).name), mac) << Info(mac).name;
    }
    // The whole name has to match exactly: case counts, as "sh" and "SH" show, and the trailing
    // blank of "Dq " is not trimmed.
    for (const char* name : {"", "B", "Xyz", "sh", "Brqq", "%Z", "SH", "Dq "})
        EXPECT_EQ(Findmacro(name), Mac::None) << name;
    EXPECT_TRUE(Info(Mac::Fl).flags & Callable);
    EXPECT_FALSE(Info(Mac::Bl).flags & Callable);
    EXPECT_TRUE(Info(Mac::It).flags & Parsed);
    EXPECT_EQ(Info(Mac::Er).width, 17);
}

// Writes each argument as a string: a tab becomes "<tab>", a quoted one gets "q:" and a cell "c:".
// Quoted is tested first, so an argument that is both shows only "q:".
std::vector<std::string> Texts(const Args& args) {
    std::vector<std::string> out;
    for (const Arg& arg : args.List())
        out.push_back(arg.tab ? "<tab>"
                              : (arg.quoted ? "q:"
                                 : arg.cell ? "c:"
                                            : "") +
                                    std::string(arg.text));
    return out;
}

TEST(Mdocargs, QuotesEscapesAndTabs) {
    struct Case {
        const char* text;
        bool tabs;
        std::vector<std::string> args;
    };
    // A doubled quote inside quotes stands for one, an unclosed quote runs to the end, and an
    // empty pair still makes an argument. With tabs false a tab merely separates; with tabs true
    // it becomes an argument itself and even splits quoted text.
    const Case cases[] = {
        {"", false, {}},
        {"  a  b ", false, {"a", "b"}},
        {"Fl a Ar file ,", false, {"Fl", "a", "Ar", "file", ","}},
        {"\"two words\" x", false, {"q:two words", "x"}},
        {"\"say \"\"hi\"\"\"", false, {"q:say \"hi\""}},
        {"\"\" x", false, {"q:", "x"}},
        {"\"open end", false, {"q:open end"}},
        {"a\\ b c", false, {"a\\ b", "c"}},
        {"\\(lq x \\*(Ba", false, {"\\(lq", "x", "\\*(Ba"}},
        {"a\tb", false, {"a", "b"}},
        {"a\tb", true, {"c:a", "<tab>", "c:b"}},
        {"Sy a \t Sy b", true, {"Sy", "a", "<tab>", "Sy", "b"}},
        {"\"x\ty\"\tz", false, {"q:x\ty", "z"}},
        {"\"x\ty\"\tz", true, {"q:x", "<tab>", "q:y", "<tab>", "c:z"}},
    };
    // One object serves all cases, so Parse has to drop the arguments of the line before.
    Args args;
    for (const Case& c : cases) {
        args.Parse(c.text, c.tabs);
        EXPECT_EQ(Texts(args), c.args) << c.text;
    }
}

TEST(Mdocargs, NamesAndComments) {
    Macroname name = Splitname(".  Sh NAME");
    EXPECT_EQ(name.name, "Sh");
    // The rest keeps its leading blank; only the blanks between the dot and the name are skipped.
    EXPECT_EQ(name.rest, " NAME");
    EXPECT_EQ(Splitname(".").name, "");
    EXPECT_EQ(Stripcomment("text \\\" comment"), "text");
    // The first backslash escapes the second, so the quote after them starts no comment.
    EXPECT_EQ(Stripcomment("a \\\\\" b"), "a \\\\\" b");
    EXPECT_EQ(Stripcomment("a\\# b"), "a");
    // The escape \( takes the next two characters as its name, here the quote and the a, so this
    // is no comment either.
    EXPECT_EQ(Stripcomment("x \\(\"a y"), "x \\(\"a y");
}

TEST(Mdocargs, Delimiters) {
    struct Case {
        Arg arg;
        Delim delim;
        bool sentence;
    };
    // The period, question mark and exclamation mark close a sentence; the other closing
    // delimiters do not. A leading \& takes away the special meaning, and two periods together are
    // no delimiter.
    const Case cases[] = {
        {{"("}, Delim::Open, false},
        {{"["}, Delim::Open, false},
        {{"."}, Delim::Close, true},
        {{","}, Delim::Close, false},
        {{":"}, Delim::Close, false},
        {{";"}, Delim::Close, false},
        {{")"}, Delim::Close, false},
        {{"]"}, Delim::Close, false},
        {{"?"}, Delim::Close, true},
        {{"!"}, Delim::Close, true},
        {{"\\."}, Delim::Close, true},
        {{"|"}, Delim::Middle, false},
        {{"\\*(Ba"}, Delim::Middle, false},
        {{"\\&."}, Delim::None, false},
        {{".", true}, Delim::Close, true},
        {{"a"}, Delim::None, false},
        {{".", false, false, true}, Delim::None, false},
        {{".."}, Delim::None, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Delimof(c.arg), c.delim) << c.arg.text;
        EXPECT_EQ(closesSentence(c.arg), c.sentence) << c.arg.text;
    }
}

TEST(Mdocescapes, Lengths) {
    struct Case {
        const char* text;
        std::size_t length;
    };
    // The length includes the backslash but not the text after the escape: \s-2x gives 4, for the
    // backslash, s, sign and digit. An escape cut short, such as \(e, ends with the text.
    const Case cases[] = {
        {"\\", 1},      {"\\-x", 2},     {"\\(emx", 4},   {"\\(e", 3},    {"\\[bu]x", 5},
        {"\\[bu", 4},   {"\\fBx", 3},    {"\\f(CWx", 5},  {"\\f[B]x", 5}, {"\\*qx", 3},
        {"\\*(Lqx", 5}, {"\\*[Gt]x", 6}, {"\\n+(aax", 6}, {"\\s-2x", 4},  {"\\s10x", 4},
        {"\\s(12x", 5}, {"\\h'3n'x", 6}, {"\\w'abc", 6},  {"\\&x", 2},    {"\\ex", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(Escapelength(c.text), c.length) << c.text;
}

TEST(Mdoctext, HyphensOfWordsAndOfText) {
    struct Case {
        const char* text;
        const char* word;
        const char* filled;
    };
    // Appendword escapes every hyphen outside an escape, while Appendtext leaves one between two
    // letters plain. In the last case the hyphen in the name \(-> stays untouched by both.
    const Case cases[] = {
        {"a-b", "a\\-b", "a-b"},
        {"-x", "\\-x", "\\-x"},
        {"1-2", "1\\-2", "1\\-2"},
        {"x--y", "x\\-\\-y", "x\\-\\-y"},
        {"\\fBa-b", "\\fBa\\-b", "\\fBa-b"},
        {"\\(->x-", "\\(->x\\-", "\\(->x\\-"},
    };
    for (const Case& c : cases) {
        // Fresh strings for each case, because both functions add to what is already there.
        std::string word, text;
        Appendword(word, c.text);
        Appendtext(text, c.text);
        EXPECT_EQ(word, c.word) << c.text;
        EXPECT_EQ(text, c.filled) << c.text;
    }
    std::string kept;
    // With the third argument true, blanks become \~, which keeps the words on one line.
    Appendword(kept, "const char *p", true);
    EXPECT_EQ(kept, "const\\~char\\~*p");
}

TEST(Mdoctext, SentenceEnds) {
    struct Case {
        const char* text;
        bool pass;
        bool language;
    };
    // A closing parenthesis, a quote or a font change after the period is looked through, but \&
    // cancels the end. A colon counts for pass and not for language, which is why the two are
    // checked apart.
    const Case cases[] = {
        {"end.", true, true},         {"end?)", true, true},   {"end.\\fR", true, true},
        {"\"quoted.\"", true, true},  {"colon:", true, false}, {"end.\\&", false, false},
        {"middle. of", false, false}, {"", false, false},      {"a.b", false, false},
        {"e.g.\\(rq", false, false},
    };
    for (const Case& c : cases) {
        Sentence s = Sentenceend(c.text);
        EXPECT_EQ(s.pass, c.pass) << c.text;
        EXPECT_EQ(s.language, c.language) << c.text;
    }
}

TEST(Mdoctext, PlainTitles) {
    std::string out;
    // Font changes and \& vanish, \- becomes a hyphen, both quote escapes become a plain double
    // quote, and \e leaves a single backslash.
    Appendplain(out, "SSH\\-ADD \\fBx\\fR \\(lqq\\(rq \\e \\&.");
    EXPECT_EQ(out, "SSH-ADD x \"q\" \\ .");
}

} // namespace
} // namespace norva::mdoc
