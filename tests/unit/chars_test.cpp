// The named-character table and the hyphen of each font.
#include "device/chars.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/state.h"
#include "driver/reset.h"
#include "fatal_testing.h"

    namespace norva {
    namespace {

    class Charstest : public ::testing::Test {
      protected:
        void SetUp() override {
            Resetstate();
            Errstream = open_memstream(&buf_, &size_);
        }
        void TearDown() override {
            std::fclose(Errstream);
            Errstream = nullptr;
            std::free(buf_);
            Resetstate();
        }
        std::string Messages() {
            std::fflush(Errstream);
            return std::string(buf_, size_);
        }
        char* buf_ = nullptr;
        std::size_t size_ = 0;
    };

    std::string Names() {
        std::string out;
        for (int i = 0; i < Nchar; ++i) {
            if (!out.empty()) out += ',';
            out += Chartab[i].name[0];
            if (Chartab[i].name[1] != 0) out += Chartab[i].name[1];
        }
        return out;
    }

    TEST_F(Charstest, RowsStayInNameOrder) {
        EXPECT_EQ(Lookchar("em", 1, "-", 1), 0);
        EXPECT_EQ(Lookchar("e", 1, "E", 1), 0);
        EXPECT_EQ(Lookchar("a", 2, "A", 1), 0);
        EXPECT_EQ(Names(), "a,e,em");
        EXPECT_EQ(Lookchar("zz", 1, "Z", 1), 3);
        EXPECT_EQ(Lookchar("f", 1, "F", 1), 3);
        EXPECT_EQ(Lookchar("\xe9", 1, "hi", 1), 5); // bytes compare unsigned
        EXPECT_EQ(Names(), "a,e,em,f,zz,\xe9");

        int16_t e = Lookchar("e", 0, nullptr, 0);
        ASSERT_EQ(e, 1);
        EXPECT_STREQ(Chartab[e].str.get(), "E");
        EXPECT_EQ(Lookchar("em", 0, nullptr, 0), 2);
        EXPECT_EQ(Lookchar("b", 0, nullptr, 0), -1);
        EXPECT_EQ(Lookchar("ea", 0, nullptr, 0), -1);
        EXPECT_EQ(Nchar, 6);
    }

    TEST_F(Charstest, KeyIsTheFirstTwoCharacters) {
        Lookchar("x", 1, "X", 1);
        EXPECT_EQ(Lookchar("x ", 0, nullptr, 0), 0);
        EXPECT_EQ(Lookchar("x\tjunk", 0, nullptr, 0), 0);
        EXPECT_EQ(Lookchar("bullet", 1, "o", 1), 0);
        EXPECT_EQ(Lookchar("bu", 0, nullptr, 0), 0);
        EXPECT_EQ(Lookchar("bux", 0, nullptr, 0), 0);
        EXPECT_EQ(Names(), "bu,x");
    }

    TEST_F(Charstest, RedefiningReplacesStringAndWidth) {
        Lookchar("em", 1, "-", 1);
        Lookchar("a", 1, "A", 1);
        EXPECT_EQ(Lookchar("em", 2, "--", 1), 1);
        EXPECT_EQ(Nchar, 2);
        EXPECT_STREQ(Chartab[1].str.get(), "--");
        EXPECT_EQ(Chartab[1].width, 2);
        EXPECT_EQ(Messages(), "");
        EXPECT_EQ(Status, 0);
    }

    TEST_F(Charstest, TableHoldsTwoHundredFiftySixNames) {
        for (int i = 0; i < Maxchars; ++i) {
            const char name[3] = {static_cast<char>('A' + i / 16), static_cast<char>('a' + i % 16),
                                  0};
            Lookchar(name, 1, name, 1);
        }
        EXPECT_EQ(Nchar, Maxchars);
        for (int i = 1; i < Maxchars; ++i) {
            ASSERT_LT(static_cast<unsigned char>(Chartab[i - 1].name[0]) * 256 +
                          static_cast<unsigned char>(Chartab[i - 1].name[1]),
                      static_cast<unsigned char>(Chartab[i].name[0]) * 256 +
                          static_cast<unsigned char>(Chartab[i].name[1]));
        }
        EXPECT_EQ(Lookchar("Aa", 3, "new", 1), 0);
        EXPECT_EQ(Nchar, Maxchars);
        EXPECT_EQ(Lookchar("zz", 0, nullptr, 0), -1);
        EXPECT_EQ(testing::fatalStatus([] { Lookchar("zz", 1, "x", 1); }), 1);
        EXPECT_EQ(Messages(), "norva: (<none>, 0): at character table limit - \n");
        EXPECT_EQ(Nchar, Maxchars);
    }

    TEST_F(Charstest, HyphenPerFont) {
        EXPECT_EQ(Lookhyph(nullptr, 0, 0), -1);
        EXPECT_EQ(Lookhyph("-", 1, 1), 0); // before any font: font 0
        Font = 'B';
        EXPECT_EQ(Lookhyph(nullptr, 0, 0), -1);
        EXPECT_EQ(Lookhyph("-\b-", 1, 1), 1);
        Font = 'I';
        EXPECT_EQ(Lookhyph("_\b-", 1, 1), 2);
        Font = 'B';
        EXPECT_EQ(Lookhyph(nullptr, 0, 0), 1);
        EXPECT_STREQ(Hytab[1].str.get(), "-\b-");
        Font = 0;
        EXPECT_EQ(Lookhyph(nullptr, 0, 0), 0);
        EXPECT_EQ(Nhyph, 3);
        EXPECT_EQ(Messages(), "");
    }

    TEST_F(Charstest, DuplicateHyphenWarnsAndReplaces) {
        Inbuf = {};
        std::snprintf(Inbuf.data(), Inbuf.size(), ".^c hy 1 ~");
        Font = 'R';
        Lookhyph("-", 1, 1);
        EXPECT_EQ(Lookhyph("~", 2, 1), 0);
        EXPECT_EQ(Nhyph, 1);
        EXPECT_STREQ(Hytab[0].str.get(), "~");
        EXPECT_EQ(Hytab[0].width, 2);
        EXPECT_EQ(Status, 1);
        EXPECT_NE(Messages().find(": duplicate hyphen for font R - .^c hy 1 ~\n"),
                  std::string::npos);
    }

    TEST_F(Charstest, HyphenTableHoldsTenFonts) {
        for (int i = 0; i < Maxhyph; ++i) {
            Font = static_cast<char>('A' + i);
            EXPECT_EQ(Lookhyph("-", 1, 1), i);
        }
        Font = 'A';
        EXPECT_EQ(Lookhyph("=", 1, 1), 0); // redefinition still works
        Font = 'Z';
        EXPECT_EQ(Lookhyph(nullptr, 0, 0), -1);
        EXPECT_EQ(testing::fatalStatus([] { Lookhyph("-", 1, 1); }), 1);
        EXPECT_EQ(Messages(), "norva: (<none>, 0): duplicate hyphen for font A - \n"
                              "norva: (<none>, 0): at hyphen limit for font Z - \n");
        EXPECT_EQ(Nhyph, Maxhyph);
    }

    } // namespace
} // namespace norva
