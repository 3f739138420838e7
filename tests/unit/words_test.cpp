// The word buffer with its font marking, and the escape sequences of text lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "stores/registers.h"
#include "stores/strings.h"
#include "tests/unit/formatter_testing.h"
#include "tests/unit/text_testing.h"
#include "text/words.h"

namespace norva::testing {
namespace {

using ::testing::HasSubstr;

// Feeds text lines to pass 2 and compares the recorded pass-3 calls, and calls Addword, Endfont
// and Endword directly where the limits of the word buffer matter. A word call carries both bytes
// and width, and the two differ once font marks are added: by overstriking in the start state, or
// by strings after Escapestrings. Calls and the state of the_formatter carry over from one Run to
// the next within a test. Cases that must not affect each other therefore go through Restart,
// which empties Calls but keeps the diagnostics.
class WordsTest : public Texttest {
  protected:
    // The final 1 makes Looknum store the value; with 0 it only looks the name up.
    static void Setreg(const char* name, int16_t value) { Looknum(the_formatter, name, value, 1); }
    // Switches from overstriking to marking by strings. Each length is stored beside its string
    // and must agree with it, here 3 bytes.
    static void Escapestrings() {
        the_formatter.device.Devtype = 1;
        the_formatter.device.Boldstr = Newstr(the_formatter, "<B>");
        the_formatter.device.Boldlen = 3;
        the_formatter.device.Itstr = Newstr(the_formatter, "<I>");
        the_formatter.device.Itlen = 3;
        the_formatter.device.Romstr = Newstr(the_formatter, "<R>");
        the_formatter.device.Romlen = 3;
    }
};

struct Linecase {
    const char* line;
    std::vector<Call> calls;
};

// setup is a plain function pointer, so a lambda passed for it cannot capture anything.
void Expectlines(const std::vector<Linecase>& cases, void (*setup)()) {
    for (const auto& c : cases) {
        // Restart has to come before setup, as it would wipe the strings, registers and characters
        // that setup defines.
        Texttest::Restart();
        setup();
        EXPECT_EQ(Texttest::Run({c.line}), c.calls) << c.line;
    }
}

TEST_F(WordsTest, OverstrikeMarking) {
    // A bold character is printed three times with backspaces between, 5 bytes in one column. An
    // italic one gets an underscore and a backspace before it, but a period or comma stays plain.
    // The font lasts across blanks, so c in the last line is still bold. In the fourth line b and
    // c are both plain: a second \fP does not bring bold back. A period at the line end adds a gap
    // of 2.
    Expectlines(
        {
            {"\\fBab\\fR", {Word("a\ba\bab\bb\bb", 2)}},
            {"\\fIa.\\fR", {Word("_\ba.", 2), Gap(2)}},
            {"\\fIa,b1", {Word("_\ba,_\bb_\b1", 4)}},
            {"\\fBa\\fPb\\fPc", {Word("a\ba\babc", 3)}},
            {"a\\fBb c\\fR d", {Word("ab\bb\bb", 2), Word("c\bc\bc", 1), Word("d")}},
        },
        [] {});
}

TEST_F(WordsTest, EscapeStringMarking) {
    // A marked stretch is closed with <R> before another font starts and at the end of a word, and
    // the font is opened again in the next word. A period interrupts italics in the same way. The
    // marks add bytes but no width, so ab and c count as 3.
    Expectlines(
        {
            {"\\fBab\\fIc\\fR", {Word("<B>ab<R><I>c<R>", 3)}},
            {"\\fIa.b", {Word("<I>a<R>.<I>b<R>", 3)}},
            {"\\fBa b", {Word("<B>a<R>", 1), Word("<B>b<R>", 1)}},
            {"\\fRa\\fX", {Word("a")}},
        },
        Escapestrings);
}

TEST_F(WordsTest, TranslationLooksAtTheInputByte) {
    // Whether a character is underlined depends on what was typed, not on what is printed: 1 is
    // underlined although it comes out as !, and the period is not although it comes out as x.
    the_formatter.text.Xltab['a'] = 'b';
    the_formatter.text.Xltab['1'] = '!';
    the_formatter.text.Xltab['.'] = 'x';
    Run({"\\fRa \\fBa \\fI1. \\fRa"});
    EXPECT_EQ(Calls,
              (std::vector<Call>{Word("b"), Word("b\bb\bb", 1), Word("_\b!x", 2), Word("b")}));
}

TEST_F(WordsTest, FontErrorsKeepTheFont) {
    // This entry belongs to B, as the third message shows. A font with its flag off is reported as
    // undefined, one that is not in the table as unknown; in both cases the escape is used up and
    // the words stay unmarked.
    the_formatter.device.Fontab[0].flag = '0';
    the_formatter.env.Lastfont = 'R';
    Run({"\\f(CWa \\fXb \\fBc \\f(PXd"});
    EXPECT_EQ(Calls, (std::vector<Call>{Word("a"), Word("b"), Word("c"), Word("d")}));
    EXPECT_THAT(Errors(), HasSubstr(": unknown font CW - "));
    EXPECT_THAT(Errors(), HasSubstr(": unknown font X - "));
    EXPECT_THAT(Errors(), HasSubstr(": font undefined B - "));
    EXPECT_EQ(the_formatter.env.Font, 'R');
}

TEST_F(WordsTest, HiddenHyphenationPoint) {
    const Call hy = Cmd(Command::hyphen, Break::no, 1, "-");
    const Call noh = Cmd(Command::nohyphen, Break::no);
    Expectlines(
        {
            {"a\\%b", {Word("a", 1, 1), hy, Word("b"), noh}},
            {"\\%b", {Word("b")}},
            {"end.\\%", {Word("end.", 4, 1), hy, Word(""), noh, Gap(2)}},
        },
        [] { Hyphen(); });
    // Now no hyphen is defined. The point is dropped with a message, and the word stays in one
    // piece.
    Restart();
    Run({"a\\%b"});
    EXPECT_EQ(Calls, std::vector<Call>{Word("ab")});
    EXPECT_THAT(Errors(), HasSubstr(": no hyphen for font R - a\\%b\n"));
}

TEST_F(WordsTest, BlanksFromARegister) {
    Setreg("x", 3);
    Setreg("z", 0);
    Setreg("m", -1);
    // Only a positive value splits the word. Zero joins a and b silently, a negative value or an
    // unknown register joins them with a message, and \h without a register leaves '3' behind as
    // text.
    Run({"a\\h\\nxb", "a\\h\\nzb", "a\\h'3'b", "a\\h\\nmb", "a\\h\\n(qqb"});
    EXPECT_EQ(Calls, (std::vector<Call>{Word("a"), Gap(3), Word("b"), Word("ab"), Word("a'3'b"),
                                        Word("ab"), Word("ab")}));
    // Run counts the lines, so the numbers 3 to 5 tie each message to its line and show that the
    // first two lines gave none.
    EXPECT_EQ(Errors(), "norva: (<none>, 3): no \\n after \\h - a\\h'3'b\n"
                        "norva: (<none>, 4): \\h < 0  - a\\h\\nmb\n"
                        "norva: (<none>, 5): unknown number register qq - a\\h\\n(qqb\n");
}

TEST_F(WordsTest, StringInterpolation) {
    Lookstr(the_formatter, "s", "two words", 1);
    Lookstr(the_formatter, "t", "<\\*s>", 1);
    Lookstr(the_formatter, "e", "", 1);
    // A value is scanned again as input, so its blank separates words and a reference inside it is
    // followed. The ! behind \*t ends a sentence and gives the gap. Missing and empty strings
    // vanish without a message, unlike unknown registers.
    Run({"one \\*s", "\\*t!", "a\\*(zzb\\*e"});
    EXPECT_EQ(Calls, (std::vector<Call>{Word("one"), Word("two"), Word("words"), Word("<two"),
                                        Word("words>!"), Gap(2), Word("ab")}));
    EXPECT_EQ(Errors(), "");
}

TEST_F(WordsTest, InterpolationLengthLimit) {
    // 2 bytes, 252 behind them and the NUL fit the 256 of the rescan area; 253 behind do not.
    for (int rest : {252, 253}) {
        // Clears the calls and the line count of the round before, while its diagnostics stay for
        // the comparison at the end.
        Restart();
        Lookstr(the_formatter, "n", "12", 1);
        Setreg("x", 42);
        std::string tail(std::size_t(rest), 'z');
        Run({"\\*n" + tail, "\\nx" + tail});
        // When the value does not fit, only the reference is lost; the text behind it is still
        // set.
        std::string word = rest == 252 ? "12" + tail : tail;
        std::string number = rest == 252 ? "42" + tail : tail;
        EXPECT_EQ(Calls, (std::vector<Call>{Word(word), Word(number)})) << rest;
    }
    // Both messages come from the second round, so the first gave none. They show 252 of the 253
    // z: Run copies the line with snprintf, which cuts it to the size of Inbuf, here 3 + 252 = 255
    // bytes.
    EXPECT_EQ(Errors(), "norva: (<none>, 1): line too long - \\*n" + std::string(252, 'z') +
                            "\nnorva: (<none>, 2): line too long - \\nx" + std::string(252, 'z') +
                            "\n");
}

TEST_F(WordsTest, SelfReferenceStopsTheLine) {
    // The first value stays the same length in every round, the second grows, and the third puts
    // out a word before it comes back to itself. All three must end.
    for (const char* value : {"\\*x", "\\*x\\*x", "a \\*x"}) {
        Restart();
        Lookstr(the_formatter, "x", value, 1);
        Run({"w \\*x b", "next"});
        // Only the first and last calls are fixed, since the number of words set before the scan
        // gives up does not matter. The next line must be read normally.
        EXPECT_EQ(Calls.back(), Word("next")) << value;
        EXPECT_EQ(Calls.front(), Word("w")) << value;
    }
    EXPECT_THAT(Errors(), HasSubstr(": too many interpolations - w \\*x b\n"));
}

TEST_F(WordsTest, NumberRegisters) {
    Setreg("x", 42);
    Setreg("ab", -5);
    Run({"n\\nx.", "\\n(ab", "\\n(cd"});
    // An unknown register leaves nothing behind, yet the line still gives a word call, with empty
    // text.
    EXPECT_EQ(Calls, (std::vector<Call>{Word("n42."), Gap(2), Word("-5"), Word("")}));
    EXPECT_THAT(Errors(), HasSubstr(": unknown number register cd - \\n(cd\n"));
}

TEST_F(WordsTest, MarkStoresTheOutputWidth) {
    struct Markcase {
        int16_t outwid;
        double scalen;
        int16_t value;
    } cases[] = {{10, 24, 240}, {-1, 24, -24}, {3, 2.5, 7}, {-1, 2.5, -2}};
    for (const auto& c : cases) {
        Restart();
        the_formatter.env.Outwid = c.outwid;
        the_formatter.text.Scalen = c.scalen;
        // The second mark stands behind a but gets the same value as the first, so the word still
        // being built is not counted.
        Run({"\\kxa\\k(yz"});
        int16_t x = Looknum(the_formatter, "x", 0, 0);
        int16_t yz = Looknum(the_formatter, "yz", 0, 0);
        // A negative index means that no register was made, and it must not reach Regtab.
        ASSERT_GE(x, 0);
        ASSERT_GE(yz, 0);
        EXPECT_EQ(the_formatter.stores.Regtab[x].value, c.value);
        EXPECT_EQ(the_formatter.stores.Regtab[yz].value, c.value);
        EXPECT_EQ(Calls, std::vector<Call>{Word("a")});
    }
}

TEST_F(WordsTest, NamedCharacters) {
    const Call noh = Cmd(Command::nohyphen, Break::no);
    // The width is the one stored with the character, so (c) counts as 1. An unknown name stays as
    // typed, \(zz with 4 columns. Inside a word, em allows a break behind it and asks for its own
    // 2 columns, while at the start of a word it is ordinary text.
    Expectlines(
        {
            {"a\\(bub", {Word("a*b", 3)}},
            {"x.\\(bu", {Word("x.*", 3)}},
            {"\\e", {Word("\\e", 2)}},
            {"a.\\(zz", {Word("a.\\(zz", 6)}},
            {"\\\\", {Word("\\\\", 2)}},
            {"\\(co", {Word("(c)", 1)}},
            {"word\\(emword",
             {Word("word", 4, 2), Cmd(Command::userhyphen, Break::no, 2, "--"), Word("word"), noh}},
            {"\\(emx", {Word("--x", 3)}},
            {"\\fB\\(bu", {Word("*\b*\b*", 1)}},
        },
        [] {
            // The string of bu is + and comes out as *, so the strings of named characters go
            // through the translation table too.
            the_formatter.text.Xltab['+'] = '*';
            Lookchar(the_formatter, "bu", 1, "+", 1);
            Lookchar(the_formatter, "em", 2, "--", 1);
            Lookchar(the_formatter, "co", 1, "(c)", 1);
        });
}

// Escapes cut short by the end of the line are read as far as they go and end the scan there.
// Each line sits in a buffer of exactly its size, so a read past the NUL is caught by the
// address sanitizer.
TEST_F(WordsTest, EscapesCutShortAtTheLineEnd) {
    const char* lines[] = {"a\\",     "a\\f",     "a\\f(", "a\\f(C", "a\\*", "a\\*(",
                           "a\\*(x",  "a\\n",     "a\\n(", "a\\n(x", "a\\h", "a\\h\\",
                           "a\\h\\n", "a\\h\\n(", "a\\k",  "a\\k(",  "a\\s", "a\\s+",
                           "a\\(",    "a\\(e",    "a\\%",  "a\\\""};
    Lookstr(the_formatter, "x", "X", 1);
    for (const char* line : lines) {
        Calls.clear();
        std::size_t n = std::strlen(line) + 1;
        // Pass2 is called directly here because Run would pass the buffer of a std::string, which
        // may be larger than the text.
        auto exact = std::make_unique<char[]>(n);
        std::memcpy(exact.get(), line, n);
        Pass2(the_formatter, exact.get());
        // Keeps one line from affecting how the next one starts.
        the_formatter.env.Joinnext = 0;
        ASSERT_FALSE(Calls.empty()) << line;
        ASSERT_TRUE(std::holds_alternative<WordCall>(Calls[0])) << line;
        // Only the text before the escape is fixed; what is left of the escape differs from case
        // to case.
        EXPECT_EQ(std::get<WordCall>(Calls[0]).bytes.substr(0, 1), "a") << line;
    }
    EXPECT_EQ(the_formatter.stores.Regcount, 0); // a cut-short \k names no register
}

TEST_F(WordsTest, OverstrikeWordLimits) {
    the_formatter.env.Fill = 0;
    // A word holds 255 bytes: 51 bold characters of 5 bytes or 85 italic ones of 3 fill it
    // exactly, while len counts the columns. Without fill mode each line gives two calls, so the
    // second word is at index 2.
    Run({"\\fB" + std::string(51, 'b'), "\\fI" + std::string(85, 'i')});
    ASSERT_EQ(Calls.size(), 4u);
    ASSERT_TRUE(std::holds_alternative<WordCall>(Calls[0]));
    ASSERT_TRUE(std::holds_alternative<WordCall>(Calls[2]));
    EXPECT_EQ(std::get<WordCall>(Calls[0]).bytes.size(), 255u);
    EXPECT_EQ(std::get<WordCall>(Calls[0]).len, 51);
    EXPECT_EQ(std::get<WordCall>(Calls[2]).bytes.size(), 255u);
    EXPECT_EQ(std::get<WordCall>(Calls[2]).len, 85);
    EXPECT_EQ(Errors(), "");
    // Run adds to Calls, so the earlier words must go before the list can be expected to be empty.
    Calls.clear();
    // One character more needs 260 or 258 bytes. The word is then not passed on even in part.
    Run({"\\fB" + std::string(52, 'b'), "\\fI" + std::string(86, 'i')});
    EXPECT_TRUE(Calls.empty());
    EXPECT_THAT(Errors(), HasSubstr(" word too long"));
}

TEST_F(WordsTest, AddwordKeepsWhatFitted) {
    the_formatter.env.Font = 'B';
    // Leaves 5 bytes, room for one bold character. The a goes in and stays, b does not fit, and
    // the result 1 reports the failure.
    the_formatter.env.Wlen = 250;
    EXPECT_EQ(Addword(the_formatter, "ab", 2), 1);
    EXPECT_EQ(the_formatter.env.Wlen, 255);
    EXPECT_EQ(std::string(the_formatter.env.Wbuf.data() + 250, 5), "a\ba\ba");
    EXPECT_THAT(Errors(), HasSubstr(" word too long"));
}

TEST_F(WordsTest, EndfontNeedsRoomForTheRomanString) {
    Escapestrings();
    the_formatter.env.Wfont = 'B';
    // The 3 bytes of <R> would make 256, one too many. Endfont then changes neither the length nor
    // the font, so the word is still marked as open in bold.
    the_formatter.env.Wlen = 253;
    Endfont(the_formatter);
    EXPECT_EQ(the_formatter.env.Wlen, 253);
    EXPECT_EQ(the_formatter.env.Wfont, 'B');
    EXPECT_THAT(Errors(), HasSubstr(" word too long"));
    // With 252 bytes the string fits exactly, and Endword closes the font that is still open.
    the_formatter.env.Wlen = 252;
    Endword(the_formatter);
    EXPECT_EQ(the_formatter.env.Wlen, 255);
    EXPECT_EQ(the_formatter.env.Wfont, 'R');
    // Read as a C string, so this also checks that a NUL follows the 255 bytes.
    EXPECT_EQ(std::string(the_formatter.env.Wbuf.data() + 252), "<R>");
}

} // namespace
} // namespace norva::testing
