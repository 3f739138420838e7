// The environments of .ev: what a new one takes over from the one in force, what each keeps while
// another is in force, and the depth limit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/state.h"
#include "requests/requests.h"
#include "stores/strings.h"
#include "tests/unit/request_testing.h"

namespace norva::testing {
namespace {

class Environments : public Requesttest {
  protected:
    // Settings a new environment takes over, and a line half collected with everything that
    // belongs to it.
    static void Busy() {
        Font = 'B';
        Lastfont = 'I';
        Tabs[0] = 8;
        Ntabs = 1;
        Parmtab[0].value = 5;
        Adjust = 1;
        Indent = 4;
        Linelen = 60;
        Ttllen = 50;
        Vspace = 2;
        std::memcpy(Wbuf.data(), "wo", 2);
        Wlen = 2;
        Wwid = 2;
        Wfont = 'I';
        std::memcpy(Outbuf.data(), "a line", 6);
        Outlen = 6;
        Outwid = 6;
        Gaps[0] = 1;
        Ngaps = 1;
        Tempind = 3;
        Adjdir = 1;
        Cecount = 2;
        Rjcount = 1;
        Ulcount = 1;
        Joinnext = 1;
        Hyphsent = 1;
        Hystr = Newstr("-");
        Hylen = 1;
        Sepstr = Newstr("_");
        Seplen = 1;
    }

    static void ExpectBusy() {
        EXPECT_EQ(Font, 'B');
        EXPECT_EQ(Lastfont, 'I');
        EXPECT_EQ(Fill, 1);
        EXPECT_EQ(Tabs[0], 8);
        EXPECT_EQ(Ntabs, 1);
        EXPECT_EQ(Parmtab[0].value, 5);
        EXPECT_EQ(Adjust, 1);
        EXPECT_EQ(Indent, 4);
        EXPECT_EQ(Linelen, 60);
        EXPECT_EQ(Ttllen, 50);
        EXPECT_EQ(Vspace, 2);
        EXPECT_EQ(std::string(Wbuf.data(), 2), "wo");
        EXPECT_EQ(Wlen, 2);
        EXPECT_EQ(Wwid, 2);
        EXPECT_EQ(Wfont, 'I');
        EXPECT_EQ(std::string(Outbuf.data(), 6), "a line");
        EXPECT_EQ(Outlen, 6);
        EXPECT_EQ(Outwid, 6);
        EXPECT_EQ(Gaps[0], 1);
        EXPECT_EQ(Ngaps, 1);
        EXPECT_EQ(Tempind, 3);
        EXPECT_EQ(Adjdir, 1);
        EXPECT_EQ(Cecount, 2);
        EXPECT_EQ(Rjcount, 1);
        EXPECT_EQ(Ulcount, 1);
        EXPECT_EQ(Joinnext, 1);
        EXPECT_EQ(Hyphsent, 1);
        EXPECT_STREQ(Hystr.get(), "-");
        EXPECT_EQ(Hylen, 1);
        EXPECT_STREQ(Sepstr.get(), "_");
        EXPECT_EQ(Seplen, 1);
    }
};

TEST_F(Environments, NewOneTakesTheSettingsAndBeginsNoLine) {
    Busy();
    Req(Doev, ".ev 1");
    EXPECT_EQ(Font, 'B');
    EXPECT_EQ(Lastfont, 'I');
    EXPECT_EQ(Fill, 1);
    EXPECT_EQ(Tabs[0], 8);
    EXPECT_EQ(Ntabs, 1);
    EXPECT_EQ(Parmtab[0].value, 5);
    EXPECT_EQ(Adjust, 1);
    EXPECT_EQ(Indent, 4);
    EXPECT_EQ(Linelen, 60);
    EXPECT_EQ(Ttllen, 50);
    EXPECT_EQ(Vspace, 2);
    // The line, the pending one-line settings and the strings of the line start afresh.
    EXPECT_EQ(Wbuf, std::vector<char>(Wbufsize));
    EXPECT_EQ(Wlen, 0);
    EXPECT_EQ(Wwid, 0);
    EXPECT_EQ(Wfont, 'R');
    EXPECT_EQ(Outbuf, std::vector<char>(Outbufsize));
    EXPECT_EQ(Outlen, 0);
    EXPECT_EQ(Outwid, -1);
    EXPECT_EQ(Gaps, std::vector<int16_t>(Outbufsize));
    EXPECT_EQ(Ngaps, 0);
    EXPECT_EQ(Tempind, 0);
    EXPECT_EQ(Adjdir, 0);
    EXPECT_EQ(Cecount, 0);
    EXPECT_EQ(Rjcount, 0);
    EXPECT_EQ(Ulcount, 0);
    EXPECT_EQ(Joinnext, 0);
    EXPECT_EQ(Hyphsent, 0);
    EXPECT_EQ(Hystr, nullptr);
    EXPECT_EQ(Hylen, 0);
    EXPECT_STREQ(Sepstr.get(), " ");
    EXPECT_EQ(Seplen, 1);
}

TEST_F(Environments, EachKeepsItsLineAndSettingsWhileAnotherIsInForce) {
    Busy();
    Req(Doev, ".ev 1");
    Linelen = 20;
    Fill = 0;
    std::memcpy(Outbuf.data(), "other", 5);
    Outlen = 5;
    Req(Doev, ".ev 2"); // takes over environment 1's settings, not 0's
    EXPECT_EQ(Linelen, 20);
    EXPECT_EQ(Fill, 0);
    EXPECT_EQ(Outlen, 0);
    Req(Doev, ".ev");
    EXPECT_EQ(Linelen, 20);
    EXPECT_EQ(std::string(Outbuf.data(), 5), "other");
    EXPECT_EQ(Outlen, 5);
    Req(Doev, ".ev");
    ExpectBusy();
    Req(Doev, ".ev"); // nothing to return to
    ExpectBusy();
    Req(Doev, ".ev 1"); // environment 1 was kept as it was left
    EXPECT_EQ(Linelen, 20);
    EXPECT_EQ(Outlen, 5);
    EXPECT_EQ(Errors(), "");
}

TEST_F(Environments, TabTypesAndPageStateAreNotSwitched) {
    Tabtypes[0] = 'R';
    Pageno = 3;
    Req(Doev, ".ev 1");
    EXPECT_EQ(Tabtypes[0], 'R');
    Tabtypes[0] = 'C';
    Pageno = 4;
    Req(Doev, ".ev");
    EXPECT_EQ(Tabtypes[0], 'C');
    EXPECT_EQ(Pageno, 4);
}

TEST_F(Environments, SwitchingToTheOneInForceStillCountsForTheReturn) {
    Busy();
    Req(Doev, ".ev 0");
    ExpectBusy();
    Req(Doev, ".ev 1");
    Req(Doev, ".ev");
    Req(Doev, ".ev"); // leaves the .ev 0, which changes nothing
    ExpectBusy();
}

TEST_F(Environments, DepthLimit) {
    for (int i = 0; i < 100; ++i) Req(Doev, i % 2 == 0 ? ".ev 1" : ".ev 0");
    EXPECT_EQ(Errors(), "");
    Linelen = 33;
    Req(Doev, ".ev 0");
    EXPECT_TRUE(Said("environments nested too deep"));
    EXPECT_EQ(Linelen, 33); // not switched
    Req(Doev, ".ev");       // back to 1, where the hundredth .ev left from
    EXPECT_EQ(Linelen, 78);
}

} // namespace
} // namespace norva::testing
