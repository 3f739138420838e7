// Pass 3 driven call by call; the exact bytes written are compared.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/patterns.h"
#include "base/state.h"
#include "driver/reset.h"
#include "output/divert.h"
#include "output/pages.h"
#include "output/pass3.h"
#include "stores/strings.h"
#include "tests/unit/formatter_testing.h"
#include "tests/unit/text_testing.h"

namespace norva {
namespace {

// Feeds words, commands, titles and page parts to the formatter's output pass and checks the text
// that comes out, along with page counters, environment fields and diagnostics. The tests share
// the process-wide the_formatter, so SetUp resets it and points its two streams at memory buffers,
// and TearDown puts stdout and stderr back before the buffers go. A word is only collected into
// the current line; it reaches the buffer once a later word overflows the line or a breaking
// command ends it, which is why tests usually finish with Flush before reading Out. Tests that
// care only about lines first jump past the page top with Midpage, while the page tests start from
// the reset state to get headers, footers and form feeds. Page layouts are compared with text
// built by Hfline and Page, which restate the expected geometry independently of the code under
// test.
class Pass3Test : public ::testing::Test {
  protected:
    void SetUp() override {
        // Being static, this outlives the fixture object, so the patterns are compiled once per
        // process although the state is reset before every test.
        static bool compiled = false;
        Resetstate(the_formatter);
        if (!compiled) {
            // The memory stream for diagnostics is opened further down, so a complaint during
            // compilation goes to stderr instead.
            the_formatter.run.Errstream = stderr;
            Compilepatterns(the_formatter);
            compiled = true;
        }
        the_formatter.run.Progname = "norva";
        // open_memstream stores the buffer address and size through these pointers, and they are
        // only valid after a flush or close. Out and Err therefore call fflush before reading
        // them.
        out_ = open_memstream(&outbuf_, &outsize_);
        err_ = open_memstream(&errbuf_, &errsize_);
        the_formatter.output.Outstream = out_;
        the_formatter.run.Errstream = err_;
        // Words are joined by this separator string, and Seplen has to match its length.
        the_formatter.env.Sepstr = Newstr(the_formatter, " ");
        the_formatter.env.Seplen = 1;
    }
    void TearDown() override {
        // Must run while Outstream still points at out_, so that bytes held by the formatter go to
        // this test's buffer and not to stdout.
        Flushoutput(the_formatter);
        the_formatter.output.Outstream = stdout;
        the_formatter.run.Errstream = stderr;
        // The streams are closed before the buffers are freed, because the stream may still write
        // to or reallocate its buffer until fclose returns.
        std::fclose(out_);
        std::fclose(err_);
        std::free(outbuf_);
        std::free(errbuf_);
    }

    // Moves the bytes through both layers of buffering, the formatter's own and then stdio's.
    // Nothing is cleared, so a second call returns the earlier text again with the new text behind
    // it, and later expectations in a test repeat the earlier ones.
    std::string Out() {
        Flushoutput(the_formatter);
        std::fflush(out_);
        return std::string(outbuf_, outsize_);
    }
    std::string Err() {
        std::fflush(err_);
        return std::string(errbuf_, errsize_);
    }

    // Skips the page top, so that only the lines themselves are written.
    static void Midpage() { the_formatter.page.Pline = 10; }

    // Passes the string length both as the byte count and as the printed width. Tests in which the
    // two differ call sendWord directly. narg is the room the word needs behind it for a hyphen.
    static void Word(const char* w, int16_t narg = 0) {
        auto n = static_cast<int16_t>(std::strlen(w));
        sendWord(the_formatter, w, n, n, narg);
    }
    static void Words(std::initializer_list<const char*> ws) {
        for (const char* w : ws) Word(w);
    }
    // The helper takes narg before sarg, the reverse of sendCommand, so that the seldom used
    // string can be left out.
    static void Cmd(Command command, Break brk, int16_t narg = 0, const char* sarg = nullptr) {
        sendCommand(the_formatter, command, brk, sarg, narg);
    }
    static void Flush() { Cmd(Command::flush, Break::yes); }

    static std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
    static std::string Newlines(int n) { return std::string(static_cast<std::size_t>(n), '\n'); }

    std::FILE* out_ = nullptr;
    std::FILE* err_ = nullptr;
    char* outbuf_ = nullptr;
    char* errbuf_ = nullptr;
    std::size_t outsize_ = 0;
    std::size_t errsize_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Filling and adjusting.

TEST_F(Pass3Test, WordEndingAtRightMarginJoinsTheLine) {
    Midpage();
    the_formatter.env.Linelen = 10;
    // "abcd efghi" is 4 + 1 + 5 = 10 columns, exactly the line length, so the limit is inclusive.
    // Adding "x" would need 12.
    Words({"abcd", "efghi", "x"});
    Flush();
    EXPECT_EQ(Out(), "abcd efghi\nx\n");
}

TEST_F(Pass3Test, WordOneColumnPastMarginStartsNextLine) {
    Midpage();
    the_formatter.env.Linelen = 10;
    // 4 + 1 + 6 = 11 columns, one more than the line holds.
    Words({"abcd", "efghij"});
    Flush();
    EXPECT_EQ(Out(), "abcd\nefghij\n");
}

TEST_F(Pass3Test, RoomBehindWordForHyphenCounts) {
    Midpage();
    the_formatter.env.Linelen = 10;
    Word("abcd");
    // The words alone would fill the 10 columns exactly; the one column reserved by narg makes it
    // 11 and pushes the word to the next line.
    Word("efghi", 1);
    Flush();
    EXPECT_EQ(Out(), "abcd\nefghi\n");
}

TEST_F(Pass3Test, MarginIncludesOffsetIndentAndTemporaryIndent) {
    Midpage();
    the_formatter.env.Linelen = 14;
    the_formatter.page.Pageoff = 1;
    the_formatter.env.Indent = 2;
    the_formatter.env.Tempind = 1;
    // The left side takes 1 + 2 + 1 = 4 columns and the two words 10, which meets the limit of 14.
    // The second line starts after 1 + 2 = 3 blanks.
    Words({"abcd", "efghi", "x"});
    Flush();
    // The temporary indent applies to the first written line only.
    EXPECT_EQ(Out(), "    abcd efghi\n   x\n");
}

TEST_F(Pass3Test, WordWiderThanLineIsPlacedWholeAndWrittenUnadjusted) {
    Midpage();
    the_formatter.env.Linelen = 10;
    // A word of 15 columns cannot fit in 10 wherever it is put, so it gets a line to itself and is
    // neither split nor dropped.
    Words({"abcdefghijklmno", "x"});
    Flush();
    EXPECT_EQ(Out(), "abcdefghijklmno\nx\n");
}

TEST_F(Pass3Test, AdjustRemainderGoesLeftThenRight) {
    Midpage();
    the_formatter.env.Linelen = 20;
    // With 0 the leftover blank goes to the leftmost gap first. "one two three" is 13 columns, so
    // 7 blanks are shared by two gaps: 3 each and one over, giving gaps of 5 and 4. The row of x
    // has no gap and does not turn the direction, so the next adjusted line gets 4 and 5.
    the_formatter.env.Adjdir = 0;
    Words({"one", "two", "three", "xxxxxxxxxxxxxxxxxxxx"});
    Words({"one", "two", "three", "xxxxxxxxxxxxxxxxxxxx"});
    Words({"one", "two", "three", "end"});
    Flush();
    EXPECT_EQ(Out(), "one     two    three\n"
                     "xxxxxxxxxxxxxxxxxxxx\n"
                     "one    two     three\n"
                     "xxxxxxxxxxxxxxxxxxxx\n"
                     "one two three end\n");
}

TEST_F(Pass3Test, AdjustedLinesAlternateAndBreakResetsDirection) {
    Midpage();
    the_formatter.env.Linelen = 20;
    the_formatter.env.Adjdir = 0;
    Words({"aaa", "bbb", "ccccc", "dddddddd", "ee", "f", "gggggggg"});
    Flush();
    Words({"aaa", "bbb", "ccccc", "dddddddd"});
    // Two adjusted lines came before the first Flush, left then right, so plain alternation would
    // put the extra blank on the left again. The break sets the direction to right instead, and
    // "aaa bbb ccccc" comes out with gaps of 4 and 5.
    Flush();
    EXPECT_EQ(Out(), "aaa     bbb    ccccc\n"
                     "dddddddd    ee     f\n"
                     "gggggggg\n"
                     "aaa    bbb     ccccc\n"
                     "dddddddd\n");
}

TEST_F(Pass3Test, LeftModeNeverStretches) {
    Midpage();
    the_formatter.env.Linelen = 20;
    Cmd(Command::left, Break::no);
    Words({"one", "two", "three", "four", "five"});
    // "five" was collected in left mode, but the mode in force when the line is written decides.
    // "five six seven" is 14 columns, so 6 blanks are shared equally and both gaps become 4.
    Cmd(Command::both, Break::no);
    Words({"six", "seven", "eighteenxx"});
    Flush();
    EXPECT_EQ(Out(), "one two three four\nfive    six    seven\neighteenxx\n");
}

TEST_F(Pass3Test, TrailingBlanksAreNotWritten) {
    Midpage();
    the_formatter.env.Linelen = 20;
    Word("ab");
    Word("");
    Cmd(Command::gap, Break::no, 4);
    Flush();
    // On an empty line the tab still opens a line. Its blanks are trailing and vanish, but the
    // newline is written, which gives the second, empty line.
    Cmd(Command::tabto, Break::no);
    Flush();
    EXPECT_EQ(Out(), "ab\n\n");
}

TEST_F(Pass3Test, ZeroWidthFirstWordOpensLine) {
    Midpage();
    the_formatter.env.Indent = 3;
    // The empty word counts as the first on the line, so "ab" is preceded by a separator: 3
    // columns of indent and 1 blank make 4.
    sendWord(the_formatter, "", 0, 0);
    Word("ab");
    Flush();
    EXPECT_EQ(Out(), "    ab\n");
}

// ---------------------------------------------------------------------------------------------
// Centring, tabs, gaps, indents.

TEST_F(Pass3Test, CenteredLineAddsIndentToCentreOfWholeLine) {
    Midpage();
    the_formatter.env.Linelen = 20;
    the_formatter.env.Indent = 2;
    // Centring gives (20 - 3) / 2 = 8 blanks, and the indent of 2 is added to that, making 10.
    Word("abc");
    Cmd(Command::center, Break::yes);
    // 26 letters do not fit in 20 columns. The centring share stops at zero before the indent is
    // added, so 2 blanks remain rather than a negative sum.
    Words({"abcdefghijklmnopqrstuvwxyz"});
    Cmd(Command::center, Break::yes);
    EXPECT_EQ(Out(), Blanks(10) + "abc\n" + Blanks(2) + "abcdefghijklmnopqrstuvwxyz\n");
}

TEST_F(Pass3Test, NegativeBlankCountsWriteNoBlanks) {
    Midpage();
    the_formatter.env.Linelen = 20;
    // The offset outweighs both the centring blanks and the indent, so the sum of blanks is
    // negative and has to be treated as none.
    the_formatter.page.Pageoff = -30;
    the_formatter.env.Indent = 2;
    Word("abc");
    Cmd(Command::center, Break::yes);
    Words({"abc", "def"});
    Flush();
    EXPECT_EQ(Out(), "abc\nabc def\n");
}

TEST_F(Pass3Test, AdjustingTextWiderThanRoomWritesSeparatorsOnly) {
    Midpage();
    the_formatter.env.Linelen = 20;
    Words({"one", "two", "three", "four"});
    // The collected line is already 18 columns wide when the length drops to 10. The next word
    // forces it out with no blanks left to share, so the gaps keep their single separator. "x"
    // stays collected and is not yet in the output.
    Cmd(Command::linelen, Break::no, 10);
    Word("x");
    EXPECT_EQ(Out(), "one two three four\n");
}

TEST_F(Pass3Test, TabsMoveToNextStop) {
    Midpage();
    the_formatter.env.Linelen = 40;
    the_formatter.env.Tabs[0] = 8;
    the_formatter.env.Tabs[1] = 16;
    the_formatter.env.Ntabs = 2;
    // "ab" ends at column 2 and is padded with 6 blanks to the stop at 8; "cd" ends at 10 and is
    // padded to 16. No separator is added after a tab.
    Word("ab");
    Cmd(Command::tabto, Break::no);
    Word("cd");
    Cmd(Command::tabto, Break::no);
    Word("ef");
    Flush();
    Cmd(Command::tabto, Break::no);
    Word("x");
    Flush();
    // This word is 17 columns wide, past the last stop at 16, so the tab has nowhere to go and
    // leaves one blank.
    Word("abcdefghijklmnopq");
    Cmd(Command::tabto, Break::no);
    Word("z");
    Flush();
    EXPECT_EQ(Out(), "ab      cd      ef\n"
                     "        x\n"
                     "abcdefghijklmnopq z\n");
}

TEST_F(Pass3Test, TabStopsAreNotStretchedByAdjusting) {
    Midpage();
    the_formatter.env.Linelen = 12;
    the_formatter.env.Tabs[0] = 6;
    the_formatter.env.Ntabs = 1;
    Words({"a", "b"});
    Cmd(Command::tabto, Break::no);
    // The collected text is 9 columns: "a b", padding to column 6, "c d". All 3 spare blanks go
    // into the gap behind the tab, since stretching the gap between "a" and "b" would push "c" off
    // its stop.
    Words({"c", "d", "eeeeeeeee"});
    Flush();
    EXPECT_EQ(Out(), "a b   c    d\neeeeeeeee\n");
}

TEST_F(Pass3Test, GapAddsBlanksOfWhichOnlyTheLastStretches) {
    Midpage();
    the_formatter.env.Linelen = 10;
    Word("a");
    // "a", three blanks and "b" take 5 columns, and the 5 spare ones widen this gap to 8.
    Cmd(Command::gap, Break::no, 3);
    Words({"b", "cccccc"});
    Flush();
    // A gap on an empty line is ignored: "d" starts at the margin.
    Cmd(Command::gap, Break::no, 3);
    Word("d");
    Flush();
    EXPECT_EQ(Out(), "a        b\ncccccc\nd\n");
}

TEST_F(Pass3Test, ToindentPadsHangingTagToIndent) {
    Midpage();
    the_formatter.env.Linelen = 30;
    the_formatter.env.Indent = 5;
    // The sign string makes the number relative to the indent, so -5 against an indent of 5 puts
    // the tag at column 0. toindent then pads "1." with 3 blanks up to column 5, where the text
    // starts.
    Cmd(Command::tempindent, Break::no, -5, "-");
    EXPECT_EQ(the_formatter.env.Tempind, -5);
    Word("1.");
    Cmd(Command::toindent, Break::yes);
    Words({"text"});
    Flush();
    Word("more");
    Flush();
    EXPECT_EQ(Out(), "1.   text\n     more\n");
}

TEST_F(Pass3Test, ToindentWithWideTagBreaksLikeFlush) {
    Midpage();
    the_formatter.env.Linelen = 30;
    the_formatter.env.Indent = 2;
    the_formatter.env.Tempind = -2;
    // The tag ends at column 4, beyond the indent of 2, so it cannot be padded and toindent ends
    // the line.
    Word("abcd");
    Cmd(Command::toindent, Break::yes);
    Word("x");
    Flush();
    EXPECT_EQ(Out(), "abcd\n  x\n");
}

TEST_F(Pass3Test, ToindentOnEmptyLineOpensItWithOneBlank) {
    Midpage();
    Cmd(Command::toindent, Break::yes);
    Word("x");
    Flush();
    EXPECT_EQ(Out(), " x\n");
}

TEST_F(Pass3Test, TempindentAbsoluteRelativeAndClamped) {
    struct Case {
        int16_t indent;
        const char* sign;
        int16_t narg;
        int16_t want;
    };
    // Tempind holds the difference from the indent. Without a sign the number is absolute, so 7
    // with an indent of 4 gives 7 - 4 = 3. With a sign it is the difference itself. The result
    // never goes below minus the indent: an absolute -9 would give -13 and is raised to -4.
    for (const Case& c : {Case{4, "", 7, 3}, Case{4, nullptr, 2, -2}, Case{4, "+", 3, 3},
                          Case{4, "-", -3, -3}, Case{4, "-", -9, -4}, Case{4, "", -9, -4}}) {
        the_formatter.env.Indent = c.indent;
        Cmd(Command::tempindent, Break::no, c.narg, c.sign);
        EXPECT_EQ(the_formatter.env.Tempind, c.want) << c.narg;
    }
}

TEST_F(Pass3Test, ParameterCommands) {
    Cmd(Command::indent, Break::no, 3);
    Cmd(Command::linelen, Break::no, 60);
    Cmd(Command::pagelen, Break::no, 40);
    Cmd(Command::pageoffset, Break::no, 2);
    Cmd(Command::ttllen, Break::no, 50);
    // Zero is raised to 1, the smallest line spacing.
    Cmd(Command::vspace, Break::no, 0);
    Cmd(Command::fph, Break::no, 1);
    EXPECT_EQ(the_formatter.env.Indent, 3);
    EXPECT_EQ(the_formatter.env.Linelen, 60);
    EXPECT_EQ(the_formatter.page.Pagelen, 40);
    EXPECT_EQ(the_formatter.page.Pageoff, 2);
    EXPECT_EQ(the_formatter.env.Ttllen, 50);
    EXPECT_EQ(the_formatter.env.Vspace, 1);
    EXPECT_EQ(the_formatter.page.Fph, 1);
    EXPECT_EQ(Err(), "");
}

// ---------------------------------------------------------------------------------------------
// Spacing.

TEST_F(Pass3Test, TwoSpacesAfterTextWriteSecondEmptyLineWithNextText) {
    Midpage();
    the_formatter.page.Nospace = 0;
    Word("a");
    Cmd(Command::space, Break::yes);
    Cmd(Command::space, Break::yes);
    // Only one empty line is out after two spaces; the other is held until something follows, and
    // the next word releases it.
    EXPECT_EQ(Out(), "a\n\n");
    Word("b");
    EXPECT_EQ(Out(), "a\n\n\n");
    Flush();
    EXPECT_EQ(Out(), "a\n\n\nb\n");
}

TEST_F(Pass3Test, SpaceInNoSpaceModeDoesNothing) {
    Midpage();
    // No-space mode is on after a reset, so this space leaves no empty line at the top.
    Cmd(Command::space, Break::yes);
    Word("a");
    Flush();
    Cmd(Command::nospace, Break::no);
    Cmd(Command::space, Break::yes);
    Cmd(Command::space, Break::no);
    Word("b");
    Cmd(Command::yesspace, Break::no);
    Cmd(Command::space, Break::yes);
    Word("c");
    Flush();
    EXPECT_EQ(Out(), "a\nb\n\nc\n");
}

TEST_F(Pass3Test, SpaceWithoutBreakKeepsCollectedLine) {
    Midpage();
    the_formatter.page.Nospace = 0;
    the_formatter.env.Linelen = 20;
    the_formatter.env.Tempind = 2;
    the_formatter.env.Adjdir = 0;
    Words({"a", "b"});
    // The empty line is written at once, ahead of "a b", which stays collected. Neither the
    // temporary indent nor the adjusting direction is used up: the later line still has 2 blanks
    // in front and 13 spare ones split as 7 and 6, giving gaps of 8 and 7.
    Cmd(Command::space, Break::no);
    Words({"c", "dddddddddddddddd"});
    Flush();
    EXPECT_EQ(Out(), "\n  a" + Blanks(8) + "b" + Blanks(7) + "c\ndddddddddddddddd\n");
}

TEST_F(Pass3Test, VspaceTwoDoublesBrokenLinesButNotSpaceWithoutBreak) {
    Midpage();
    Cmd(Command::vspace, Break::no, 2);
    Word("a");
    Flush();
    sendTitle(the_formatter, "T");
    // The title brings two newlines because of the spacing of 2, and this space adds a single one,
    // so three follow "T".
    Cmd(Command::space, Break::no);
    Word("b");
    Flush();
    EXPECT_EQ(Out(), "a\n\nT\n\n\nb\n\n");
}

// ---------------------------------------------------------------------------------------------
// Hyphenation points.

TEST_F(Pass3Test, HiddenHyphenJoinsPiecesWhenTheyFit) {
    Midpage();
    the_formatter.env.Linelen = 20;
    Word("xx");
    Word("hyph", 1);
    // The hyphen replaces the blank separator but is only printed if the line ends here. When the
    // next piece fits, the two are joined directly.
    Cmd(Command::hyphen, Break::no, 1, "-");
    Word("enate");
    Flush();
    EXPECT_EQ(Out(), "xx hyphenate\n");
}

TEST_F(Pass3Test, HiddenHyphenEndsBrokenLine) {
    Midpage();
    the_formatter.env.Linelen = 10;
    Word("xxxx");
    Word("hyph", 1);
    // "xxxx hyph" is 9 columns and the reserved hyphen makes 10. "enate" no longer fits, so the
    // line ends there and the hyphen is written.
    Cmd(Command::hyphen, Break::no, 1, "-");
    Word("enate");
    Flush();
    EXPECT_EQ(Out(), "xxxx hyph-\nenate\n");
}

TEST_F(Pass3Test, UserHyphenStaysBetweenPiecesOrEndsLine) {
    Midpage();
    the_formatter.env.Linelen = 10;
    Word("well", 1);
    Cmd(Command::userhyphen, Break::no, 1, "-");
    // 4 + 1 + 5 = 10 columns, just enough. Unlike the hidden kind, a user hyphen is kept when the
    // pieces are joined, so its width counts too.
    Word("known");
    Word("ab", 1);
    Cmd(Command::userhyphen, Break::no, 1, "-");
    Word("cd");
    Flush();
    EXPECT_EQ(Out(), "well-known\nab-cd\n");
    Word("abcdefgh", 1);
    Cmd(Command::userhyphen, Break::no, 1, "-");
    Word("ijk");
    Flush();
    EXPECT_EQ(Out(), "well-known\nab-cd\nabcdefgh-\nijk\n");
}

TEST_F(Pass3Test, NohyphenRestoresBlankSeparator) {
    Midpage();
    Word("ab", 1);
    Cmd(Command::hyphen, Break::no, 1, "-");
    Cmd(Command::nohyphen, Break::no);
    Word("cd");
    Flush();
    EXPECT_EQ(Out(), "ab cd\n");
    EXPECT_EQ(the_formatter.env.Hylen, 0);
    EXPECT_EQ(the_formatter.env.Seplen, 1);
}

// ---------------------------------------------------------------------------------------------
// Failures.

TEST_F(Pass3Test, OutputLineTooBigDropsWord) {
    Midpage();
    the_formatter.env.Linelen = 2000;
    std::string w(100, 'x');
    // Five words with their four separators take 504 bytes. The sixth would need 605, more than
    // the 511 a collected line may hold, so it is reported and dropped while the line stays as it
    // was.
    for (int i = 0; i < 6; ++i) Word(w.c_str());
    EXPECT_EQ(the_formatter.env.Outlen, 5 * 100 + 4);
    EXPECT_EQ(Err(), "norva: pass3, len=100, word=\"" + w +
                         "\", sarg=\"\", narg=0 - output line too big\n");
    EXPECT_EQ(the_formatter.run.Status, 1);
    // Rejected, since the blanks would pass 511. The gap of 7 below fits and adds 6 to Outlen, its
    // last blank being the separator for whatever follows.
    Cmd(Command::gap, Break::no, 9);
    Cmd(Command::gap, Break::no, 7);
    the_formatter.env.Ntabs = 1;
    the_formatter.env.Tabs[0] = 1000;
    Cmd(Command::tabto, Break::no);
    EXPECT_EQ(the_formatter.env.Outlen, 5 * 100 + 4 + 6);
    Flush();
    std::string line = w;
    for (int i = 0; i < 4; ++i) line += " " + w;
    EXPECT_EQ(Out(), line + "\n");
    EXPECT_NE(Err().find("narg=9 - output line too big"), std::string::npos);
    EXPECT_NE(Err().find("word=\"tabto\", sarg=\"\", narg=0 - output line too big"),
              std::string::npos);
}

TEST_F(Pass3Test, BreakHyphenThatDoesNotFitLeavesLineCollected) {
    Midpage();
    the_formatter.env.Linelen = 2000;
    std::string w(255, 'x');
    Word(w.c_str());
    // 255 + 1 + 255 = 511 fills the line completely, which leaves no room for the three-byte break
    // hyphen. Flush then reports the failure and keeps the line instead of writing it without its
    // hyphen.
    Word(w.c_str(), 3);
    Cmd(Command::hyphen, Break::no, 3, "---");
    Flush();
    EXPECT_EQ(Out(), "");
    EXPECT_EQ(the_formatter.env.Outlen, 511);
    EXPECT_NE(Err().find("word=\"flush\", sarg=\"\", narg=0 - output line too big"),
              std::string::npos);
}

TEST_F(Pass3Test, NullWordOrNegativeByteCountCopiesNothing) {
    Midpage();
    // Both calls count as words although they copy no bytes, so each is followed by a separator.
    // That is where the two blanks before "c" come from.
    sendWord(the_formatter, nullptr, 3, 3);
    sendWord(the_formatter, "ab", -5, 2);
    Word("c");
    Flush();
    EXPECT_EQ(Out(), "  c\n");
}

TEST_F(Pass3Test, MessageGoesToDiagnosticsWithoutFailing) {
    sendMessage(the_formatter, "doc.tr", "hello there", 12);
    EXPECT_EQ(Err(), "norva: (doc.tr, 12) hello there\n");
    EXPECT_EQ(the_formatter.run.Status, 0);
    EXPECT_EQ(Out(), "");
}

// A sink installed for a scope takes every call; the sink before it takes them again after it,
// and the output pass when none is left.
TEST_F(Pass3Test, InstalledSinksTakeTheCallsForTheirScope) {
    Midpage();
    std::vector<testing::Call> outer_calls, inner_calls;
    testing::Recorder outer(outer_calls), inner(inner_calls);
    {
        const SinkScope outer_scope(the_formatter, outer);
        Word("a");
        {
            const SinkScope inner_scope(the_formatter, inner);
            Word("b");
            sendTitle(the_formatter, "T");
            sendPart(the_formatter, PagePart::RF, "r");
            sendMessage(the_formatter, "doc", "m", 3);
        }
        // The inner scope has ended, so this reaches the outer recorder again.
        Flush();
    }
    EXPECT_EQ(outer_calls, (std::vector<testing::Call>{testing::Word("a"),
                                                       testing::Cmd(Command::flush, Break::yes)}));
    EXPECT_EQ(inner_calls, (std::vector<testing::Call>{testing::Word("b"), testing::Title("T"),
                                                       testing::Part(PagePart::RF, "r"),
                                                       testing::Message("doc", "m", 3)}));
    EXPECT_EQ(Out(), "");
    EXPECT_EQ(Err(), "");
    // Outwid is -1 while no line is open, which shows that the recorded words never reached the
    // output pass.
    EXPECT_EQ(the_formatter.env.Outwid, -1);
    EXPECT_EQ(the_formatter.page.RF, nullptr);
    Word("c");
    Flush();
    EXPECT_EQ(Out(), "c\n");
}

// A formatter of its own beside the process's: each collects, adjusts, diverts, selects pages
// and hands calls to a sink by its own state, and writes to its own stream.
TEST_F(Pass3Test, TwoFormattersKeepTheirOwnLinesPagesAndSinks) {
    auto other = std::make_unique<Formatter>();
    char* other_text = nullptr;
    std::size_t other_size = 0;
    other->output.Outstream = open_memstream(&other_text, &other_size);
    other->env.Sepstr = Newstr(the_formatter, " ");
    other->env.Seplen = 1;
    other->env.Linelen = 20;
    other->page.Pline = 10;
    Midpage();
    the_formatter.env.Linelen = 12;
    Cmd(Command::left, Break::no);
    for (const char* w : {"one", "two", "three", "four"}) {
        const auto n = static_cast<int16_t>(std::strlen(w));
        sendWord(*other, w, n, n);
        Word(w);
    }
    // Started while the line is still collected, so the Flush of the other formatter lands in its
    // diversion "xx". Diverted lines do not count on the page, hence Pline stays at 10.
    Begindiversion(*other, "xx", false);
    sendCommand(*other, Command::flush, Break::yes);
    EXPECT_FALSE(Diverting(the_formatter));
    Flush();
    EXPECT_EQ(Out(), "one two\nthree four\n");
    EXPECT_EQ(Finddiversion(the_formatter, "xx"), nullptr);
    const Diversion* diverted = Finddiversion(*other, "xx");
    ASSERT_NE(diverted, nullptr);
    ASSERT_EQ(diverted->lines.size(), 1u);
    EXPECT_EQ(diverted->lines[0].bytes, "one two three four");
    EXPECT_EQ(other->page.Pline, 10);
    EXPECT_EQ(other->env.Adjust, 2);

    // A sink installed on the other takes only the other's calls.
    std::vector<testing::Call> calls;
    testing::Recorder recorder(calls);
    {
        const SinkScope scope(*other, recorder);
        Word("mine");
        sendWord(*other, "its", 3, 3);
    }
    EXPECT_EQ(calls, (std::vector<testing::Call>{testing::Word("its")}));
    Flush();
    EXPECT_EQ(Out(), "one two\nthree four\nmine\n");

    // A formatter that writes only page 2 sets page 1 and writes none of it.
    auto paged = std::make_unique<Formatter>();
    // The two formatters share a stream, so the single size check at the end covers both.
    paged->output.Outstream = other->output.Outstream;
    EXPECT_EQ(Getpages(*paged, "2"), 1);
    sendWord(*paged, "hidden", 6, 6);
    sendCommand(*paged, Command::flush, Break::yes);
    EXPECT_EQ(paged->page.Prtpage, 0);
    EXPECT_GT(paged->page.Pline, 1);
    Word("seen");
    Flush();
    EXPECT_EQ(Out(), "one two\nthree four\nmine\nseen\n");
    EXPECT_TRUE(the_formatter.run.Pglist.empty());

    Flushoutput(*other);
    Flushoutput(*paged);
    // Comes after both flushes, and other_size is only final once the stream is closed.
    std::fclose(other->output.Outstream);
    EXPECT_EQ(other_size, 0u);
    std::free(other_text);
}

// A command that finds no room for the line's break hyphen is named in the trace line by its
// command word, with -2 for a command that breaks first.
TEST_F(Pass3Test, TraceLineNamesEachCommandByItsWord) {
    const std::pair<Command, const char*> commands[] = {
        {Command::adjust, "adjust"},
        {Command::both, "both"},
        {Command::center, "center"},
        {Command::continuous, "continuous"},
        {Command::flush, "flush"},
        {Command::fph, "fph"},
        {Command::gap, "gap"},
        {Command::hyphen, "hyphen"},
        {Command::indent, "indent"},
        {Command::left, "left"},
        {Command::linelen, "linelen"},
        {Command::need, "need"},
        {Command::nohyphen, "nohyphen"},
        {Command::nospace, "nospace"},
        {Command::pagelen, "pagelen"},
        {Command::pageoffset, "pageoffset"},
        {Command::rawline, "rline"},
        {Command::rawout, "rout"},
        {Command::right, "right"},
        {Command::space, "space"},
        {Command::tabto, "tabto"},
        {Command::tempindent, "tempindent"},
        {Command::toindent, "toindent"},
        {Command::ttllen, "ttllen"},
        {Command::userhyphen, "userhyphen"},
        {Command::vspace, "vspace"},
        {Command::yesspace, "yesspace"},
    };
    Midpage();
    the_formatter.env.Linelen = 2000;
    const std::string w(255, 'x');
    Word(w.c_str());
    Word(w.c_str(), 3);
    // As in the earlier test, the line is full at 511 bytes and the hyphen cannot be added. Any
    // break now fails and leaves the line in place, so one setup serves for the whole table.
    Cmd(Command::hyphen, Break::no, 3, "---");
    std::string expected;
    for (const auto& [command, word] : commands) {
        Cmd(command, Break::yes, 999, "s"); // a need of 999 lines does not fit
        expected += std::string("norva: pass3, len=-2, word=\"") + word +
                    "\", sarg=\"s\", narg=999 - output line too big\n";
    }
    EXPECT_EQ(Err(), expected);
    EXPECT_EQ(the_formatter.env.Outlen, 511);
    EXPECT_EQ(Out(), "");
}

TEST_F(Pass3Test, SuppressedOutputStillCountsLines) {
    Midpage();
    the_formatter.page.Suppress = 1;
    Word("a");
    Flush();
    EXPECT_EQ(the_formatter.page.Pline, 11);
    the_formatter.page.Suppress = 0;
    Word("b");
    Flush();
    EXPECT_EQ(Out(), "b\n");
}

// ---------------------------------------------------------------------------------------------
// Pages.

// A header or footer line without its newline.
std::string Hfline(int linelen, const std::string& l, const std::string& c, const std::string& r,
                   int pageoff = 0) {
    int w = static_cast<int>(l.size() + c.size() + r.size()) + 2;
    int g1 = (linelen - w - pageoff) / 2 + 1;
    int g2 = linelen - pageoff - w - g1 + 2;
    return std::string(static_cast<std::size_t>(pageoff > 0 ? pageoff : 0), ' ') + l +
           std::string(static_cast<std::size_t>(g1), ' ') + c +
           std::string(static_cast<std::size_t>(g2), ' ') + r;
}

// A whole page of the default layout with the given text lines.
std::string Page(bool first, const std::string& header, const std::string& text, int textlines,
                 const std::string& footer) {
    std::string s = first ? "" : "\f";
    s += "\n\n" + header + "\n\n\n" + text;
    s += std::string(static_cast<std::size_t>(56 - textlines), '\n');
    s += "\n\n" + footer + "\n\n";
    return s;
}

const std::string Blankline(78, ' ');

TEST_F(Pass3Test, DefaultPageLayout) {
    EXPECT_EQ(Hfline(78, "", "", ""), Blankline);
    for (int i = 0; i < 60; ++i) {
        Word(std::to_string(i).c_str());
        Flush();
    }
    // 999 lines fit on no page, so this works as an eject: the rest of the page is padded and the
    // footer written.
    Cmd(Command::need, Break::yes, 999);
    std::string text1, text2;
    for (int i = 0; i < 56; ++i) text1 += std::to_string(i) + "\n";
    for (int i = 56; i < 60; ++i) text2 += std::to_string(i) + "\n";
    EXPECT_EQ(Out(),
              Page(true, "", text1, 56, Blankline) + Page(false, Blankline, text2, 4, Blankline));
    EXPECT_EQ(the_formatter.page.Pageno, 3);
    EXPECT_EQ(the_formatter.page.Pline, 1);
    EXPECT_EQ(the_formatter.page.Firstpg, 0);
}

TEST_F(Pass3Test, TwoEjectsInARowGiveEmptyPages) {
    Cmd(Command::need, Break::yes, 999);
    Cmd(Command::need, Break::yes, 999);
    EXPECT_EQ(Out(),
              Page(true, "", "\n", 1, Blankline) + Page(false, Blankline, "\n", 1, Blankline));
}

TEST_F(Pass3Test, NewPageSetsNospaceAndAdjdir) {
    the_formatter.page.Nospace = 0;
    the_formatter.env.Adjdir = 0;
    Word("a");
    Cmd(Command::need, Break::yes, 999);
    EXPECT_EQ(the_formatter.page.Nospace, 1);
    EXPECT_EQ(the_formatter.env.Adjdir, 1);
    // Still in no-space mode from the new page, so no line is opened.
    Cmd(Command::space, Break::yes);
    EXPECT_EQ(the_formatter.env.Outwid, -1);
}

TEST_F(Pass3Test, NeedThatFitsDoesNotBreak) {
    the_formatter.page.Pline = 60;
    Word("a");
    Cmd(Command::need, Break::yes, 1);
    Word("b");
    Flush();
    EXPECT_EQ(Out(), "a b\n");
}

TEST_F(Pass3Test, NeedThatDoesNotFitFinishesPage) {
    the_formatter.page.Pline = 58;
    Word("a");
    Cmd(Command::need, Break::yes, 4);
    EXPECT_EQ(Out(), "a\n" + Newlines(3) + "\n\n" + std::string(78, ' ') + "\n\n");
    EXPECT_EQ(the_formatter.page.Pline, 1);
    EXPECT_EQ(the_formatter.page.Pageno, 2);
    Cmd(Command::need, Break::no, 999);
    EXPECT_EQ(the_formatter.page.Pline, 1);
}

TEST_F(Pass3Test, NeedWithVspaceTwoStartsNextPage) {
    the_formatter.page.Pline = 61;
    the_formatter.page.Firstpg = 0;
    the_formatter.env.Vspace = 2;
    // The line lands on 61, the last text line, and its second newline falls on the next page.
    // That writes the footer, the new page's top and one empty line, leaving Pline at 7.
    Word("a");
    Cmd(Command::need, Break::yes, 999);
    EXPECT_EQ(Out(), "a\n\n\n" + Blankline + "\n\n" + "\f\n\n" + Blankline + "\n\n\n\n");
    EXPECT_EQ(the_formatter.page.Pline, 7);
}

TEST_F(Pass3Test, FirstPageHeaderWithFph) {
    Cmd(Command::fph, Break::no, 1);
    sendPart(the_formatter, PagePart::CH, "head");
    sendPart(the_formatter, PagePart::CF, "- % -");
    Cmd(Command::need, Break::yes, 999);
    EXPECT_EQ(Out(), Page(true, Hfline(78, "", "head", ""), "\n", 1, Hfline(78, "", "- 1 -", "")));
}

TEST_F(Pass3Test, HeaderAndFooterPartsWithPageNumber) {
    the_formatter.page.Pageno = 5;
    the_formatter.env.Linelen = 40;
    the_formatter.page.Pageoff = 3;
    sendPart(the_formatter, PagePart::LH, "left");
    sendPart(the_formatter, PagePart::RH, "p%");
    // Only the first percent sign is replaced, so page 5 shows "x5y%". There is no header for page
    // 5 in the expected text because the first page leaves it out.
    sendPart(the_formatter, PagePart::LF, "x%y%");
    sendPart(the_formatter, PagePart::RF, "%");
    Cmd(Command::need, Break::yes, 999);
    Cmd(Command::need, Break::yes, 999);
    std::string h6 = Hfline(40, "left", "", "p6", 3);
    std::string f5 = Hfline(40, "x5y%", "", "5", 3);
    std::string f6 = Hfline(40, "x6y%", "", "6", 3);
    EXPECT_EQ(h6.size(), 40u);
    EXPECT_EQ(Out(), Page(true, "", "\n", 1, f5) + Page(false, h6, "\n", 1, f6));
    sendPart(the_formatter, PagePart::LH, nullptr);
    EXPECT_EQ(the_formatter.page.LH, nullptr);
    EXPECT_EQ(Err(), "");
}

TEST_F(Pass3Test, PartsWiderThanLineWriteNoNegativeGaps) {
    the_formatter.env.Linelen = 10;
    sendPart(the_formatter, PagePart::LF, "abcdefgh");
    // Together the parts take 16 columns of a 10-column line. The gaps are held at zero, so the
    // parts simply touch.
    sendPart(the_formatter, PagePart::CF, "ijklmnop");
    the_formatter.page.Pline = 62;
    Cmd(Command::need, Break::yes, 999);
    EXPECT_EQ(Out(), "\n\n\nabcdefghijklmnop\n");
}

TEST_F(Pass3Test, UnselectedPagesAreFormattedButNotWritten) {
    // Selects pages 3 and 5 as ranges of one page. Page 3 is the first one written, so it appears
    // without form feed and header, just as page 1 would.
    the_formatter.run.Pglist.push_back({3, 3});
    the_formatter.run.Pglist.push_back({5, 5});
    for (int i = 1; i <= 5; ++i) {
        Word(std::string("p").append(std::to_string(i)).c_str());
        Cmd(Command::need, Break::yes, 999);
    }
    EXPECT_EQ(Out(),
              Page(true, "", "p3\n", 1, Blankline) + Page(false, Blankline, "p5\n", 1, Blankline));
    EXPECT_EQ(the_formatter.page.Pageno, 6);
    EXPECT_EQ(the_formatter.page.Prtpage, 1);
}

TEST_F(Pass3Test, TitleIsWrittenAtOnceInFrontOfCollectedWords) {
    Word("a");
    sendTitle(the_formatter, "The title");
    Word("b");
    Flush();
    // The title starts the page, so the five top lines come first. With the title and "a b" that
    // makes seven lines, and Pline names the next one, 8.
    EXPECT_EQ(Out(), "\n\n\n\n\nThe title\na b\n");
    EXPECT_EQ(the_formatter.page.Pline, 8);
}

TEST_F(Pass3Test, TitleKeepsTempindentAndNospace) {
    Midpage();
    the_formatter.env.Tempind = 3;
    sendTitle(the_formatter, "T");
    EXPECT_EQ(the_formatter.env.Tempind, 3);
    EXPECT_EQ(the_formatter.page.Nospace, 1);
    EXPECT_EQ(Out(), "T\n");
}

TEST_F(Pass3Test, PutpartExpandsFirstPercentOnly) {
    struct Case {
        const char* part;
        int16_t page;
        const char* want;
    };
    for (const Case& c : {Case{"a%b%c", 12, "a12b%c"}, Case{"%", -3, "-3"},
                          Case{"plain", 1, "plain"}, Case{"", 7, ""}}) {
        std::array<char, 32> buf{};
        char* dest = buf.data();
        // With a fourth argument of 0 the part is only measured; with 1 it is also written, and
        // both must give the same length. A given dest is advanced past the bytes, so the text is
        // read back by pointer difference.
        EXPECT_EQ(Putpart(the_formatter, c.part, c.page, 0, nullptr),
                  static_cast<int16_t>(std::strlen(c.want)));
        EXPECT_EQ(Putpart(the_formatter, c.part, c.page, 1, &dest),
                  static_cast<int16_t>(std::strlen(c.want)));
        EXPECT_EQ(std::string(buf.data(), static_cast<std::size_t>(dest - buf.data())), c.want);
    }
    EXPECT_EQ(Putpart(the_formatter, nullptr, 1, 1, nullptr), 0);
    // With no destination pointer the bytes go to the formatter's output.
    Putpart(the_formatter, "x%", 4, 1, nullptr);
    EXPECT_EQ(Out(), "x4");
}

} // namespace
} // namespace norva

namespace norva {
namespace {

// Random calls with extreme values must keep the collected line inside its buffers.
TEST_F(Pass3Test, RandomCallsStayInsideBuffers) {
    std::FILE* sink = std::fopen("/dev/null", "w");
    ASSERT_NE(sink, nullptr);
    the_formatter.output.Outstream = sink;
    const Command commands[] = {
        Command::adjust,     Command::both,       Command::center,   Command::continuous,
        Command::flush,      Command::fph,        Command::gap,      Command::hyphen,
        Command::indent,     Command::left,       Command::linelen,  Command::need,
        Command::nohyphen,   Command::nospace,    Command::pagelen,  Command::pageoffset,
        Command::rawline,    Command::rawout,     Command::right,    Command::space,
        Command::tabto,      Command::tempindent, Command::toindent, Command::ttllen,
        Command::userhyphen, Command::vspace,     Command::yesspace};
    const int16_t extremes[] = {-32768, -600, -1, 0, 1, 2, 3, 78, 511, 600, 32767};
    std::string word(255, 'w');
    unsigned seed = 12345;
    // A small generator with a fixed seed, so a failing run can be repeated. Unsigned arithmetic
    // wraps by definition, and the upper bits are used because the low ones of such a generator
    // repeat quickly.
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    the_formatter.env.Ntabs = 3;
    the_formatter.env.Tabs = {};
    the_formatter.env.Tabs[0] = 10;
    the_formatter.env.Tabs[1] = 300;
    // The stops lie near the margin, deep in the line, and far beyond the 511 bytes it can hold.
    the_formatter.env.Tabs[2] = 32767;
    for (int i = 0; i < 20000; ++i) {
        int16_t narg = next(3) == 0 ? extremes[next(11)] : static_cast<int16_t>(next(40));
        if (next(2) == 0) {
            // At most 255, the number of bytes in word. The width below is chosen separately and
            // may be far larger; the mask keeps it non-negative, turning -1 into 32767 and -32768
            // into 0.
            auto wlen = static_cast<int16_t>(next(256));
            auto len = static_cast<int16_t>(next(4) == 0 ? extremes[next(11)] & 0x7fff : wlen);
            sendWord(the_formatter, word.c_str(), wlen, len, next(4) == 0 ? narg : int16_t{0});
        } else if (next(8) == 0) {
            sendTitle(the_formatter, next(2) ? "-" : "");
        } else if (next(10) == 0) {
            sendPart(the_formatter, next(2) ? PagePart::LH : PagePart::CF, next(2) ? "-" : "");
        } else {
            const Command command = commands[next(std::size(commands))];
            // Keeps the value between -99 and 99. A spacing in the thousands would multiply the
            // lines written by every later break.
            if (command == Command::vspace || command == Command::need)
                narg = static_cast<int16_t>(narg % 100);
            sendCommand(the_formatter, command, next(2) ? Break::yes : Break::no,
                        next(2) ? "-" : "", narg);
        }
        // Checked after every call, so a failure points at the call that broke the bound.
        ASSERT_GE(the_formatter.env.Outlen, 0);
        ASSERT_LE(the_formatter.env.Outlen, 511);
        ASSERT_GE(the_formatter.env.Ngaps, 0);
        ASSERT_LE(the_formatter.env.Ngaps, the_formatter.env.Outlen + 1);
    }
    // Empties the formatter's buffer into the sink first. Outstream must then leave the sink
    // before it is closed, because TearDown flushes once more.
    Flushoutput(the_formatter);
    the_formatter.output.Outstream = out_;
    std::fclose(sink);
}

} // namespace
} // namespace norva
