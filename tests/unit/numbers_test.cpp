// Numeric expressions and the numeric requests, on a device of 10 characters and 6 lines per inch
// (an en is 24 basic units, a line space 40).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stores/registers.h"
#include "tests/unit/formatter_testing.h"
#include "tests/unit/text_testing.h"
#include "text/numbers.h"

namespace norva::testing {
namespace {

// Tests the expression evaluator and the numeric requests on the shared formatter with fixed
// resolutions. Evaluator tests call Evalexpr directly; request tests go through Req, which hands
// lines to Numreq and returns the recorded calls. Registers, tab stops and error text are read
// from the formatter afterwards, because those effects make no call. Req clears the calls each
// time, but values set by earlier lines stay, so many tests build on the order of their lines.
// After Restart a test must set the resolutions again.
class Numberstest : public Texttest {
  public:
    void SetUp() override {
        Texttest::SetUp();
        Resolution(24, 40);
    }

    // What the resolution request does for a device.
    static void Resolution(double en, double vspace) {
        // With a final 1 Lookscale stores the value instead of just looking the letter up. An em
        // is made as wide as an en.
        Lookscale(the_formatter, 'm', en, 1);
        Lookscale(the_formatter, 'n', en, 1);
        Lookscale(the_formatter, 'v', vspace, 1);
        // The same sizes are also held outside the table. Both places are set together, so that
        // scale letters and default scales agree.
        the_formatter.text.Scalen = en;
        the_formatter.text.Scalev = vspace;
    }

    // Carries out request lines as pass 2 hands them over; the calls they made.
    static std::vector<Call> Req(const std::vector<std::string>& lines) {
        Calls.clear();
        for (const auto& l : lines) {
            // The line also goes into Inbuf, where the read loop would have left it; Numreq is
            // given the uncut string.
            std::snprintf(the_formatter.input.Inbuf.data(), the_formatter.input.Inbuf.size(), "%s",
                          l.c_str());
            // A leading apostrophe asks for no break, and any other first character for one.
            Numreq(the_formatter, l.c_str(), l[0] == '\'' ? Break::no : Break::yes);
        }
        return Calls;
    }

    static int Reg(const char* name) {
        // A final 0 looks the name up without entering it. A negative index means there is no such
        // register, and -9999 then stands out in a failed comparison.
        int16_t i = Looknum(the_formatter, name, 0, 0);
        return i < 0 ? -9999 : the_formatter.stores.Regtab[i].value;
    }
};

// ---------------------------------------------------------------------------------------------
// The evaluator.

struct Exprcase {
    const char* text;
    // The factor for a number that has no scale indicator of its own.
    double defscale;
    double value;
    const char* rest; // what follows the expression
};

// No operator binds tighter than another, and each number is scaled before it is used. With a
// default of 24, 2+3*2 is (48+72)*48 = 5760, while in 2+3*2u the last factor stays 2 and the
// result is 240.
TEST_F(Numberstest, EvaluatesLeftToRightWithScales) {
    // A bracket is not scaled a second time by default: (2+3) is 48+72 = 120. An indicator after
    // it does multiply, so (2+3)i is 120*240 = 28800. A width escape counts as a typed number:
    // \w'abc' is 72 units and is multiplied by 24 unless u follows. A second decimal point starts
    // at tenths again, so 1.2.3 is 1+0.2+0.3.
    const std::vector<Exprcase> cases = {
        {"5", 1, 5, ""},
        {"5", 24, 120, ""},
        {"1i", 24, 240, ""},
        {"2c", 1, 2 * 240 / 2.54, ""},
        {"1P", 1, 40, ""},
        {"3p", 1, 10, ""},
        {"2m", 1, 48, ""},
        {"2n", 1, 48, ""},
        {"2v", 1, 80, ""},
        {"7u", 24, 7, ""},
        {"0.5i", 1, 120, ""},
        {".5", 1, 0.5, ""},
        {"1.2.3", 1, 1.5, ""},
        {"1.25", 100, 125, ""},
        {"2+3*2", 24, 5760, ""},
        {"2+3*2u", 24, 240, ""},
        {"10-4-3", 1, 3, ""},
        {"(2+3)u", 24, 120, ""},
        {"(2+3)", 24, 120, ""},
        {"(2+3)i", 24, 28800, ""},
        {"2*(3+4)", 1, 14, ""},
        {"((1+2)*3)", 1, 9, ""},
        {"(1+2", 1, 3, ""},    // still open: the value inside
        {"4*(1+(2", 1, 2, ""}, // the innermost open bracket
        {"7/2", 1, 3, ""},     // integer quotient
        {"0-7/2", 1, -3, ""},  // ...toward zero
        {"0-7%3", 1, -1, ""},  // remainder has the dividend's sign
        {"7%3", 1, 1, ""},
        {"5.9/2", 1, 2, ""},     // both sides truncated first
        {"7/2u", 24, 84, ""},    // 7 ens are 168 units
        {"3 + 4", 1, 3, " + 4"}, // a blank ends it
        {"3x", 1, 3, "x"},
        {"\\w'abc'u", 24, 72, ""},
        {"\\w'abc'", 24, 72 * 24, ""},
        {"\\w'abc", 1, 3 * 24, ""}, // to the end of the line
        {"\\w", 1, 0, ""},
        {"\\\"comment", 1, 0, ""},
        {"4+\\\"x", 1, 4, ""},
        {"\\xu", 1, 0, "xu"}, // unknown escape: 0, the letter stays
        {"2+\\", 1, 2, ""},
    };
    for (const auto& c : cases) {
        // Evalexpr moves this pointer along, which is how the test learns where the scan stopped.
        const char* p = c.text;
        double value = -1;
        ASSERT_TRUE(Evalexpr(the_formatter, p, c.defscale, value)) << c.text;
        // Compared with a tolerance, because a centimetre, 240/2.54 units, has no exact value.
        EXPECT_NEAR(value, c.value, 1e-9) << c.text;
        EXPECT_STREQ(p, c.rest) << c.text;
    }
    // Open brackets, cut-off escapes and unknown escapes must all pass without a message.
    EXPECT_EQ(Errors(), "");
}

TEST_F(Numberstest, ReadsRegistersAndEscapes) {
    Looknum(the_formatter, "x", 12, 1);
    Looknum(the_formatter, "ab", -3, 1);
    // A register's value is scaled like a typed number, so the u keeps 12 from becoming 288. Names
    // cut off by the end of the text give 0.
    const std::vector<Exprcase> cases = {
        {"\\nx", 1, 12, ""},     {"\\nxu", 24, 12, ""},
        {"\\n(ab+1", 1, -2, ""}, {"\\nq", 1, 0, ""}, // unknown: 0 without a message
        {"\\n(a", 1, 0, ""},     {"\\n", 1, 0, ""},
    };
    for (const auto& c : cases) {
        const char* p = c.text;
        // No case here expects -1, so a result that was never stored would be noticed.
        double value = -1;
        ASSERT_TRUE(Evalexpr(the_formatter, p, c.defscale, value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_STREQ(p, c.rest) << c.text;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(Numberstest, NotAnExpressionIsZeroAndGoesOn) {
    // The x counts as 0 and is passed over, then +5 is added. The function still returns true,
    // since a bad operand is reported but does not end the evaluation.
    const char* p = "x+5";
    double value = -1;
    ASSERT_TRUE(Evalexpr(the_formatter, p, 1, value));
    EXPECT_EQ(value, 5);
    EXPECT_NE(Errors().find(" \"x+5\" isn't an expression"), std::string::npos);

    // A scale indicator where an operand belongs is taken without a message.
    Calls.clear();
    p = "i";
    ASSERT_TRUE(Evalexpr(the_formatter, p, 1, value));
    EXPECT_EQ(value, 0);
    EXPECT_STREQ(p, "");

    // An operator at the end: the missing operand is reported, the scan stops at the end.
    p = "5+";
    ASSERT_TRUE(Evalexpr(the_formatter, p, 1, value));
    EXPECT_EQ(value, 5);
    EXPECT_STREQ(p, "");
    // The message quotes what is left of the text at the bad operand, here nothing.
    EXPECT_NE(Errors().find(" \"\" isn't an expression"), std::string::npos);
}

TEST_F(Numberstest, NestsTwentyFiveBrackets) {
    std::string deep = std::string(25, '(') + "1" + std::string(25, ')');
    const char* p = deep.c_str();
    double value = 0;
    EXPECT_TRUE(Evalexpr(the_formatter, p, 1, value));
    EXPECT_EQ(value, 1);
    std::string deeper = std::string(26, '(') + "1" + std::string(26, ')');
    p = deeper.c_str();
    // Unlike a bad operand, a 26th open bracket makes the function return false.
    EXPECT_FALSE(Evalexpr(the_formatter, p, 1, value));
    EXPECT_NE(Errors().find(" expression stack overflow"), std::string::npos);
}

TEST_F(Numberstest, TruncatesDivisionOperandsToSixteenBits) {
    // The wrap is 70000-65536 = 4464, and half of that is 2232.
    const char* p = "70000/2"; // 70000 wraps to 4464
    double value = 0;
    ASSERT_TRUE(Evalexpr(the_formatter, p, 1, value));
    EXPECT_EQ(value, 2232);
    // Taken from the left, 0-32768 comes first and is then divided by -1. The quotient 32768 must
    // stay positive, so it cannot be stored back in 16 bits.
    p = "0-32768/(0-1)"; // the one quotient that leaves 16 bits
    ASSERT_TRUE(Evalexpr(the_formatter, p, 1, value));
    EXPECT_EQ(value, 32768);
}

// ---------------------------------------------------------------------------------------------
// The requests.

TEST_F(Numberstest, LayoutParametersAreRelativeAndSwap) {
    EXPECT_EQ(Req({".ll"}), std::vector<Call>({Cmd(Command::linelen, Break::yes, 0, "")}));
    // A signed argument changes the current value: 65, then 70, then 60. A bare .ll goes back to
    // the previous value and keeps the replaced one, so two in a row give 70 and 60 again. The
    // string carries the sign as typed, although the number is already the final length.
    EXPECT_EQ(Req({".ll 65", ".ll +5", ".ll -10", ".ll", ".ll"}),
              std::vector<Call>({Cmd(Command::linelen, Break::yes, 65, ""),
                                 Cmd(Command::linelen, Break::yes, 70, "+"),
                                 Cmd(Command::linelen, Break::yes, 60, "-"),
                                 Cmd(Command::linelen, Break::yes, 70, ""),
                                 Cmd(Command::linelen, Break::yes, 60, "")}));
    EXPECT_EQ(Req({"'ll 40"}), std::vector<Call>({Cmd(Command::linelen, Break::no, 40, "")}));
    EXPECT_EQ(Errors(), "");
}

TEST_F(Numberstest, EachParameterHasItsWordAndScale) {
    // Results are cut to whole characters or lines: 2c is about 189 units, or 7.87 ens, and gives
    // 7, while 4u gives 0. Page length is divided by the line space: 11i is 2640/40 = 66. A
    // temporary indent is passed on as typed, so .ti +2 after .ti 3 gives 2, not 5.
    EXPECT_EQ(
        Req({".in 1i", ".in 0.5i", ".in 2c", ".ls 2", ".lt 1i", ".po 3", ".pl 11i", ".ti -3",
             ".ti 3", ".ti +2", ".in 4u"}),
        std::vector<Call>(
            {Cmd(Command::indent, Break::yes, 10, ""), Cmd(Command::indent, Break::yes, 5, ""),
             Cmd(Command::indent, Break::yes, 7, ""), Cmd(Command::vspace, Break::yes, 2, ""),
             Cmd(Command::ttllen, Break::yes, 10, ""), Cmd(Command::pageoffset, Break::yes, 3, ""),
             Cmd(Command::pagelen, Break::yes, 66, ""),
             Cmd(Command::tempindent, Break::yes, -3, "-"),
             Cmd(Command::tempindent, Break::yes, 3, ""),
             Cmd(Command::tempindent, Break::yes, 2, "+"),
             Cmd(Command::indent, Break::yes, 0, "")}));
}

TEST_F(Numberstest, ExpressionsInRequests) {
    // Everything is reckoned in units and then divided by the en: (2+3)u is 120/24 = 5, and 2+3*2u
    // is 240/24 = 10. An unmarked last factor is scaled too, which gives 5760/24 = 240. The blank
    // after the request name may be missing.
    EXPECT_EQ(
        Req({".ll (2+3)u", ".ll (2+3)", ".ll 2+3*2u", ".ll 2+3*2", ".in \\w'abc'u", ".ll5"}),
        std::vector<Call>(
            {Cmd(Command::linelen, Break::yes, 5, ""), Cmd(Command::linelen, Break::yes, 5, ""),
             Cmd(Command::linelen, Break::yes, 10, ""), Cmd(Command::linelen, Break::yes, 240, ""),
             Cmd(Command::indent, Break::yes, 3, ""), Cmd(Command::linelen, Break::yes, 5, "")}));
    EXPECT_EQ(Errors(), "");
}

TEST_F(Numberstest, Spacing) {
    // Space is sent as one call for each line, not as one call with a count. A part of a line
    // counts as a whole one, so 1.5 gives two calls. In 0-2 the minus belongs to the expression,
    // and the negative result gives none.
    const Call space = Cmd(Command::space, Break::yes);
    EXPECT_EQ(Req({".sp"}), std::vector<Call>({space}));
    EXPECT_EQ(Req({".sp 3"}), std::vector<Call>(3, space));
    EXPECT_EQ(Req({".sp 0"}), std::vector<Call>{});
    EXPECT_EQ(Req({".sp 1.5"}), std::vector<Call>(2, space));
    EXPECT_EQ(Req({"'sp 2"}), std::vector<Call>(2, Cmd(Command::space, Break::no)));
    EXPECT_EQ(Req({".sp 0-2"}), std::vector<Call>{});
    EXPECT_EQ(Req({".sp -2"}), std::vector<Call>(2, space)); // the sign is ignored
    EXPECT_EQ(Req({".sp 80u"}), std::vector<Call>(2, space));
    EXPECT_EQ(Req({".sp2"}), std::vector<Call>(2, space));
}

TEST_F(Numberstest, Need) {
    // An excess as small as that of 1.005 does not ask for another line, a minus sign is dropped,
    // and the apostrophe form records the same break value as the dot form.
    EXPECT_EQ(
        Req({".ne 3", "'ne 3", ".ne 1.005", ".ne", ".ne -2"}),
        std::vector<Call>({Cmd(Command::need, Break::yes, 3), Cmd(Command::need, Break::yes, 3),
                           Cmd(Command::need, Break::yes, 1), Cmd(Command::need, Break::yes, 0),
                           Cmd(Command::need, Break::yes, 2)}));
    // This command carries no string at all, where the layout commands carry an empty one or a
    // sign.
    for (auto& c : Calls) EXPECT_EQ(std::get<CommandCall>(c).sarg, "<null>");
}

TEST_F(Numberstest, NumberRegisters) {
    Req({".nr x 5"});
    EXPECT_EQ(Reg("x"), 5);
    // A leading sign works on the old value: 5+2 = 7, then 7-10 = -3. Registers hold plain units,
    // so 1i below is stored as 240 and not as 10 ens.
    Req({".nr x +2"});
    EXPECT_EQ(Reg("x"), 7);
    Req({".nr x -10"});
    EXPECT_EQ(Reg("x"), -3);
    Req({".nr x 1i"});
    EXPECT_EQ(Reg("x"), 240);
    Req({".nr x"});
    EXPECT_EQ(Reg("x"), 0);
    Req({".nr ab 3+\\nx"});
    EXPECT_EQ(Reg("ab"), 3);
    // The lines run in order and registers are read as the expression is evaluated, so this is
    // 3*2.
    Req({".nr x 2", ".nr ab \\n(ab*\\nx"});
    EXPECT_EQ(Reg("ab"), 6);
    Req({".nr  y\t 9"}); // fields may be separated by any blanks and tabs
    EXPECT_EQ(Reg("y"), 9);
    // Checked before the bare .nr, because the error text keeps growing through the test.
    EXPECT_EQ(Errors(), "");
    EXPECT_EQ(Req({".nr"}), std::vector<Call>{});
    EXPECT_NE(Errors().find(" bad number register - .nr"), std::string::npos);
}

TEST_F(Numberstest, TabStops) {
    // A signed stop counts from the one before it: 16+8 = 24.
    Req({".ta 8 16 +8"});
    EXPECT_EQ(the_formatter.env.Ntabs, 3);
    EXPECT_EQ(the_formatter.env.Tabs[0], 8);
    EXPECT_EQ(the_formatter.env.Tabs[1], 16);
    EXPECT_EQ(the_formatter.env.Tabs[2], 24);
    // Each .ta replaces the whole list, and stops need not rise: 1i is 10 characters, and 10-2
    // gives 8.
    Req({".ta 1i -2"});
    EXPECT_EQ(the_formatter.env.Ntabs, 2);
    EXPECT_EQ(the_formatter.env.Tabs[0], 10);
    EXPECT_EQ(the_formatter.env.Tabs[1], 8);
    Req({".ta"});
    EXPECT_EQ(the_formatter.env.Ntabs, 0);

    std::string thirty = ".ta";
    for (int i = 1; i <= 30; ++i) thirty.append(" ").append(std::to_string(i));
    Req({thirty});
    EXPECT_EQ(the_formatter.env.Ntabs, 30);
    EXPECT_EQ(the_formatter.env.Tabs[29], 30);
    EXPECT_EQ(Errors(), "");
    // The first line leaves one known stop, so that anything stored by the line that goes over the
    // limit would show.
    Req({".ta 5", thirty + " 31"});
    EXPECT_EQ(the_formatter.env.Ntabs, 1); // left as they were
    EXPECT_EQ(the_formatter.env.Tabs[0], 5);
    EXPECT_NE(Errors().find(" at expression limit of 30"), std::string::npos);
}

struct Errorcase {
    std::string line;
    const char* message;
};

TEST_F(Numberstest, ErrorsAbandonTheRequest) {
    // In 6/0.5u the divisor is cut to 0 before the division, so it fails like 6/0. The overflow
    // sits in the fourth expression of its line, and even there it drops the whole request.
    const std::vector<Errorcase> cases = {
        {".ll 6/0", "div by 0"},
        {".ll 7%0", "mod by 0"},
        {".ll 6/0.5u", "div by 0"},
        {".ll 5)", " expression stack underflow"},
        {".ll 1 2 3 " + std::string(26, '(') + "1", " expression stack overflow"},
    };
    Req({".ll 50"});
    for (const auto& c : cases) {
        Restart();
        Resolution(24, 40);
        Req({".ll 50"});
        // Error text piles up over the cases, so just what is added after this point is searched.
        std::string before = Errors();
        EXPECT_EQ(Req({c.line}), std::vector<Call>{}) << c.line;
        std::string after = Errors().substr(before.size());
        EXPECT_NE(after.find(c.message), std::string::npos) << c.line << ": " << after;
        EXPECT_NE(after.find(" - " + c.line), std::string::npos) << after;
        // A bare .ll brings back the value from before .ll 50, which is 78. Had the failed line
        // stored anything, the previous value would be 50 instead.
        EXPECT_EQ(Req({".ll"}), std::vector<Call>({Cmd(Command::linelen, Break::yes, 78, "")}))
            << c.line;
        EXPECT_EQ(the_formatter.run.Status, 1);
    }
    Restart();
    Resolution(24, 40);
    // The failed second line must leave the 4 in place.
    Req({".nr x 4", ".nr x 1/0"});
    EXPECT_EQ(Reg("x"), 4);
    // The divisions by zero drop .sp and .ta altogether. The lone bracket is only unfinished and
    // counts as 0, so .ne still makes its call.
    Req({".sp 1/0", ".ne (", ".ta 1 2 1%0"});
    EXPECT_EQ(Calls, std::vector<Call>({Cmd(Command::need, Break::yes, 0)}));
}

TEST_F(Numberstest, BadOperandWarnsAndGoesOn) {
    // A bad operand counts as 0 and the request is carried out, unlike the errors that abandon it.
    EXPECT_EQ(Req({".ll x"}), std::vector<Call>({Cmd(Command::linelen, Break::yes, 0, "")}));
    EXPECT_NE(Errors().find(" \"x\" isn't an expression - .ll x"), std::string::npos);
}

TEST_F(Numberstest, LooksUpScalesAndParameters) {
    // The result is the letter's index in the scale table, or -1. Storing changes an existing
    // entry but adds none, so x stays unknown even with a value.
    EXPECT_EQ(Lookscale(the_formatter, 'i', 0, 0), 0);
    EXPECT_EQ(Lookscale(the_formatter, 'v', 0, 0), 7);
    EXPECT_EQ(Lookscale(the_formatter, 'x', 0, 0), -1);
    EXPECT_EQ(Lookscale(the_formatter, '\0', 0, 0), -1);
    EXPECT_EQ(Lookscale(the_formatter, 'x', 5, 1), -1);
    EXPECT_EQ(Lookscale(the_formatter, 'P', 50, 1), 2);
    EXPECT_EQ(the_formatter.text.Scale[2].value, 50);

    EXPECT_EQ(Lookparm(the_formatter, "in"), 0);
    EXPECT_EQ(Lookparm(the_formatter, "pl"), 6);
    // Just the first two characters are compared, so a whole request tail can be passed. A name of
    // one letter and a blank does not match.
    EXPECT_EQ(Lookparm(the_formatter, "ll 5"), 1);
    EXPECT_EQ(Lookparm(the_formatter, "ne"), -1);
    EXPECT_EQ(Lookparm(the_formatter, "l "), -1);
    EXPECT_EQ(Lookparm(the_formatter, ""), -1);
}

TEST_F(Numberstest, NoDeviceResolutionsMeanBasicUnits) {
    // Dividing by 1 changes nothing, so 65 stays 65, but an inch is still 240 units and .in 1i
    // gives 240.
    Resolution(1, 1);
    EXPECT_EQ(Req({".ll 65", ".sp 2", ".in 1i"}),
              std::vector<Call>({Cmd(Command::linelen, Break::yes, 65, ""),
                                 Cmd(Command::space, Break::yes), Cmd(Command::space, Break::yes),
                                 Cmd(Command::indent, Break::yes, 240, "")}));
}

TEST_F(Numberstest, LongAndOddLinesStayInBounds) {
    std::string digits = ".ll " + std::string(400, '9');
    std::string open = ".ll " + std::string(300, '(');
    std::string escapes = ".in \\w'" + std::string(300, 'a');
    // The results are not compared. The short lines end in the middle of an escape, an operator or
    // a number, where the scan has to stop at the closing null; the 300 brackets must be reported
    // as an overflow.
    Req({digits, open, escapes, ".ll \\", ".ll \\n(", ".ll +", ".ll 1.", ".ll ."});
    EXPECT_NE(Errors().find(" expression stack overflow"), std::string::npos);
}

} // namespace
} // namespace norva::testing
