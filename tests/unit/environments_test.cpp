// The environments of .ev: a new one starts from the defaults, .evc copies the settings of
// another, each keeps its own while another is in force, and the depth limit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/state.h"
#include "requests/requests.h"
#include "stores/strings.h"
#include "tests/unit/formatter_testing.h"
#include "tests/unit/request_testing.h"

namespace norva::testing {
namespace {

// Checks which fields of the formatter's env follow a switch of environment. Busy fills the
// environment in force, number 0 when a test begins, with recognisable values, and ExpectBusy
// reads the same values back later. In between, the tests run Doev and Doevc through Req on the
// one shared the_formatter, whose env holds whichever environment is in force at that moment. Busy
// therefore runs before the first switch, and ExpectBusy fits only while environment 0 is in
// force.
class Environments : public Requesttest {
  protected:
    // Settings a new environment takes over, and a line half collected with everything that
    // belongs to it.
    static void Busy() {
        the_formatter.env.Font = 'B';
        the_formatter.env.Lastfont = 'I';
        the_formatter.env.Tabs[0] = 8;
        the_formatter.env.Ntabs = 1;
        // The value 5 differs from the Indent of 4 set below, so a mix-up of the two fields would
        // show.
        the_formatter.env.Parmtab[0].value = 5;
        the_formatter.env.Adjust = 1;
        the_formatter.env.Indent = 4;
        the_formatter.env.Linelen = 60;
        the_formatter.env.Ttllen = 50;
        the_formatter.env.Vspace = 2;
        // Two bytes are copied without a terminating null; Wlen says how much of the buffer
        // counts. Outbuf and Outlen below work the same way.
        std::memcpy(the_formatter.env.Wbuf.data(), "wo", 2);
        the_formatter.env.Wlen = 2;
        the_formatter.env.Wwid = 2;
        the_formatter.env.Wfont = 'I';
        std::memcpy(the_formatter.env.Outbuf.data(), "a line", 6);
        the_formatter.env.Outlen = 6;
        the_formatter.env.Outwid = 6;
        the_formatter.env.Gaps[0] = 1;
        the_formatter.env.Ngaps = 1;
        the_formatter.env.Tempind = 3;
        the_formatter.env.Adjdir = 1;
        the_formatter.env.Cecount = 2;
        the_formatter.env.Rjcount = 1;
        the_formatter.env.Ulcount = 1;
        the_formatter.env.Joinnext = 1;
        the_formatter.env.Hyphsent = 1;
        // Hystr and Sepstr hold strings made by Newstr, not plain numbers, so they show whether a
        // switch carries such strings along and brings them back.
        the_formatter.env.Hystr = Newstr(the_formatter, "-");
        the_formatter.env.Hylen = 1;
        the_formatter.env.Sepstr = Newstr(the_formatter, "_");
        the_formatter.env.Seplen = 1;
    }

    static void ExpectBusy() {
        EXPECT_EQ(the_formatter.env.Font, 'B');
        EXPECT_EQ(the_formatter.env.Lastfont, 'I');
        // Busy does not set Fill; the 1 is what environment 0 had from the start. It matters where
        // a test sets Fill to 0 in environment 1 and then returns.
        EXPECT_EQ(the_formatter.env.Fill, 1);
        EXPECT_EQ(the_formatter.env.Tabs[0], 8);
        EXPECT_EQ(the_formatter.env.Ntabs, 1);
        EXPECT_EQ(the_formatter.env.Parmtab[0].value, 5);
        EXPECT_EQ(the_formatter.env.Adjust, 1);
        EXPECT_EQ(the_formatter.env.Indent, 4);
        EXPECT_EQ(the_formatter.env.Linelen, 60);
        EXPECT_EQ(the_formatter.env.Ttllen, 50);
        EXPECT_EQ(the_formatter.env.Vspace, 2);
        // The length is given explicitly because the buffer need not hold a null after these two
        // characters.
        EXPECT_EQ(std::string(the_formatter.env.Wbuf.data(), 2), "wo");
        EXPECT_EQ(the_formatter.env.Wlen, 2);
        EXPECT_EQ(the_formatter.env.Wwid, 2);
        EXPECT_EQ(the_formatter.env.Wfont, 'I');
        EXPECT_EQ(std::string(the_formatter.env.Outbuf.data(), 6), "a line");
        EXPECT_EQ(the_formatter.env.Outlen, 6);
        EXPECT_EQ(the_formatter.env.Outwid, 6);
        EXPECT_EQ(the_formatter.env.Gaps[0], 1);
        EXPECT_EQ(the_formatter.env.Ngaps, 1);
        EXPECT_EQ(the_formatter.env.Tempind, 3);
        EXPECT_EQ(the_formatter.env.Adjdir, 1);
        EXPECT_EQ(the_formatter.env.Cecount, 2);
        EXPECT_EQ(the_formatter.env.Rjcount, 1);
        EXPECT_EQ(the_formatter.env.Ulcount, 1);
        EXPECT_EQ(the_formatter.env.Joinnext, 1);
        EXPECT_EQ(the_formatter.env.Hyphsent, 1);
        // EXPECT_STREQ compares the text, not the address, and fails on a null pointer too, so a
        // string lost in a switch is caught here.
        EXPECT_STREQ(the_formatter.env.Hystr.get(), "-");
        EXPECT_EQ(the_formatter.env.Hylen, 1);
        EXPECT_STREQ(the_formatter.env.Sepstr.get(), "_");
        EXPECT_EQ(the_formatter.env.Seplen, 1);
    }
};

TEST_F(Environments, NewOneStartsFromTheDefaultsAndBeginsNoLine) {
    Busy();
    // Must be set before the switch, because the expected defaults are counted in columns at this
    // scale: 6.5 inches at ten columns give 65, and half an inch gives 5.
    the_formatter.text.Scalen = 24; // ten columns an inch
    Req(Doev, ".ev 1");
    // groff's defaults, not the settings in force: roman, filled, adjusted to both margins,
    // lines and titles of 6.5 inches, tab stops every half inch, hyphenation of mode 1.
    EXPECT_EQ(the_formatter.env.Font, 'R');
    EXPECT_EQ(the_formatter.env.Lastfont, 'R');
    EXPECT_EQ(the_formatter.env.Fill, 1);
    EXPECT_EQ(the_formatter.env.Tabs[0], 5);
    EXPECT_EQ(the_formatter.env.Tabs[1], 10);
    // The whole table is filled, not just the one stop that Busy left: 5, 10 and so on at equal
    // steps.
    EXPECT_EQ(the_formatter.env.Ntabs, Maxtabs);
    EXPECT_EQ(the_formatter.env.Parmtab[0].value, 0);  // .in
    EXPECT_EQ(the_formatter.env.Parmtab[1].value, 65); // .ll
    // The previous value starts equal to the current one, so a new environment has no trace of an
    // older line length.
    EXPECT_EQ(the_formatter.env.Parmtab[1].previous, 65);
    EXPECT_EQ(the_formatter.env.Adjust, 2);
    EXPECT_EQ(the_formatter.env.Indent, 0);
    EXPECT_EQ(the_formatter.env.Linelen, 65);
    EXPECT_EQ(the_formatter.env.Ttllen, 65);
    EXPECT_EQ(the_formatter.env.Vspace, 1);
    EXPECT_EQ(the_formatter.env.Hymode, 1);
    // The line, the pending one-line settings and the strings of the line start afresh.
    EXPECT_EQ(the_formatter.env.Wbuf, std::vector<char>(Wbufsize));
    // Comparing Wbuf, and Outbuf and Gaps below, with a fresh vector checks the size and every
    // element, so even leftover bytes beyond the recorded length would fail.
    EXPECT_EQ(the_formatter.env.Wlen, 0);
    EXPECT_EQ(the_formatter.env.Wwid, 0);
    EXPECT_EQ(the_formatter.env.Wfont, 'R');
    EXPECT_EQ(the_formatter.env.Outbuf, std::vector<char>(Outbufsize));
    EXPECT_EQ(the_formatter.env.Outlen, 0);
    // An empty line has width -1 although its length is 0; the two must not be reset to the same
    // value.
    EXPECT_EQ(the_formatter.env.Outwid, -1);
    EXPECT_EQ(the_formatter.env.Gaps, std::vector<int16_t>(Outbufsize));
    EXPECT_EQ(the_formatter.env.Ngaps, 0);
    EXPECT_EQ(the_formatter.env.Tempind, 0);
    EXPECT_EQ(the_formatter.env.Adjdir, 0);
    EXPECT_EQ(the_formatter.env.Cecount, 0);
    EXPECT_EQ(the_formatter.env.Rjcount, 0);
    EXPECT_EQ(the_formatter.env.Ulcount, 0);
    EXPECT_EQ(the_formatter.env.Joinnext, 0);
    EXPECT_EQ(the_formatter.env.Hyphsent, 0);
    EXPECT_EQ(the_formatter.env.Hystr, nullptr);
    EXPECT_EQ(the_formatter.env.Hylen, 0);
    // Unlike Hystr, which starts as null, the separator starts as a real string of one blank, in
    // step with a Seplen of 1.
    EXPECT_STREQ(the_formatter.env.Sepstr.get(), " ");
    EXPECT_EQ(the_formatter.env.Seplen, 1);
}

// Walks the stack of environments: 0 to 1 to 2, then back to 1 and to 0, one return too many, and
// 1 again. Each stop checks a field that was changed elsewhere, so a value leaking from one
// environment into another shows up.
TEST_F(Environments, EachKeepsItsLineAndSettingsWhileAnotherIsInForce) {
    Busy();
    Req(Doev, ".ev 1");
    the_formatter.env.Linelen = 20;
    the_formatter.env.Fill = 0;
    std::memcpy(the_formatter.env.Outbuf.data(), "other", 5);
    the_formatter.env.Outlen = 5;
    Req(Doev, ".ev 2"); // takes over neither environment 1's settings nor its line
    EXPECT_EQ(the_formatter.env.Fill, 1);
    EXPECT_EQ(the_formatter.env.Outlen, 0);
    Req(Doev, ".ev");
    EXPECT_EQ(the_formatter.env.Linelen, 20);
    EXPECT_EQ(std::string(the_formatter.env.Outbuf.data(), 5), "other");
    EXPECT_EQ(the_formatter.env.Outlen, 5);
    Req(Doev, ".ev");
    ExpectBusy();
    Req(Doev, ".ev"); // nothing to return to: a message, as groff gives
    ExpectBusy();
    Req(Doev, ".ev 1"); // environment 1 was kept as it was left
    // The second .ev 1 finds 20 and not a default length: the defaults are applied when an
    // environment is first used, not at each switch to it.
    EXPECT_EQ(the_formatter.env.Linelen, 20);
    EXPECT_EQ(the_formatter.env.Outlen, 5);
    // The whole text is compared, so an additional message from one of the other switches would
    // fail the test as well.
    EXPECT_EQ(Errors(), "norva: (<none>, 0): environment stack underflow - .ev\n");
}

// Tabtypes lives in env and Pageno in page. After the return the tab type is back to R, but the
// page number stays at the 4 set while environment 1 was in force.
TEST_F(Environments, TabTypesAreSwitchedAndPageStateIsNot) {
    the_formatter.env.Tabtypes[0] = 'R';
    the_formatter.page.Pageno = 3;
    Req(Doev, ".ev 1");
    EXPECT_EQ(the_formatter.env.Tabtypes[0], 'L');
    the_formatter.env.Tabtypes[0] = 'C';
    the_formatter.page.Pageno = 4;
    Req(Doev, ".ev");
    EXPECT_EQ(the_formatter.env.Tabtypes[0], 'R');
    EXPECT_EQ(the_formatter.page.Pageno, 4);
}

TEST_F(Environments, CopyTakesTheSettingsButNotTheLine) {
    Busy();
    // These two are set here and not in Busy, so ExpectBusy does not look at them; the checks
    // after the copy do.
    the_formatter.env.vertical_lines = 2;
    the_formatter.env.margin_char = "|";
    Req(Doev, ".ev 1");
    // Gives environment 1 a partial line of its own before the copy, to tell a line kept from one
    // overwritten by "a line" of environment 0.
    std::memcpy(the_formatter.env.Outbuf.data(), "other", 5);
    the_formatter.env.Outlen = 5;
    Req(Doevc, ".evc 0");
    EXPECT_EQ(the_formatter.env.Font, 'B');
    EXPECT_EQ(the_formatter.env.Lastfont, 'I');
    EXPECT_EQ(the_formatter.env.Tabs[0], 8);
    EXPECT_EQ(the_formatter.env.Parmtab[0].value, 5);
    EXPECT_EQ(the_formatter.env.Adjust, 1);
    EXPECT_EQ(the_formatter.env.Indent, 4);
    EXPECT_EQ(the_formatter.env.Linelen, 60);
    EXPECT_EQ(the_formatter.env.vertical_lines, 2);
    EXPECT_EQ(the_formatter.env.margin_char, "|");
    EXPECT_EQ(std::string(the_formatter.env.Outbuf.data(), 5), "other");
    EXPECT_EQ(the_formatter.env.Outlen, 5);
    EXPECT_EQ(the_formatter.env.Cecount, 0); // environment 0's lines to centre stay its own
    Req(Doev, ".ev");
    // The copy must leave its source whole: environment 0 still has its line, its counts and its
    // strings Hystr and Sepstr.
    ExpectBusy();
}

TEST_F(Environments, SwitchingToTheOneInForceStillCountsForTheReturn) {
    Busy();
    // Environment 0 is both left and entered here, so it must come through with its half-collected
    // line intact and not be started afresh.
    Req(Doev, ".ev 0");
    ExpectBusy();
    Req(Doev, ".ev 1");
    Req(Doev, ".ev");
    Req(Doev, ".ev"); // leaves the .ev 0, which changes nothing
    ExpectBusy();
}

TEST_F(Environments, DepthLimit) {
    // Fixes the scale before environment 1 is first used, so that its default line length is the
    // 65 checked at the end.
    the_formatter.text.Scalen = 24;
    // Even steps go to 1 and odd ones to 0, so the hundredth switch, with i at 99, goes from 1 to
    // 0. All hundred are accepted without a message.
    for (int i = 0; i < 100; ++i) Req(Doev, i % 2 == 0 ? ".ev 1" : ".ev 0");
    EXPECT_EQ(Errors(), "");
    // Marks environment 0, now in force; the 33 tells it apart from environment 1 with its 65.
    the_formatter.env.Linelen = 33;
    Req(Doev, ".ev 0");
    EXPECT_TRUE(Said("environments nested too deep"));
    EXPECT_EQ(the_formatter.env.Linelen, 33); // not switched
    Req(Doev, ".ev");                         // back to 1, where the hundredth .ev left from
    EXPECT_EQ(the_formatter.env.Linelen, 65);
}

} // namespace
} // namespace norva::testing
