// Pass 2 line by line: classification, words, blanks, sentence ends, hyphens, tabs, centring,
// no-fill mode, input traps and the macro-package requests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "stores/strings.h"
#include "tests/unit/formatter_testing.h"
#include "tests/unit/text_testing.h"
#include "text/scan.h"

namespace norva::testing {
namespace {

using ::testing::HasSubstr;

class Pass2Test : public Texttest {};

// One table row: all lines are run in order on the same state, so a case can span a join, and
// calls is the complete expected output. The note identifies the row when it fails.
struct Linecase {
    const char* note;
    std::vector<std::string> lines;
    std::vector<Call> calls;
};

// In fill mode, font R, with the hyphen "-" of width 1 defined for R.
TEST_F(Pass2Test, TextLines) {
    const Call flush = Cmd(Command::flush, Break::yes);
    // In the cases below, the piece in front of a user hyphen carries a third Word argument of 1,
    // and nohyphen follows the last piece.
    const Call uh = Cmd(Command::userhyphen, Break::no, 1, "-");
    const Call noh = Cmd(Command::nohyphen, Break::no);
    // Leading white space causes a flush and then an empty word, which gives a following gap or
    // tab something to stand after. A line ending in a sentence mark, even with closers such as
    // ")" behind it, adds a gap of 2; a trailing blank or tab suppresses that gap. A dash at the
    // start of a word is not a break point, so "--" stays whole and "a--b" splits once, into "a"
    // and "-b". Bold is made by overstriking, so "b\bb\bb" prints three times but has width 1.
    const std::vector<Linecase> cases = {
        {"empty line", {""}, {Cmd(Command::space, Break::yes)}},
        {"blanks and tabs", {" \t  "}, {Cmd(Command::space, Break::yes)}},
        {"comment escape", {"\\\" a comment"}, {Cmd(Command::space, Break::yes)}},
        {"one leading blank", {" word"}, {flush, Word(""), Word("word")}},
        {"two leading blanks", {"  word"}, {flush, Word(""), Gap(2), Word("word")}},
        {"leading tab",
         {"\tword"},
         {flush, Word(""), Cmd(Command::tabto, Break::no), Word("word")}},
        {"sentence", {"Hello world."}, {Word("Hello"), Word("world."), Gap(2)}},
        {"sentence and closer", {"Hello world.)"}, {Word("Hello"), Word("world.)"), Gap(2)}},
        {"trailing blank", {"Hello world. "}, {Word("Hello"), Word("world.")}},
        {"abbreviation", {"e.g. x"}, {Word("e.g."), Word("x")}},
        {"scan path sentence", {"a  b?'"}, {Word("a"), Gap(2), Word("b?'"), Gap(2)}},
        {"closer after backslash", {"a.\\e"}, {Word("a.\\e")}},
        {"question and backslash", {"a?\\"}, {Word("a?\\"), Gap(2)}},
        {"three blanks", {"a   b"}, {Word("a"), Gap(3), Word("b")}},
        {"tab between words", {"a\tb"}, {Word("a"), Cmd(Command::tabto, Break::no), Word("b")}},
        {"tab ends a sentence mark", {"a.\t"}, {Word("a."), Cmd(Command::tabto, Break::no)}},
        {"hyphen", {"well-known"}, {Word("well", 4, 1), uh, Word("known"), noh}},
        {"leading dash", {"-x"}, {Word("-x")}},
        {"double dash", {"--"}, {Word("--")}},
        {"dash pair inside", {"a--b"}, {Word("a", 1, 1), uh, Word("-b"), noh}},
        {"hyphen clears sentence", {"a.-b"}, {Word("a.", 2, 1), uh, Word("b"), noh}},
        {"font change starts a word", {"a \\fB b"}, {Word("a"), Word(""), Word("b\bb\bb", 1)}},
        {"comment after word", {"word \\\"x"}, {Word("word"), Word("")}},
        {"join to next line", {"x\\c", "y"}, {Word("xy")}},
        {"join inside a line", {"a\\cb c d"}, {Word("abc"), Word("d")}},
        {"size skipped", {"a\\s+12b\\s-3c\\sd"}, {Word("abcd")}},
    };
    for (const auto& c : cases) {
        Restart();
        // Without this call font R has no hyphen and the hyphen cases would end in an error, so it
        // has to follow each Restart.
        Hyphen();
        EXPECT_EQ(Run(c.lines), c.calls) << c.note;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(Pass2Test, EndOfInputNeedsTheRestOfThePage) {
    Pass2(the_formatter, nullptr);
    EXPECT_EQ(Calls, std::vector<Call>{Cmd(Command::need, Break::yes, 999)});
}

TEST_F(Pass2Test, TapConsumesLines) {
    // The vector is static so that the lambda can use it without a capture. It therefore outlives
    // the test body and is cleared first in case the test is repeated.
    static std::vector<std::string> seen;
    seen.clear();
    the_formatter.text.pass2_tap = [](const char* line) {
        seen.emplace_back(line ? line : "<null>");
        // Returning true marks the line as consumed, so neither text, request nor end of input
        // produces a call.
        return true;
    };
    Run({"a b", ".br"});
    Pass2(the_formatter, nullptr);
    the_formatter.text.pass2_tap = nullptr;
    EXPECT_EQ(seen, (std::vector<std::string>{"a b", ".br", "<null>"}));
    EXPECT_TRUE(Calls.empty());
}

TEST_F(Pass2Test, NoFillEndsEveryTextLine) {
    the_formatter.env.Fill = 0;
    Run({"a b", "c  d", ""});
    // An empty line yields only its space command, without an extra flush.
    EXPECT_EQ(Calls,
              (std::vector<Call>{Word("a"), Word("b"), Cmd(Command::flush, Break::yes), Word("c"),
                                 Gap(2), Word("d"), Cmd(Command::flush, Break::yes),
                                 Cmd(Command::space, Break::yes)}));
}

TEST_F(Pass2Test, CentringCountsDownTextLinesOnly) {
    for (int16_t fill : {0, 1}) {
        Restart();
        the_formatter.env.Fill = fill;
        the_formatter.env.Cecount = 2;
        // Only "a" and "b\fB" use up the count of 2; the empty line and the comment request do
        // not. The font change at the end of the second line lasts, so "c" comes out bold.
        Run({"a", "", ".\\\" comment", "b\\fB", "c"});
        std::vector<Call> expected = {
            Word("a"), Cmd(Command::center, Break::yes), Cmd(Command::space, Break::yes),
            Word("b"), Cmd(Command::center, Break::yes), Word("c\bc\bc", 1)};
        // A centred line ends with center in place of flush, so only the uncentred "c" gets a
        // flush, and only in no-fill mode.
        if (fill == 0) expected.push_back(Cmd(Command::flush, Break::yes));
        EXPECT_EQ(Calls, expected) << "fill " << fill;
        EXPECT_EQ(the_formatter.env.Cecount, 0);
    }
}

TEST_F(Pass2Test, JoinedLineSkipsItsEnd) {
    the_formatter.env.Fill = 0;
    the_formatter.env.Cecount = 1;
    // A trailing \c suppresses everything done at a line end: no sentence gap, no flush and no
    // step of the centring count. The joined "end.x" is then centred once, as a single line.
    Run({"end.\\c", "x"});
    EXPECT_EQ(Calls, (std::vector<Call>{Word("end.x"), Cmd(Command::center, Break::yes)}));
}

TEST_F(Pass2Test, HyphenWithoutFontHyphenEndsTheLine) {
    the_formatter.env.Fill = 0;
    // Hyphen() is not called here, so the line is abandoned at the hyphen. "one" has already been
    // sent, but "two" and the rest are lost, and so is the flush at the end.
    Run({"one two-three four."});
    EXPECT_EQ(Calls, std::vector<Call>{Word("one")});
    EXPECT_THAT(Errors(), HasSubstr(": no hyphen for font R - one two-three four.\n"));
    EXPECT_EQ(the_formatter.run.Status, 1);
    // The next word starts afresh.
    Calls.clear();
    Run({"x"});
    EXPECT_EQ(Calls, (std::vector<Call>{Word("x"), Cmd(Command::flush, Break::yes)}));
}

TEST_F(Pass2Test, WordBufferLimitInTheScanPath) {
    the_formatter.env.Fill = 0;
    std::string fits(255, 'a');
    // The leading \fR selects the font already in use, so it changes no output but keeps the line
    // off the fast path. 255 characters is the longest word accepted.
    Run({"\\fR" + fits});
    EXPECT_EQ(Calls, (std::vector<Call>{Word(fits), Cmd(Command::flush, Break::yes)}));
    EXPECT_EQ(Errors(), "");
    Calls.clear();
    // The word now has 256 characters; the whole line is dropped from there, including the short
    // "c" and the final flush.
    Run({"\\fR" + fits + "b c"});
    EXPECT_TRUE(Calls.empty());
    EXPECT_THAT(Errors(), HasSubstr(": word too long - "));
}

// Lines longer than the word buffer do not take the fast path, so an over-long word is refused
// instead of overflowing its work area; shorter words in such a line are sent as usual.
TEST_F(Pass2Test, LongLinesLeaveTheFastPath) {
    std::string longword(300, 'x');
    EXPECT_FALSE(Fastpathok(the_formatter, longword.c_str()));
    Run({"a " + longword});
    EXPECT_EQ(Calls, std::vector<Call>{Word("a")});
    EXPECT_THAT(Errors(), HasSubstr(" word too long"));

    Calls.clear();
    std::string words;
    // This makes 400 characters, too long for the fast path, although each word is short.
    for (int i = 0; i < 100; ++i) words += "abc ";
    EXPECT_FALSE(Fastpathok(the_formatter, words.c_str()));
    Run({words});
    EXPECT_EQ(Calls.size(), 100u);
    EXPECT_EQ(Calls.back(), Word("abc"));
}

// The fast path is only a shortcut: for every line it takes, the scan path gives the same calls.
TEST_F(Pass2Test, FastPathMatchesScanPath) {
    // Each line must qualify for the fast path, so none contains an escape, tab, hyphen or double
    // blank inside, and the longest is 255 characters.
    const std::vector<std::string> lines = {
        "Hello world.",
        "Hello world.)",
        "Hello world. ",
        "e.g. x",
        " a b",
        "word",
        "a b c d e",
        "x?\"*]",
        "end:",
        "what!'",
        "a.b",
        "'quoted'",
        "(a) [b] c*",
        "trailing ",
        std::string(255, 'w'),
        "\x01\x7f\xff bytes",
    };
    struct Setting {
        int16_t fill, cecount;
    };
    // The settings cover fill and no-fill, with centring off and on, since these decide which
    // command ends a line.
    for (auto setting : {Setting{1, 0}, Setting{0, 0}, Setting{1, 3}, Setting{0, 1}}) {
        for (const auto& line : lines) {
            Restart();
            // Translating "a" and "." makes differences visible: if one path looked for sentence
            // ends in the translated text and the other in the input, the "," would give different
            // gaps.
            the_formatter.text.Xltab['a'] = 'A';
            the_formatter.text.Xltab['.'] = ',';
            the_formatter.env.Fill = setting.fill;
            the_formatter.env.Cecount = setting.cecount;
            ASSERT_TRUE(Fastpathok(the_formatter, line.c_str())) << line;
            Fastpath(the_formatter, line.c_str());
            auto fast = Calls;
            // The centring count is changed by the line too, so it is saved before Restart and
            // compared along with the calls.
            int16_t fastce = the_formatter.env.Cecount;
            Restart();
            the_formatter.text.Xltab['a'] = 'A';
            the_formatter.text.Xltab['.'] = ',';
            the_formatter.env.Fill = setting.fill;
            the_formatter.env.Cecount = setting.cecount;
            Scanpath(the_formatter, line.c_str());
            EXPECT_EQ(fast, Calls) << line << " fill " << setting.fill;
            EXPECT_EQ(fastce, the_formatter.env.Cecount) << line;
        }
    }
}

TEST_F(Pass2Test, WhenTheFastPathApplies) {
    EXPECT_TRUE(Fastpathok(the_formatter, "plain words."));
    // One line for each thing that rules out the fast path: an escape, a tab, a hyphen and a
    // double blank.
    for (const char* slow : {"a\\fB", "a\tb", "a-b", "a  b"})
        EXPECT_FALSE(Fastpathok(the_formatter, slow));
    // Font, pending join and input trap are tried one at a time; each earlier one is put back so
    // that only the new condition can cause the refusal.
    the_formatter.env.Font = 'B';
    EXPECT_FALSE(Fastpathok(the_formatter, "plain"));
    the_formatter.env.Font = 'R';
    the_formatter.env.Joinnext = 1;
    EXPECT_FALSE(Fastpathok(the_formatter, "plain"));
    the_formatter.env.Joinnext = 0;
    the_formatter.text.Traplist = Newstr(the_formatter, ",xx");
    EXPECT_FALSE(Fastpathok(the_formatter, "plain"));
}

TEST_F(Pass2Test, InputTrapOfTheManualPackage) {
    the_formatter.run.Macpkg = 1;
    the_formatter.env.Font = 'I';
    the_formatter.env.Lastfont = 'R';
    the_formatter.text.Traplist = Newstr(the_formatter, ",fP,tP");
    // The request and the empty line do not spring the trap; the text line "a" does. It is still
    // sent in italic, as an underscore overstruck by the letter, before the trap changes the font
    // back to Lastfont and returns to the indent.
    Run({".\\\" request", "", "a"});
    EXPECT_EQ(Calls, (std::vector<Call>{Cmd(Command::space, Break::yes), Word("_\ba", 1),
                                        Cmd(Command::toindent, Break::yes)}));
    EXPECT_EQ(the_formatter.env.Font, 'R');
    EXPECT_EQ(the_formatter.env.Lastfont, 'R');
    EXPECT_FALSE(the_formatter.text.Traplist);
    Calls.clear();
    // A second text line shows that the trap fired only once and that the font is R again.
    Run({"b"});
    EXPECT_EQ(Calls, std::vector<Call>{Word("b")});
}

TEST_F(Pass2Test, InputTrapOfOtherPackages) {
    for (int16_t pkg : {2, 3}) {
        Restart();
        the_formatter.run.Macpkg = pkg;
        the_formatter.env.Font = 'I';
        the_formatter.env.Lastfont = 'R';
        the_formatter.text.Traplist = Newstr(the_formatter, ",fP,tP");
        Run({"1"});
        EXPECT_EQ(Calls, (std::vector<Call>{Word("_\b1", 1), Cmd(Command::toindent, Break::yes)}));
        // With packages 2 and 3 the same trap returns to the indent and is removed, but the font
        // stays I.
        EXPECT_EQ(the_formatter.env.Font, 'I');
        EXPECT_FALSE(the_formatter.text.Traplist);
    }
}

TEST_F(Pass2Test, InputTrapWithoutPackageWarnsEveryLine) {
    the_formatter.text.Traplist = Newstr(the_formatter, ",xx");
    // No package is set, so the trap cannot be carried out. The text still goes through, and
    // because the list is kept, the warning comes again for the next line.
    Run({"a", "b"});
    EXPECT_EQ(Calls, (std::vector<Call>{Word("a"), Word("b")}));
    EXPECT_EQ(Errors(), "norva: (<none>, 1): failed .it: ,xx - a\n"
                        "norva: (<none>, 2): failed .it: ,xx - b\n");
    ASSERT_TRUE(the_formatter.text.Traplist);
}

TEST_F(Pass2Test, FooterRequestOfTheManualPackage) {
    the_formatter.run.Macpkg = 1;
    // The footer is built from the strings by and nb when the request is read. The "; " appears
    // only when both have text, so emptying by later leaves "Note" alone.
    Run({".lF"});
    Lookstr(the_formatter, "by", "A. Author", 1);
    Run({".lF"});
    Lookstr(the_formatter, "nb", "Note", 1);
    Run({"'lF x"});
    EXPECT_EQ(Calls, (std::vector<Call>{Part(PagePart::LF, ""), Part(PagePart::LF, "A. Author"),
                                        Part(PagePart::LF, "A. Author; Note")}));
    Lookstr(the_formatter, "by", "", 1);
    Calls.clear();
    Run({".lF"});
    EXPECT_EQ(Calls, std::vector<Call>{Part(PagePart::LF, "Note")});
}

TEST_F(Pass2Test, NumberedHeadings) {
    the_formatter.run.Macpkg = 2;
    // The steps build on one another, so their order matters. A heading raises its own level and
    // drops the deeper ones: after "2.2.1.", level 1 gives "3.". Level 0 starts again at "1.", and
    // a missing level counts as 1. Jumping from level 2 to 10 fills levels 3 to 9 with 0, and the
    // refused level 11 leaves the number as it was.
    const std::vector<std::pair<const char*, const char*>> steps = {
        {".nH 1", "1."},
        {".nH 1", "2."},
        {".nH 2", "2.1."},
        {".nH 2", "2.2."},
        {".nH 3", "2.2.1."},
        {".nH 1", "3."},
        {".nH 0", "1."},
        {".nH", "2."},
        {".nH 2x", "2.1."},
        {".nH 10", "2.1.0.0.0.0.0.0.0.1."},
        {".nH 11", "2.1.0.0.0.0.0.0.0.1."},
    };
    for (const auto& [line, number] : steps) {
        Run({line});
        EXPECT_STREQ(Lookstr(the_formatter, "Nh", nullptr, 0), number) << line;
    }
    EXPECT_THAT(Errors(), HasSubstr(": over NH limit (10) - .nH 11\n"));
    EXPECT_TRUE(Calls.empty());
    // Without the package these are ordinary (unknown) requests.
    Restart();
    Run({".nH 1", ".lF"});
    EXPECT_STREQ(Lookstr(the_formatter, "Nh", nullptr, 0), "");
}

TEST_F(Pass2Test, RequestLinesReachTheirHandlers) {
    // The control character decides the break: .br flushes with one and 'br without. The unknown
    // .xx is reported and produces no call.
    Run({".br", "'br", ".xx"});
    EXPECT_EQ(Calls,
              (std::vector<Call>{Cmd(Command::flush, Break::yes), Cmd(Command::flush, Break::no)}));
    EXPECT_EQ(Errors(), "norva: (<none>, 3): unknown request - .xx\n");
    // Numeric requests are carried out elsewhere, and a name is only compared as a prefix.
    Run({".sp2", ".nrx 1"});
    EXPECT_THAT(Errors(), ::testing::Not(HasSubstr("unknown request - .sp2")));
    EXPECT_THAT(Errors(), ::testing::Not(HasSubstr("unknown request - .nrx")));
}

} // namespace
} // namespace norva::testing
