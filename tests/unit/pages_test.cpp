// The -o page list: parsing into ranges and the page test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/state.h"
#include "driver/reset.h"
#include "output/pages.h"
#include "tests/unit/formatter_testing.h"

namespace norva {
namespace {

// All tests share the global the_formatter, and Getpages adds to the ranges already there, so
// SetUp must reset it or one test's list would leak into the next.
class PagesTest : public ::testing::Test {
  protected:
    void SetUp() override { Resetstate(the_formatter); }

    // The pages from 0 to 20 that the list selects.
    static std::vector<int> Selected() {
        std::vector<int> pages;
        // The window stops at 20, so an open range such as "18-" shows up as 18, 19, 20; whatever
        // it selects beyond that needs a separate check.
        for (int p = 0; p <= 20; ++p) {
            if (Isselpage(the_formatter, static_cast<int16_t>(p))) pages.push_back(p);
        }
        return pages;
    }
};

TEST_F(PagesTest, NoListSelectsEveryPage) {
    EXPECT_EQ(Isselpage(the_formatter, 1), 1);
    EXPECT_EQ(Isselpage(the_formatter, -5), 1);
    EXPECT_EQ(Isselpage(the_formatter, 32767), 1);
    // An empty or null list is accepted and stores no range, which leaves the "select every page"
    // state in place.
    EXPECT_EQ(Getpages(the_formatter, ""), 1);
    EXPECT_EQ(Getpages(the_formatter, nullptr), 1);
    EXPECT_TRUE(the_formatter.run.Pglist.empty());
    EXPECT_EQ(Isselpage(the_formatter, 7), 1);
}

TEST_F(PagesTest, ValidLists) {
    struct Case {
        const char* list;
        std::vector<int> pages;
    };
    // A missing lower bound before "-" means page 1, but an empty item before a comma counts as
    // page 0: ",3" gives 0 and 3. A trailing comma adds nothing, so "7," is just 7.
    const std::vector<Case> cases = {
        {"1-3,7", {1, 2, 3, 7}},
        {"1 - 3", {1, 2, 3}},
        {" 4 , 6 ", {4, 6}},
        {"-2", {1, 2}},
        {"18-", {18, 19, 20}},
        {"7,", {7}},
        {",3", {0, 3}},
        {"2,,4", {0, 2, 4}},
        {"5-5", {5}},
        {"0", {0}},
        {"0012", {12}},
    };
    for (const Case& c : cases) {
        Resetstate(the_formatter);
        EXPECT_EQ(Getpages(the_formatter, c.list), 1) << c.list;
        EXPECT_EQ(Selected(), c.pages) << c.list;
    }
}

TEST_F(PagesTest, OpenRangesReachPage16960) {
    struct Case {
        const char* list;
        int16_t first;
        int16_t last;
    };
    // A missing upper bound is stored as 16960, so an open range is an ordinary closed one and
    // page 16961 falls outside it.
    for (const Case& c : {Case{"5-", 5, 16960}, Case{"-", 1, 16960}, Case{"-9", 1, 9}}) {
        Resetstate(the_formatter);
        ASSERT_EQ(Getpages(the_formatter, c.list), 1) << c.list;
        ASSERT_EQ(the_formatter.run.Pglist.size(), 1u);
        EXPECT_EQ(the_formatter.run.Pglist[0].first, c.first) << c.list;
        EXPECT_EQ(the_formatter.run.Pglist[0].last, c.last) << c.list;
    }
    Resetstate(the_formatter);
    Getpages(the_formatter, "5-");
    EXPECT_EQ(Isselpage(the_formatter, 4), 0);
    EXPECT_EQ(Isselpage(the_formatter, 16960), 1);
    EXPECT_EQ(Isselpage(the_formatter, 16961), 0);
}

TEST_F(PagesTest, InvalidListsKeepRangesBeforeTheFault) {
    struct Case {
        const char* list;
        std::vector<int> pages; // what stays selected
    };
    // Each range is stored once it has been parsed completely, and parsing stops at the first
    // fault. "2,4x" keeps 2 but not 4, and "3,2-1,9" never gets to 9. Blanks may surround a
    // number, tabs may not, and an open range must come last.
    const std::vector<Case> cases = {
        {"3-1", {}}, {"1,x", {1}}, {"1-2-3", {}}, {"5-,7", {}},     {"2,4x", {2}},
        {"a", {}},   {"1\t2", {}}, {"1-\t", {}},  {"3,2-1,9", {3}},
    };
    for (const Case& c : cases) {
        Resetstate(the_formatter);
        EXPECT_EQ(Getpages(the_formatter, c.list), 0) << c.list;
        // An empty Pglist selects every page, so Selected() would return all of 0 to 20 here; the
        // vector itself has to be checked.
        if (c.pages.empty()) {
            EXPECT_TRUE(the_formatter.run.Pglist.empty()) << c.list;
        } else {
            EXPECT_EQ(Selected(), c.pages) << c.list;
        }
    }
}

TEST_F(PagesTest, NumbersBeyondSixteenBitsMakeListInvalid) {
    EXPECT_EQ(Getpages(the_formatter, "32767"), 1);
    EXPECT_EQ(Isselpage(the_formatter, 32767), 1);
    Resetstate(the_formatter);
    // No reset is needed between these lists, because a refused number leaves nothing stored, not
    // even the valid 1 of "1-40000".
    for (const char* list : {"32768", "1-40000", "99999999999999999999", "70000-"}) {
        EXPECT_EQ(Getpages(the_formatter, list), 0) << list;
        EXPECT_TRUE(the_formatter.run.Pglist.empty()) << list;
    }
}

TEST_F(PagesTest, SeveralListsAccumulate) {
    EXPECT_EQ(Getpages(the_formatter, "1"), 1);
    EXPECT_EQ(Getpages(the_formatter, "5"), 1);
    EXPECT_EQ(Getpages(the_formatter, "9-10"), 1);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 5, 9, 10}));
}

TEST_F(PagesTest, GetnumReadsDigitsAndStops) {
    struct Case {
        const char* text;
        int16_t value;
        int stop;
    };
    // Getnum returns a pointer to the first character that is not a digit. Without digits the
    // value is 0; above 32767 it is -1, yet the digits are still consumed, so "32768" stops at 5.
    for (const Case& c : {Case{"123,4", 123, 3}, Case{"x", 0, 0}, Case{"", 0, 0},
                          Case{"007-", 7, 3}, Case{"32767", 32767, 5}, Case{"32768", -1, 5}}) {
        // No case expects 99, so a Getnum that left value untouched would be noticed.
        int16_t value = 99;
        const char* end = Getnum(c.text, value);
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(end - c.text, c.stop) << c.text;
    }
}

} // namespace
} // namespace norva
