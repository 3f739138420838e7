// The named-character table and the hyphen of each font.
#include "device/chars.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/state.h"
#include "driver/reset.h"
#include "fatal_testing.h"
#include "tests/unit/formatter_testing.h"

namespace norva {
namespace {

// The tests work on the global formatter, so it is reset on both sides of each test. Diagnostics
// go to a memory stream, where Messages() can read them.
class Charstest : public ::testing::Test {
  protected:
    void SetUp() override {
        Resetstate(the_formatter);
        the_formatter.run.Errstream = open_memstream(&buf_, &size_);
    }
    void TearDown() override {
        // The close comes before the free because the stream still writes to the buffer until
        // then. The buffer of open_memstream belongs to the caller, hence the free.
        std::fclose(the_formatter.run.Errstream);
        the_formatter.run.Errstream = nullptr;
        std::free(buf_);
        Resetstate(the_formatter);
    }
    std::string Messages() {
        // buf_ and size_ are only brought up to date by a flush or a close.
        std::fflush(the_formatter.run.Errstream);
        return std::string(buf_, size_);
    }
    char* buf_ = nullptr;
    std::size_t size_ = 0;
};

// Joins the names in row order, which makes the sorting visible. A one-character name has a zero
// as its second byte.
std::string Names() {
    std::string out;
    for (int i = 0; i < the_formatter.stores.Nchar; ++i) {
        if (!out.empty()) out += ',';
        out += the_formatter.stores.Chartab[i].name[0];
        if (the_formatter.stores.Chartab[i].name[1] != 0)
            out += the_formatter.stores.Chartab[i].name[1];
    }
    return out;
}

// Lookchar returns a row number, and its last argument tells defining (1) from looking up (0).
// Rows shift as names are inserted: "em" starts in row 0 and is in row 2 once "e" and "a" stand
// before it.
TEST_F(Charstest, RowsStayInNameOrder) {
    EXPECT_EQ(Lookchar(the_formatter, "em", 1, "-", 1), 0);
    EXPECT_EQ(Lookchar(the_formatter, "e", 1, "E", 1), 0);
    EXPECT_EQ(Lookchar(the_formatter, "a", 2, "A", 1), 0);
    EXPECT_EQ(Names(), "a,e,em");
    EXPECT_EQ(Lookchar(the_formatter, "zz", 1, "Z", 1), 3);
    EXPECT_EQ(Lookchar(the_formatter, "f", 1, "F", 1), 3);
    EXPECT_EQ(Lookchar(the_formatter, "\xe9", 1, "hi", 1), 5); // bytes compare unsigned
    EXPECT_EQ(Names(), "a,e,em,f,zz,\xe9");

    int16_t e = Lookchar(the_formatter, "e", 0, nullptr, 0);
    ASSERT_EQ(e, 1);
    EXPECT_STREQ(the_formatter.stores.Chartab[e].str.get(), "E");
    EXPECT_EQ(Lookchar(the_formatter, "em", 0, nullptr, 0), 2);
    EXPECT_EQ(Lookchar(the_formatter, "b", 0, nullptr, 0), -1);
    // "ea" would belong between "e" and "em", so the search must not settle for a neighbour with
    // the same first letter.
    EXPECT_EQ(Lookchar(the_formatter, "ea", 0, nullptr, 0), -1);
    EXPECT_EQ(the_formatter.stores.Nchar, 6);
}

// A blank or tab ends a name early, so "x " finds "x". Longer names are cut both when stored and
// when looked up, which is why "bullet", "bu" and "bux" share a row.
TEST_F(Charstest, KeyIsTheFirstTwoCharacters) {
    Lookchar(the_formatter, "x", 1, "X", 1);
    EXPECT_EQ(Lookchar(the_formatter, "x ", 0, nullptr, 0), 0);
    EXPECT_EQ(Lookchar(the_formatter, "x\tjunk", 0, nullptr, 0), 0);
    EXPECT_EQ(Lookchar(the_formatter, "bullet", 1, "o", 1), 0);
    EXPECT_EQ(Lookchar(the_formatter, "bu", 0, nullptr, 0), 0);
    EXPECT_EQ(Lookchar(the_formatter, "bux", 0, nullptr, 0), 0);
    EXPECT_EQ(Names(), "bu,x");
}

TEST_F(Charstest, RedefiningReplacesStringAndWidth) {
    Lookchar(the_formatter, "em", 1, "-", 1);
    Lookchar(the_formatter, "a", 1, "A", 1);
    // "a" was inserted in front, so "em" is now in row 1. Its width goes from 1 to 2 along with
    // the string, and no row is added.
    EXPECT_EQ(Lookchar(the_formatter, "em", 2, "--", 1), 1);
    EXPECT_EQ(the_formatter.stores.Nchar, 2);
    EXPECT_STREQ(the_formatter.stores.Chartab[1].str.get(), "--");
    EXPECT_EQ(the_formatter.stores.Chartab[1].width, 2);
    EXPECT_EQ(Messages(), "");
    EXPECT_EQ(the_formatter.run.Status, 0);
}

TEST_F(Charstest, TableHoldsTwoHundredFiftySixNames) {
    for (int i = 0; i < Maxchars; ++i) {
        // Sixteen first letters times sixteen second ones give 256 distinct names, from "Aa" for 0
        // through "Bb" for 17 to "Pp" for 255.
        const char name[3] = {static_cast<char>('A' + i / 16), static_cast<char>('a' + i % 16), 0};
        Lookchar(the_formatter, name, 1, name, 1);
    }
    EXPECT_EQ(the_formatter.stores.Nchar, Maxchars);
    for (int i = 1; i < Maxchars; ++i) {
        // Both bytes are combined into one number, 65 * 256 + 97 for "Aa". Strict growth proves
        // the order and also that no name is stored twice.
        ASSERT_LT(static_cast<unsigned char>(the_formatter.stores.Chartab[i - 1].name[0]) * 256 +
                      static_cast<unsigned char>(the_formatter.stores.Chartab[i - 1].name[1]),
                  static_cast<unsigned char>(the_formatter.stores.Chartab[i].name[0]) * 256 +
                      static_cast<unsigned char>(the_formatter.stores.Chartab[i].name[1]));
    }
    // A full table still accepts a new value for a known name and still answers lookups. Only a
    // new name is fatal.
    EXPECT_EQ(Lookchar(the_formatter, "Aa", 3, "new", 1), 0);
    EXPECT_EQ(the_formatter.stores.Nchar, Maxchars);
    EXPECT_EQ(Lookchar(the_formatter, "zz", 0, nullptr, 0), -1);
    EXPECT_EQ(testing::fatalStatus([] { Lookchar(the_formatter, "zz", 1, "x", 1); }), 1);
    EXPECT_EQ(Messages(), "norva: (<none>, 0): at character table limit - \n");
    EXPECT_EQ(the_formatter.stores.Nchar, Maxchars);
}

// The row is chosen by the current font, not by an argument. Unlike characters, hyphens keep the
// order in which they were defined: font 0, then B, then I.
TEST_F(Charstest, HyphenPerFont) {
    EXPECT_EQ(Lookhyph(the_formatter, nullptr, 0, 0), -1);
    EXPECT_EQ(Lookhyph(the_formatter, "-", 1, 1), 0); // before any font: font 0
    the_formatter.env.Font = 'B';
    EXPECT_EQ(Lookhyph(the_formatter, nullptr, 0, 0), -1);
    // An overstruck hyphen is three bytes but advances one column, so its width is given as 1.
    EXPECT_EQ(Lookhyph(the_formatter, "-\b-", 1, 1), 1);
    the_formatter.env.Font = 'I';
    EXPECT_EQ(Lookhyph(the_formatter, "_\b-", 1, 1), 2);
    the_formatter.env.Font = 'B';
    EXPECT_EQ(Lookhyph(the_formatter, nullptr, 0, 0), 1);
    EXPECT_STREQ(the_formatter.stores.Hytab[1].str.get(), "-\b-");
    the_formatter.env.Font = 0;
    EXPECT_EQ(Lookhyph(the_formatter, nullptr, 0, 0), 0);
    EXPECT_EQ(the_formatter.stores.Nhyph, 3);
    EXPECT_EQ(Messages(), "");
}

TEST_F(Charstest, DuplicateHyphenWarnsAndReplaces) {
    the_formatter.input.Inbuf = {};
    // The warning quotes the current input line, so the test has to put one in the buffer.
    std::snprintf(the_formatter.input.Inbuf.data(), the_formatter.input.Inbuf.size(), ".^c hy 1 ~");
    the_formatter.env.Font = 'R';
    Lookhyph(the_formatter, "-", 1, 1);
    EXPECT_EQ(Lookhyph(the_formatter, "~", 2, 1), 0);
    EXPECT_EQ(the_formatter.stores.Nhyph, 1);
    EXPECT_STREQ(the_formatter.stores.Hytab[0].str.get(), "~");
    EXPECT_EQ(the_formatter.stores.Hytab[0].width, 2);
    // The new hyphen is accepted, yet the status still records the warning.
    EXPECT_EQ(the_formatter.run.Status, 1);
    EXPECT_NE(Messages().find(": duplicate hyphen for font R - .^c hy 1 ~\n"), std::string::npos);
}

TEST_F(Charstest, HyphenTableHoldsTenFonts) {
    for (int i = 0; i < Maxhyph; ++i) {
        // Uses the fonts A to J, which leaves Z free to be the eleventh.
        the_formatter.env.Font = static_cast<char>('A' + i);
        EXPECT_EQ(Lookhyph(the_formatter, "-", 1, 1), i);
    }
    the_formatter.env.Font = 'A';
    // This replacement works in a full table but warns, which accounts for the first of the two
    // messages expected below.
    EXPECT_EQ(Lookhyph(the_formatter, "=", 1, 1), 0); // redefinition still works
    the_formatter.env.Font = 'Z';
    EXPECT_EQ(Lookhyph(the_formatter, nullptr, 0, 0), -1);
    EXPECT_EQ(testing::fatalStatus([] { Lookhyph(the_formatter, "-", 1, 1); }), 1);
    EXPECT_EQ(Messages(), "norva: (<none>, 0): duplicate hyphen for font A - \n"
                          "norva: (<none>, 0): at hyphen limit for font Z - \n");
    EXPECT_EQ(the_formatter.stores.Nhyph, Maxhyph);
}

} // namespace
} // namespace norva
