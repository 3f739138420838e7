// The initialization requests ^b, ^c, ^f, ^r and the position markers.
#include "requests/init.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/state.h"
#include "device/chars.h"
#include "driver/reset.h"
#include "fatal_testing.h"
#include "output/pass3.h"
#include "tests/unit/formatter_testing.h"
#include "tests/unit/text_testing.h"
#include "text/numbers.h"

namespace norva {
namespace {

using testing::Call;
using testing::Cmd;

// Like a fresh run for each test: state reset, messages caught in memory, and the commands meant
// for pass 3 collected in Calls for comparison.
class Inittest : public ::testing::Test {
  protected:
    void SetUp() override {
        Resetstate(the_formatter);
        the_formatter.run.Errstream = open_memstream(&buf_, &size_);
        Calls.clear();
    }
    // The stream is closed before its buffer is freed, and Errstream cleared so that the closed
    // stream is not used again.
    void TearDown() override {
        std::fclose(the_formatter.run.Errstream);
        the_formatter.run.Errstream = nullptr;
        std::free(buf_);
        Resetstate(the_formatter);
    }
    std::string Messages() {
        std::fflush(the_formatter.run.Errstream);
        return std::string(buf_, size_);
    }
    // Runs a handler on a line, which is also the current input line of the messages.
    template <typename F> void Run(F handler, const std::string& line) {
        std::snprintf(the_formatter.input.Inbuf.data(), the_formatter.input.Inbuf.size(), "%s",
                      line.c_str());
        handler(the_formatter, line.c_str(), Break::yes);
    }
    // The order of these members matters: the recorder refers to Calls and the scope to the
    // recorder, so each must be constructed before, and destroyed after, the one that uses it.
    std::vector<Call> Calls;
    testing::Recorder recorder_{Calls};
    // The calls to pass 3 are recorded, none carried out.
    SinkScope recording_{the_formatter, recorder_};
    char* buf_ = nullptr;
    std::size_t size_ = 0;
};

// Reads the scale table by its indicator letter. The -1 for an absent row cannot be confused with
// the positive factors the tests expect.
double Scalevalue(char c) {
    for (const auto& row : the_formatter.text.Scale) {
        if (row.indicator == c) return row.value;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// ^b

TEST_F(Inittest, SwitchesByTheFirstTwoCharacters) {
    // fhx is accepted as fh, and a number that is not given counts as 0. The command goes out with
    // Break::no although the handler was called with Break::yes.
    Run(Doinitb, ".^b fh 1");
    Run(Doinitb, ".^b fhx");
    EXPECT_EQ(Calls, (std::vector<Call>{Cmd(Command::fph, Break::no, 1),
                                        Cmd(Command::fph, Break::no, 0)}));

    Run(Doinitb, ".^b HF 3");
    EXPECT_EQ(the_formatter.page.Hfmode, 3);
    Run(Doinitb, "'^b\tHF");
    EXPECT_EQ(the_formatter.page.Hfmode, 0);

    // Filled with a nonzero value first so that the clearing is visible; the number 5 has no
    // effect on the result.
    the_formatter.text.Nhcnt.fill(7);
    Run(Doinitb, ".^b NHX 5");
    for (int16_t c : the_formatter.text.Nhcnt) EXPECT_EQ(c, 0);
    EXPECT_EQ(Messages(), "");
    EXPECT_EQ(the_formatter.run.Status, 0);
}

// A request without a switch is ignored silently, whereas an unknown one is reported. Case
// matters: HF is a switch and hf is not.
TEST_F(Inittest, UnknownOrMissingSwitch) {
    Run(Doinitb, ".^b");
    Run(Doinitb, ".^b   ");
    EXPECT_EQ(Messages(), "");
    Run(Doinitb, ".^b hf 1");
    Run(Doinitb, ".^b f");
    EXPECT_EQ(Messages(), "norva: (<none>, 0): unknown initialization - .^b hf 1\n"
                          "norva: (<none>, 0): unknown initialization - .^b f\n");
    EXPECT_EQ(the_formatter.run.Status, 1);
    EXPECT_TRUE(Calls.empty());
}

// ---------------------------------------------------------------------------------------------
// ^c

struct Charcase {
    const char* line;
    const char* name;
    std::string str;
    // The width is the one stated in the request; it is not measured from the string, as the
    // two-column "ab" with width 1 shows.
    int16_t width;
};

// A leading quote is removed and protects the blanks after it, while a quote further on is kept.
// Trailing blanks belong to the string. The width may run from 0 to 128, and without one the
// character gets width 0 and an empty string.
TEST_F(Inittest, DefinesNamedCharacters) {
    const Charcase cases[] = {
        {".^c em 1 -", "em", "-", 1},
        {".^c bu 1 o\\b+", "bu", "o\b+", 1},
        {".^c n1 1 a\\nb", "n1", "ab", 1},
        {".^c b4 2 \\\\\\\\", "b4", "\\\\", 2},
        {".^c q1 3 \"  x", "q1", "  x", 3},
        {".^c q2 1 x\"", "q2", "x\"", 1},
        {".^c sp 5 a b  c  ", "sp", "a b  c  ", 5},
        {".^c tl 1 ab\\", "tl", "ab", 1},
        {".^c w0 0 z", "w0", "z", 0},
        {".^c wm 128 z", "wm", "z", 128},
        {".^c nw", "nw", "", 0},
        {".^c x", "x", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Run(Doinitc, c.line);
        int16_t i = Lookchar(the_formatter, c.name, 0, nullptr, 0);
        // A negative index means the name was not found; stopping here keeps it from indexing
        // Chartab.
        ASSERT_GE(i, 0);
        EXPECT_EQ(std::string(the_formatter.stores.Chartab[i].str.get()), c.str);
        EXPECT_EQ(the_formatter.stores.Chartab[i].width, c.width);
    }
    EXPECT_EQ(Messages(), "");
}

// Just outside the range on both sides, and a number too big for a 32-bit integer, which must not
// wrap round into an acceptable width.
TEST_F(Inittest, RefusesBadDefinitions) {
    for (const char* line : {".^c", ".^c xx 129 a", ".^c xx -1 a", ".^c xx 99999999999 a"}) {
        SCOPED_TRACE(line);
        Run(Doinitc, line);
        EXPECT_NE(Messages().find(" bad character definition - " + std::string(line) + "\n"),
                  std::string::npos);
    }
    EXPECT_EQ(the_formatter.stores.Nchar, 0);
    EXPECT_EQ(the_formatter.run.Status, 1);
}

TEST_F(Inittest, LongConvertedStringIsRefused) {
    // Only an expanded line can be this long; the string's buffer holds 255 bytes.
    std::string toolong = ".^c lg 1 " + std::string(255, 'a') + "\\\\x";
    Doinitc(the_formatter, toolong.c_str(), Break::yes);
    EXPECT_EQ(the_formatter.stores.Nchar, 0);
    EXPECT_EQ(the_formatter.run.Status, 1);
    std::string exact = ".^c lg 1 " + std::string(254, 'a') + "\\q\\\\";
    Doinitc(the_formatter, exact.c_str(), Break::yes);
    ASSERT_EQ(the_formatter.stores.Nchar, 1);
    EXPECT_EQ(std::string(the_formatter.stores.Chartab[0].str.get()), std::string(254, 'a') + "\\");
}

// hy and hyphen do not enter the character table but set the hyphen of the font in use. There is
// one entry per font, so the second definition replaces the first string and is reported as a
// duplicate.
TEST_F(Inittest, HyNamesTheHyphenOfTheCurrentFont) {
    the_formatter.env.Font = 'B';
    Run(Doinitc, ".^c hy 1 -\\b-");
    Run(Doinitc, ".^c hyphen 1 =");
    EXPECT_EQ(the_formatter.stores.Nchar, 0);
    ASSERT_EQ(the_formatter.stores.Nhyph, 1);
    EXPECT_EQ(the_formatter.stores.Hytab[0].font, 'B');
    EXPECT_STREQ(the_formatter.stores.Hytab[0].str.get(), "=");
    EXPECT_NE(Messages().find(" duplicate hyphen for font B - .^c hyphen 1 =\n"),
              std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// ^f

TEST_F(Inittest, EnablesFonts) {
    // The font letter is taken from a fixed place, one character after ^f, whatever that separator
    // is. Enabling a font twice is harmless.
    Run(Doinitf, ".^f B");
    Run(Doinitf, ".^f\tI");
    Run(Doinitf, ".^fxR");
    Run(Doinitf, ".^f B");
    EXPECT_EQ(the_formatter.device.Fontab[0].flag, '1');
    EXPECT_EQ(the_formatter.device.Fontab[1].flag, '1');
    EXPECT_EQ(the_formatter.device.Fontab[2].flag, '1');
    EXPECT_EQ(Messages(), "");
}

// Two blanks put a blank where the letter belongs, and the last lines are too short to have a
// letter there at all; each is reported and no flag changes.
TEST_F(Inittest, UnknownFontForms) {
    for (const char* line : {".^f  B", ".^f X", ".^f", ".^f ", ".^", ""}) {
        SCOPED_TRACE(line);
        Run(Doinitf, line);
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(the_formatter.device.Fontab[i].flag, 0);
    std::string msgs = Messages();
    int count = 0;
    // Moving one past each match makes the next search find the following message instead of the
    // same one.
    for (std::size_t at = 0; (at = msgs.find(" unknown font - ", at)) != std::string::npos; ++at)
        ++count;
    EXPECT_EQ(count, 6);
}

// ---------------------------------------------------------------------------------------------
// ^r

TEST_F(Inittest, ResolutionsSetTheUnits) {
    // The word after ^r is skipped, then come the horizontal and vertical resolutions. An inch is
    // 240 units, so 10 and 6 give 240 / 10 = 24 for m and n and 240 / 6 = 40 for v. A later
    // request replaces these values, while u and i keep theirs.
    Run(Doinitr, ".^r x 10 6");
    EXPECT_DOUBLE_EQ(Scalevalue('m'), 24.0);
    EXPECT_DOUBLE_EQ(Scalevalue('n'), 24.0);
    EXPECT_DOUBLE_EQ(Scalevalue('v'), 40.0);
    EXPECT_DOUBLE_EQ(the_formatter.text.Scalen, 24.0);
    EXPECT_DOUBLE_EQ(the_formatter.text.Scalev, 40.0);
    Run(Doinitr, ".^r whatever 12 8");
    EXPECT_DOUBLE_EQ(Scalevalue('m'), 20.0);
    EXPECT_DOUBLE_EQ(Scalevalue('n'), 20.0);
    EXPECT_DOUBLE_EQ(Scalevalue('v'), 30.0);
    EXPECT_DOUBLE_EQ(the_formatter.text.Scalen, 20.0);
    EXPECT_DOUBLE_EQ(the_formatter.text.Scalev, 30.0);
    EXPECT_DOUBLE_EQ(Scalevalue('u'), 1.0);
    EXPECT_DOUBLE_EQ(Scalevalue('i'), 240.0);
    EXPECT_DOUBLE_EQ(the_formatter.text.Scaleu, 0.0);
    EXPECT_EQ(Messages(), "");
}

// Both numbers are checked before either is stored: in ".^r x 10 0" the first is good, yet m must
// stay 1. A zero would also mean a division by zero.
TEST_F(Inittest, BadResolutionsChangeNothing) {
    for (const char* line : {".^r x 0 6", ".^r x -10 6", ".^r x 10 0", ".^r x 10", ".^r"}) {
        SCOPED_TRACE(line);
        Run(Doinitr, line);
        EXPECT_NE(Messages().find(" bad cpi resolutions - " + std::string(line) + "\n"),
                  std::string::npos);
    }
    EXPECT_DOUBLE_EQ(Scalevalue('m'), 1.0);
    EXPECT_DOUBLE_EQ(Scalevalue('v'), 1.0);
    EXPECT_DOUBLE_EQ(the_formatter.text.Scalen, 0.0);
    EXPECT_EQ(the_formatter.run.Status, 1);
}

TEST_F(Inittest, MissingScaleRowIsFatal) {
    the_formatter.text.Scale[5].indicator = 'M'; // no row m any more
    // The report throws instead of returning, so fatalStatus catches it and hands back the exit
    // status.
    EXPECT_EQ(testing::fatalStatus([this] { Run(Doinitr, ".^r x 10 6"); }), 1);
    EXPECT_EQ(Messages(), "norva: (<none>, 0): missing Scal['m'] - .^r x 10 6\n");
}

// These are the lines that macro expansion puts around its output. As requests they must leave the
// line number and file name alone, even though they carry both.
TEST_F(Inittest, PositionMarkersDoNothing) {
    Doposition(the_formatter, ".^# 12 doc.tr", Break::yes);
    Doposition(the_formatter, ".^= 3 doc.tr", Break::yes);
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(the_formatter.input.Lineno, 0);
    EXPECT_EQ(the_formatter.input.Curfile, nullptr);
    EXPECT_EQ(Messages(), "");
}

} // namespace
} // namespace norva
