// Three-part titles and the translation request.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "device/chars.h"
#include "requests/requests.h"
#include "tests/unit/formatter_testing.h"
#include "tests/unit/request_testing.h"

namespace norva::testing {
namespace {

// Sends .tl and .tr requests through Req and checks what they leave behind. A title reaches pass 3
// as one composed line, which Title reads back from Calls; a translation changes Xltab entries or
// the strings of named characters in Chartab. Settings and translations live in the_formatter and
// last to the end of a test, so later steps of a test build on earlier ones. Refused requests are
// recognized by a missing call, an unchanged entry or the diagnostic that Said looks for.
class Titletest : public Requesttest {
  public:
    // The title line that tl hands to pass 3, or "<none>".
    static std::string Title(const std::string& line) {
        // Without this, Calls[0] could be the title of an earlier request.
        Calls.clear();
        Req(Dotl, line);
        // A refused title makes no pass-3 call, so an empty list is a result here and not a
        // failure.
        if (Calls.empty()) return "<none>";
        EXPECT_EQ(Calls.size(), 1u);
        // get_if gives null when the recorded call is of another type. The checks are EXPECT
        // because the ASSERT macros cannot be used in a function that returns a value.
        const auto* title = std::get_if<TitleCall>(&Calls[0]);
        EXPECT_NE(title, nullptr);
        return title != nullptr ? title->line : "<not a title>";
    }

    // n must not be negative: the cast would turn it into a huge length.
    static std::string Blanks(int n) { return std::string(std::size_t(n), ' '); }
    // The views may refer to temporaries such as Blanks(37), which live until the end of the
    // calling expression, so the parts are copied before they go.
    static std::string Cat(std::initializer_list<std::string_view> parts) {
        std::string line;
        for (std::string_view part : parts) line.append(part);
        return line;
    }
};

// ---------------------------------------------------------------------------------------------
// tl

TEST_F(Titletest, ComposesThreeParts) {
    // Parts of 3 columns in a line of 78: the first gap is (78 - 5) / 2 + 1 = 37, the second takes
    // the remaining 38. An odd blank thus goes to the right.
    EXPECT_EQ(Title(".tl 'a'b'c'"), Cat({"a", Blanks(37), "b", Blanks(38), "c"}));
    EXPECT_EQ(Title(".tl 'Left'"), Cat({"Left", Blanks(74)}));
    // Blanks and tabs before the title are skipped, and the first byte after them is the
    // delimiter, here a slash.
    EXPECT_EQ(Title(".tl   \t/x/y/z/ignored"), Cat({"x", Blanks(37), "y", Blanks(38), "z"}));
    // The end of the line closes the last part as a delimiter would.
    EXPECT_EQ(Title(".tl 'a'b'c"), Cat({"a", Blanks(37), "b", Blanks(38), "c"}));
    EXPECT_EQ(Title(".tl ''''"), Blanks(78));
    // Here x is the delimiter with nothing behind it, so all three parts are empty and the line is
    // blank.
    EXPECT_EQ(Title(".tl x"), Blanks(78));
    EXPECT_EQ(Errors(), "");
}

TEST_F(Titletest, PageNumberAndLayout) {
    the_formatter.page.Pageno = 12;
    EXPECT_EQ(Title(".tl ''- % -''"), Cat({Blanks(36), "- 12 -", Blanks(36)}));
    // The first percent sign becomes the page number, the second stays as it is.
    EXPECT_EQ(Title(".tl '%%'''"), Cat({"12%", Blanks(75)}));
    // The page offset counts within the title length: 4 + 2 + 5 + 2 + 5 + 2 = 20.
    the_formatter.env.Ttllen = 20;
    the_formatter.page.Pageoff = 4;
    std::string t = Title(".tl 'ab'cd'ef'");
    // g1 = (20 - 8 - 4) / 2 + 1 = 5, g2 = 20 - 4 - 8 - 5 + 2 = 5.
    EXPECT_EQ(t, Cat({Blanks(4), "ab", Blanks(5), "cd", Blanks(5), "ef"}));
    the_formatter.page.Pageoff = -3; // no offset blanks when negative
    EXPECT_EQ(Title(".tl 'ab'cd'ef'").substr(0, 2), "ab");
}

TEST_F(Titletest, RefusesTitlesThatDoNotFit) {
    EXPECT_EQ(Title(".tl"), "<none>");
    EXPECT_TRUE(Said(" bad 3-part title - .tl"));
    EXPECT_EQ(Title(".tl   "), "<none>");
    EXPECT_TRUE(Said(" bad 3-part title"));

    // Exactly Ttllen - 2 columns of parts fit; one more does not.
    const std::string fits = ".tl '" + std::string(30, 'a') + "'" + std::string(30, 'b') + "'" +
                             std::string(16, 'c') + "'";
    EXPECT_EQ(Title(fits).size(), 78u);
    EXPECT_EQ(Title(fits + "x").size(), 78u); // after the fourth delimiter: ignored
    EXPECT_EQ(Title(".tl '" + std::string(77, 'a') + "'"), "<none>");
    EXPECT_TRUE(Said(" bad 3-part title"));

    // The line needs a byte for its NUL, so 255 columns is the longest title and 256 is refused
    // even with short parts.
    the_formatter.env.Ttllen = 300; // never past the 256-byte line
    EXPECT_EQ(Title(".tl 'a'b'c'"), "<none>");
    EXPECT_TRUE(Said(" bad 3-part title"));
    the_formatter.env.Ttllen = 256;
    EXPECT_EQ(Title(".tl 'a'b'c'"), "<none>");
    the_formatter.env.Ttllen = 255;
    EXPECT_EQ(Title(".tl 'a'b'c'").size(), 255u);
    the_formatter.env.Ttllen = 254;
    EXPECT_EQ(Title(".tl 'a'b'c'").size(), 254u);
    // 253 columns of parts exceed the 254 - 2 that fit.
    EXPECT_EQ(Title(".tl '" + std::string(253, 'a') + "'"), "<none>");

    the_formatter.env.Ttllen = 78;
    the_formatter.page.Pageoff = 200;
    EXPECT_EQ(Title(".tl 'a'b'c'"), "<none>");
    // Twelve columns of parts would give a first gap of (78 - 14 - 70) / 2 + 1 = -2.
    the_formatter.page.Pageoff = 70; // the gaps would be negative
    EXPECT_EQ(Title(".tl 'abcd'efgh'ijkl'"), "<none>");
    EXPECT_TRUE(Said(" bad 3-part title"));
}

// ---------------------------------------------------------------------------------------------
// tr

class Translatetest : public Titletest {
  public:
    // The four entries cover the cases of the tests: a string wider than one column, one of three
    // bytes in a single column, and two of a single byte. They are added to the state that the
    // base set-up leaves, so that call comes first.
    void SetUp() override {
        Titletest::SetUp();
        Lookchar(the_formatter, "em", 2, "--", 1);
        Lookchar(the_formatter, "bu", 1, "o\bx", 1);
        Lookchar(the_formatter, "sq", 1, "#", 1);
        Lookchar(the_formatter, "ci", 1, "O", 1);
    }

    // The final 0 makes Lookchar search without adding an entry; a negative index means that the
    // name is missing.
    static std::string Charstr(const char* name) {
        int16_t i = Lookchar(the_formatter, name, 0, nullptr, 0);
        return i < 0 ? "<none>" : the_formatter.stores.Chartab[i].str.get();
    }
    // The name must exist, as the index goes into Chartab unchecked.
    static int Charwidth(const char* name) {
        return the_formatter.stores.Chartab[Lookchar(the_formatter, name, 0, nullptr, 0)].width;
    }
};

TEST_F(Translatetest, CharacterPairs) {
    Req(Dotr, ".tr ab");
    EXPECT_EQ(the_formatter.text.Xltab['a'], 'b');
    // An odd item at the end is paired with a blank, so z becomes a blank.
    Req(Dotr, ".tr xyz");
    EXPECT_EQ(the_formatter.text.Xltab['x'], 'y');
    EXPECT_EQ(the_formatter.text.Xltab['z'], ' ');
    // A 0 as the second item stands for a blank, but as the first item it is an ordinary
    // character, as the next request shows.
    Req(Dotr, ".tr q0");
    EXPECT_EQ(the_formatter.text.Xltab['q'], ' ');
    EXPECT_EQ(the_formatter.text.Xltab['0'], '0');
    Req(Dotr, ".tr 0q");
    EXPECT_EQ(the_formatter.text.Xltab['0'], 'q');
    Req(Dotr, ".tr  k"); // the second blank is the first item
    EXPECT_EQ(the_formatter.text.Xltab[' '], 'k');
    // A backslash that starts neither a named character nor a string is an item itself, also at
    // the end of the list.
    Req(Dotr, ".tr \\x");
    EXPECT_EQ(the_formatter.text.Xltab['\\'], 'x');
    Req(Dotr, ".tr ma\\");
    EXPECT_EQ(the_formatter.text.Xltab['m'], 'a');
    EXPECT_EQ(the_formatter.text.Xltab['\\'], ' ');
    // The literal is split because the hex escape would otherwise take in the e. The byte is above
    // 127, so it must index Xltab as an unsigned value.
    Req(Dotr, ".tr \xe9"
              "e");
    EXPECT_EQ(the_formatter.text.Xltab[0xe9], 'e');
    // A blank with no items behind it is accepted silently, unlike the bare request name.
    Req(Dotr, ".tr ");
    EXPECT_EQ(Errors(), "");
}

TEST_F(Translatetest, UnknownTranslation) {
    Req(Dotr, ".tr");
    EXPECT_TRUE(Said(" unknown translation - .tr"));
    Req(Dotr, ".trx ab");
    EXPECT_TRUE(Said(" unknown translation"));
    EXPECT_EQ(the_formatter.text.Xltab['a'], 'a');
}

TEST_F(Translatetest, NamedCharacters) {
    Req(Dotr, ".tr a\\(sq");
    EXPECT_EQ(the_formatter.text.Xltab['a'], '#');
    // An Xltab entry holds one byte, so the three bytes of bu cannot be a target for b; the entry
    // keeps its old value.
    Req(Dotr, ".tr b\\(bu");
    EXPECT_TRUE(Said(" bad named character: bu"));
    EXPECT_EQ(the_formatter.text.Xltab['b'], 'b');
    Req(Dotr, ".tr b\\(no");
    EXPECT_TRUE(Said(" bad named character: no"));

    // With a named character as the first item, its Chartab string and width are replaced instead
    // of an Xltab entry.
    Req(Dotr, ".tr \\(emx");
    EXPECT_EQ(Charstr("em"), "x");
    EXPECT_EQ(Charwidth("em"), 1);
    // The target is a whole string here, so the three bytes that were refused for b are accepted.
    Req(Dotr, ".tr \\(ci\\(bu");
    EXPECT_EQ(Charstr("ci"), "o\bx");
    // Source and target are the same entry, so its string must survive its own replacement.
    Req(Dotr, ".tr \\(sq\\(sq");
    EXPECT_EQ(Charstr("sq"), "#");
    // Earlier messages contain blanks too, so this relies on Said looking only at what came after
    // its previous call.
    EXPECT_FALSE(Said(" "));
    Req(Dotr, ".tr \\(nox");
    EXPECT_TRUE(Said(" unknown named character: no"));
    Req(Dotr, ".tr \\(sq\\(zz");
    EXPECT_TRUE(Said(" unknown named character: zz"));
    EXPECT_EQ(Charstr("sq"), "#");
    Req(Dotr, ".tr \\(sq");
    EXPECT_EQ(Charstr("sq"), " "); // the list ended: a blank
    // Neither the failed lookups nor the translations added an entry to the four of SetUp.
    EXPECT_EQ(the_formatter.stores.Nchar, 4);
}

TEST_F(Translatetest, EarlierPairsStayWhenALaterOneFails) {
    // The unknown zz still uses up x as its partner. If x stayed in the list, the next pair would
    // be x and c, and c would not become d.
    Req(Dotr, ".tr ab\\(zzxcd");
    EXPECT_EQ(the_formatter.text.Xltab['a'], 'b');
    EXPECT_EQ(the_formatter.text.Xltab['c'], 'd');
    EXPECT_TRUE(Said(" unknown named character: zz"));
}

TEST_F(Translatetest, InterpolatesStrings) {
    Lookstr(the_formatter, "x", "ab", 1);
    Lookstr(the_formatter, "pq", "c", 1);
    Lookstr(the_formatter, "e", "", 1);
    // The value of a string is read as part of the list, so it can supply both items of a pair, or
    // one with the other taken from the request.
    Req(Dotr, ".tr \\*x");
    EXPECT_EQ(the_formatter.text.Xltab['a'], 'b');
    Req(Dotr, ".tr \\*(pqd");
    EXPECT_EQ(the_formatter.text.Xltab['c'], 'd');
    Req(Dotr, ".tr f\\*(pq"); // in the second item
    EXPECT_EQ(the_formatter.text.Xltab['f'], 'c');
    Req(Dotr, ".tr g\\*e\\*nh"); // empty and missing strings: skipped
    EXPECT_EQ(the_formatter.text.Xltab['g'], 'h');
    Req(Dotr, ".tr \\*e");
    EXPECT_EQ(Errors(), "");
}

TEST_F(Translatetest, LongAndSelfReferringStrings) {
    // The 254 bytes do not fit together with the xy behind them. The reference is dropped whole,
    // as the unchanged a shows, and the list goes on at x.
    Lookstr(the_formatter, "L", std::string(254, 'a').c_str(), 1);
    Req(Dotr, ".tr \\*Lxy");
    EXPECT_TRUE(Said(" string too long: L"));
    EXPECT_EQ(the_formatter.text.Xltab['x'], 'y');
    EXPECT_EQ(the_formatter.text.Xltab['a'], 'a');

    // Each round puts back the same three bytes, so a length check could not end this; the number
    // of rounds must be bounded as well.
    Lookstr(the_formatter, "s", "\\*s", 1); // names itself
    Req(Dotr, ".tr \\*skl");
    EXPECT_TRUE(Said(" string too long: s"));
    EXPECT_EQ(the_formatter.text.Xltab['k'], 'l');

    // Each round completes the pair mn before r comes up again, so a finished pair must not start
    // the count of rounds anew.
    Lookstr(the_formatter, "r", "mn\\*r", 1); // translates and names itself again
    Req(Dotr, ".tr \\*r");
    EXPECT_TRUE(Said(" string too long: r"));
    EXPECT_EQ(the_formatter.text.Xltab['m'], 'n');

    // Three bytes are replaced by six, so the pending text grows by three a round; uv behind it
    // must still be reached.
    Lookstr(the_formatter, "g", "\\*g\\*g", 1); // grows until it does not fit
    Req(Dotr, ".tr \\*guv");
    EXPECT_TRUE(Said(" string too long: g"));
    EXPECT_EQ(the_formatter.text.Xltab['u'], 'v');
}

} // namespace
} // namespace norva::testing
