// The string helpers and the sorted stores of named strings, macros and number registers.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/key.h"
#include "base/language.h"
#include "base/state.h"
#include "driver/reset.h"
#include "fatal_testing.h"
#include "stores/interpolate.h"
#include "stores/macros.h"
#include "stores/registers.h"
#include "stores/strings.h"
#include "tests/unit/formatter_testing.h"

namespace norva {
namespace {

// Every test here works on the one shared the_formatter, so state left by one test would reach the
// next without the reset in SetUp. Tests that need a second clean table partway through call
// Resetstate themselves.
class Stores : public ::testing::Test {
  protected:
    void SetUp() override {
        Resetstate(the_formatter);
        // Set after the reset, so it holds whatever the reset leaves there. The expected messages
        // are read from captured stderr, and a report sent to another stream would be missed.
        the_formatter.run.Errstream = stderr;
    }
    // The message of the fatal report that action must end with; the report carries status 1.
    template <typename Action> static std::string fatalMessage(Action action) {
        ::testing::internal::CaptureStderr();
        // The capture has to be running before the action starts, and is read only once
        // fatalStatus has handed back the status. Control returns to the test afterwards, which
        // lets callers check that a refused operation left the counts unchanged.
        const int status = norva::testing::fatalStatus(action);
        std::string message = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 1);
        return message;
    }
    // A zero second byte marks a one-character name. Copying both bytes regardless would put a NUL
    // into the std::string, and the result would no longer equal "a".
    static std::string Name2(const std::array<char, 2>& n) {
        return n[1] ? std::string{n[0], n[1]} : std::string{n[0]};
    }
};

// Fields count from 1, so field 2 of this line is file.tr. A last argument of 1 cuts the field at
// the next blank or tab, while 0 returns everything from the field to the end of the line. Field 0
// and a field past the last one both give a null pointer.
TEST_F(Stores, FieldSplitsAtBlanksAndTabs) {
    const char* line = "  .so  file.tr  x";
    EXPECT_STREQ(Field(the_formatter, 2, line, 1), "file.tr");
    EXPECT_STREQ(Field(the_formatter, 2, line, 0), "file.tr  x");
    EXPECT_EQ(Field(the_formatter, 4, line, 0), nullptr);
    EXPECT_EQ(Field(the_formatter, 0, line, 0), nullptr);
    EXPECT_STREQ(Field(the_formatter, 3, ".a\tb\t c", 1), "c");
}

TEST_F(Stores, FieldCopyCanBeTakenOver) {
    const char* first = Field(the_formatter, 1, "abc def", 1);
    // The pointer Field returned is the buffer Fieldstr owns, so moving Fieldstr out keeps the
    // same address alive. The next call must then get a buffer of its own and leave the kept text
    // alone.
    Strptr kept = std::move(the_formatter.stores.Fieldstr);
    EXPECT_EQ(kept.get(), first);
    Field(the_formatter, 2, "abc def", 1);
    EXPECT_STREQ(kept.get(), "abc");
}

// The result is the number of characters stored in the name, not an offset in the text: "  ab c"
// gives 2 although the name ends at offset 4. With a leading tab the tab itself becomes the first
// character, hence 2 for "\tx".
TEST_F(Stores, Getname) {
    Name name;
    EXPECT_EQ(Getname("  ab c", name), 2);
    EXPECT_STREQ(name.data(), "ab");
    EXPECT_EQ(Getname(" x", name), 1);
    EXPECT_STREQ(name.data(), "x");
    EXPECT_EQ(Getname("   ", name), 0);
    EXPECT_EQ(Getname("\tx", name), 2); // tabs are not skipped
}

TEST_F(Stores, GetescnameStopsAtTheEnd) {
    struct Row {
        const char* text;
        const char* name;
        int consumed; // offset of the returned position
    };
    // The returned position is the last character of the name, not the one after it: in "*(xyz"
    // offset 3 is the y. When the text ends too early, the position is the terminating NUL, as
    // with offset 2 for "*(", so a caller never gets a pointer beyond the string.
    for (const Row& row : {Row{"*(xyz", "xy", 3}, Row{"*xq", "x", 1}, Row{"*(", "", 2},
                           Row{"*", "", 1}, Row{"*(x", "x", 3}}) {
        Name name;
        const char* end = Getescname(row.text, name);
        EXPECT_STREQ(name.data(), row.name) << row.text;
        EXPECT_EQ(end - row.text, row.consumed) << row.text;
    }
}

// Out-of-range numbers stick at the nearest 16-bit limit, whereas Toint16 wraps. Text without
// digits counts as 0, and reading stops at the first character that is no digit.
TEST_F(Stores, Atoi16) {
    EXPECT_EQ(Atoi16("  -12x"), -12);
    EXPECT_EQ(Atoi16("+7"), 7);
    EXPECT_EQ(Atoi16("x"), 0);
    EXPECT_EQ(Atoi16("99999999999999999999"), 32767);
    EXPECT_EQ(Atoi16("-99999999999999999999"), -32768);
}

// Only a leading quote triggers the stripping, and a closing quote goes only along with it, so
// a"b" stays whole. A null value is stored as an empty string. All five calls define the same
// name, which is why one entry remains.
TEST_F(Stores, StringValuesLoseEnclosingQuotes) {
    EXPECT_STREQ(Lookstr(the_formatter, "x", "\"abc\"", 1), "abc");
    EXPECT_STREQ(Lookstr(the_formatter, "x", "\"abc", 1), "abc");
    EXPECT_STREQ(Lookstr(the_formatter, "x", "\"", 1), "");
    EXPECT_STREQ(Lookstr(the_formatter, "x", nullptr, 1), "");
    EXPECT_STREQ(Lookstr(the_formatter, "x", "a\"b\"", 1), "a\"b\"");
    EXPECT_EQ(the_formatter.stores.Strcount, 1);
}

TEST_F(Stores, StringLookupAndNames) {
    EXPECT_STREQ(Lookstr(the_formatter, "zz", nullptr, 0), "");
    // A missing string reads as "", just like an empty one. Strix, set by the lookup, tells them
    // apart: -1 means not found.
    EXPECT_EQ(the_formatter.stores.Strix, -1);
    Lookstr(the_formatter, "b", "1", 1);
    Lookstr(the_formatter, "ab", "2", 1);
    Lookstr(the_formatter, "a", "3", 1);
    Lookstr(the_formatter, "a ", "4", 1); // a blank second character is no second character
    ASSERT_EQ(the_formatter.stores.Strcount, 3);
    EXPECT_EQ(Name2(the_formatter.stores.Strtab[0].name), "a");
    EXPECT_EQ(Name2(the_formatter.stores.Strtab[1].name), "ab");
    EXPECT_EQ(Name2(the_formatter.stores.Strtab[2].name), "b");
    EXPECT_STREQ(Lookstr(the_formatter, "a\t", nullptr, 0), "4");
    EXPECT_EQ(the_formatter.stores.Strix, 0);
    // Deleting closes the gap, so "ab" moves from index 1 to 0. An index kept from before a
    // deletion may therefore name another string.
    Delstr(the_formatter, 0);
    EXPECT_STREQ(Lookstr(the_formatter, "ab", nullptr, 0), "2");
    EXPECT_EQ(the_formatter.stores.Strix, 0);
}

// Appending keeps what the string holds, whatever was stored before and however the room grows
// (the value is reallocated in place of a copy); a missing string is made, and a tail stops at
// a NUL in it.
TEST_F(Stores, AppendingGrowsTheValueInPlace) {
    Formatter& f = the_formatter;
    appendString(f, "new", "made");
    EXPECT_STREQ(Lookstr(f, "new", nullptr, 0), "made");
    Lookstr(f, "q", "\"quoted\"", 1);
    appendString(f, "q", "+");
    EXPECT_STREQ(Lookstr(f, "q", nullptr, 0), "quoted+");
    Setstr(f, "s", "");
    std::string expected;
    // The pieces add up to 4287 characters: 3000 digits and 429 times "xyz". Their uneven lengths
    // make the value outgrow its room at varying points within a piece.
    for (int i = 0; i < 3000; ++i) {
        const std::string piece = std::to_string(i % 10) + (i % 7 == 0 ? "xyz" : "");
        appendString(f, "s", piece);
        expected += piece;
    }
    EXPECT_EQ(Lookstr(f, "s", nullptr, 0), expected);
    // Strix still points at "s" because the lookup just above set it. The stored length leaves out
    // the terminating NUL and must keep step with the text.
    EXPECT_EQ(f.stores.Strtab[f.stores.Strix].length, expected.size());
    // The length is given explicitly because a string_view made from the bare literal would
    // already end at the NUL, and the cut inside appendString would go untested.
    appendString(f, "s", std::string_view("ab\0cd", 5));
    EXPECT_EQ(Lookstr(f, "s", nullptr, 0), expected + "ab");
    // A short value now replaces one of more than 4000 characters. The next append must start at
    // the new end, after "short", not at the old length.
    Lookstr(f, "s", "short", 1);
    appendString(f, "s", "er");
    EXPECT_STREQ(Lookstr(f, "s", nullptr, 0), "shorter");
}

// As a signed char, 0xe9 is -23 and would sort before "a" (97); as an unsigned byte it is 233 and
// sorts after it.
TEST_F(Stores, KeysCompareAsUnsignedBytes) {
    Lookstr(the_formatter, "\xe9", "high", 1);
    Lookstr(the_formatter, "a", "low", 1);
    EXPECT_EQ(Name2(the_formatter.stores.Strtab[0].name), "a");
}

// The searches order names as a string comparison of unsigned bytes does.
TEST_F(Stores, NamesOrderAsTheirKeys) {
    // The list holds prefixes of one another, long names with a common start, the empty name and
    // high bytes. The escape \x61 stands for an a, because a plain a after \xe9 would be read as a
    // further hex digit.
    const char* names[] = {"",         "a",     "ab",      "abc",       "b",  "B",  "\xe9",
                           "\xe9\x61", "a\xe9", "an-trap", "an-margin", "an", "zz", "z"};
    for (const char* a : names) {
        for (const char* b : names) {
            const int order = std::string_view(a).compare(b);
            // compare promises only the sign of its result, so it is reduced to -1, 0 or 1, the
            // exact values Nameorder must return.
            EXPECT_EQ(Nameorder(a, b), order < 0 ? -1 : order > 0 ? 1 : 0) << a << " " << b;
        }
    }
}

TEST_F(Stores, StringTableLimit) {
    for (int i = 0; i < Maxstrings; ++i) {
        // Each i gives a distinct two-letter name: 27 becomes "Bb" and 99 becomes "Dv". "zz" is
        // not among them, so it needs a new slot once the table is full.
        char name[3] = {char('A' + i / 26), char('a' + i % 26), 0};
        Lookstr(the_formatter, name, "v", 1);
    }
    EXPECT_EQ(the_formatter.stores.Strcount, Maxstrings);
    Lookstr(the_formatter, "Aa", "again", 1); // redefining still works
    EXPECT_STREQ(Lookstr(the_formatter, "Aa", nullptr, 0), "again");
    EXPECT_EQ(fatalMessage([] { Lookstr(the_formatter, "zz", "v", 1); }),
              "norva: (<none>, 0): out of space for string zz - \n");
    EXPECT_EQ(the_formatter.stores.Strcount, Maxstrings);
    EXPECT_EQ(fatalMessage([] { Delstr(the_formatter, Maxstrings); }),
              "norva: (<none>, 0): bad Delstr(100) index - \n");
}

TEST_F(Stores, MacrosSortAndRedefine) {
    // The index returned is a place in the sorted table and holds only until the next insertion:
    // "b" starts at 0 and ends at 2. Each index is therefore used before another macro is added.
    int16_t b = Lookmacro(the_formatter, "b", 1);
    Addmline(the_formatter, b, "B1");
    Lookmacro(the_formatter, "a", 1);
    int16_t ab = Lookmacro(the_formatter, "ab", 1);
    Addmline(the_formatter, ab, "AB1");
    ASSERT_EQ(the_formatter.stores.Macount, 3);
    EXPECT_EQ(Name2(the_formatter.stores.Mactab[0].name), "a");
    EXPECT_EQ(Name2(the_formatter.stores.Mactab[1].name), "ab");
    EXPECT_EQ(Name2(the_formatter.stores.Mactab[2].name), "b");
    // A macro without lines has -1 as its first line, since 0 is a real slot, here the one holding
    // B1.
    EXPECT_EQ(the_formatter.stores.Mactab[0].first, -1);
    EXPECT_EQ(Lookmacro(the_formatter, "zz", 0), -1);

    ::testing::internal::CaptureStderr();
    // Defining an existing macro again reports the duplicate and sets Status to 1, but is not
    // fatal. The old body is dropped, its line freed, and the entry is ready to take new lines.
    int16_t again = Lookmacro(the_formatter, "b", 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "norva: (<none>, 0): duplicate macro b - \n");
    EXPECT_EQ(the_formatter.run.Status, 1);
    EXPECT_EQ(the_formatter.stores.Mactab[again].count, 0);
    EXPECT_EQ(the_formatter.stores.Mlines[0].get(), nullptr);
    Addmline(the_formatter, again, "B2");
    EXPECT_EQ(the_formatter.stores.Mactab[again].first, 2); // slots are never reused
    EXPECT_STREQ(the_formatter.stores.Mlines[2].get(), "B2");

    Delmacro(the_formatter, Lookmacro(the_formatter, "ab", 0));
    EXPECT_EQ(the_formatter.stores.Macount, 2);
    EXPECT_EQ(the_formatter.stores.Mlines[1].get(), nullptr);
    // Removed, looked up, defined again: the quick test of known names follows each step.
    EXPECT_EQ(Lookmacro(the_formatter, "ab", 0), -1);
    EXPECT_EQ(Lookmacro(the_formatter, "a", 0), 0);
    EXPECT_EQ(Lookmacro(the_formatter, "ab", 1), 1);
    EXPECT_EQ(Lookmacro(the_formatter, "ab\t", 0), 1);
    Resetstate(the_formatter);
    EXPECT_EQ(Lookmacro(the_formatter, "ab", 0), -1);
}

TEST_F(Stores, MacroLimits) {
    for (int i = 0; i < Maxmacros; ++i) {
        char name[3] = {char('A' + i / 26), char('a' + i % 26), 0};
        Lookmacro(the_formatter, name, 1);
    }
    EXPECT_EQ(fatalMessage([] { Lookmacro(the_formatter, "zz", 1); }),
              "norva: (<none>, 0): macro table full at zz - \n");
    EXPECT_EQ(the_formatter.stores.Macount, Maxmacros);
    // -1 is what a failed lookup returns, so passing such a result straight to Delmacro ends in a
    // fatal report.
    EXPECT_EQ(fatalMessage([] { Delmacro(the_formatter, -1); }),
              "norva: (<none>, 0): bad Delmacro(-1) index - \n");
}

TEST_F(Stores, LineStoreCountsEveryLineOfTheRun) {
    int16_t m = Lookmacro(the_formatter, "m", 1);
    for (int i = 0; i < Maxmlines / 2; ++i) Addmline(the_formatter, m, "x");
    // Deleting the macro gives no line slots back. The second half therefore fills the store
    // exactly, and empty lines take up a slot like any other.
    Delmacro(the_formatter, m);
    m = Lookmacro(the_formatter, "n", 1);
    for (int i = 0; i < Maxmlines / 2; ++i) Addmline(the_formatter, m, "");
    EXPECT_EQ(the_formatter.stores.Nmlines, Maxmlines);
    EXPECT_EQ(fatalMessage([m] { Addmline(the_formatter, m, "one more"); }),
              "norva: (<none>, 0): out of macro text space - \n");
    EXPECT_EQ(the_formatter.stores.Nmlines, Maxmlines);
}

// What each stored line holds is told when it is stored, also when the store grows.
TEST_F(Stores, BodyLinesAreToldWhatTheyHold) {
    Formatter& f = the_formatter;
    const int m = Lookmacro(f, "m", 1);
    const std::pair<const char*, std::uint8_t> lines[] = {
        {".br", 0},
        {".nr x \\n[y]", 0},
        {"\\fB\\$1\\fR", Bodyline::arguments},
        {".if \\\\$1 x", Bodyline::arguments}, // may be one: the substitution tells
        {"text \\\" note", Bodyline::marks},
        {".tm \\*[s]", Bodyline::marks},
        {".ds a \\$* #", Bodyline::arguments | Bodyline::marks}};
    for (int round = 0; round < 8; ++round)
        for (const auto& [text, flags] : lines) Addmline(f, m, text);
    for (int i = 0; i < f.stores.Nmlines; ++i) {
        // Slots are handed out in order from 0 after the reset, so slot i holds line i modulo 7,
        // for example slot 9 the line at index 2.
        const auto& [text, flags] = lines[i % std::size(lines)];
        EXPECT_EQ(f.stores.Mlineflags[i], flags) << text;
    }
}

TEST_F(Stores, Registers) {
    int16_t x = Looknum(the_formatter, "x", 5, 1);
    // With a last argument of 0 the call only looks: the value 0 passed here is ignored and the
    // register keeps its 5.
    EXPECT_EQ(Looknum(the_formatter, "x", 0, 0), x);
    EXPECT_EQ(the_formatter.stores.Regtab[x].value, 5);
    EXPECT_EQ(Looknum(the_formatter, "x ", 7, 1), x);
    EXPECT_EQ(the_formatter.stores.Regtab[x].value, 7);
    EXPECT_EQ(Looknum(the_formatter, "y", 0, 0), -1);
    EXPECT_EQ(the_formatter.stores.Regcount, 1);

    Resetstate(the_formatter);
    Looknum(the_formatter, "c", 3, 1);
    Looknum(the_formatter, "a", 1, 1);
    Looknum(the_formatter, "b", 2, 1);
    Delnum(the_formatter, 0);
    EXPECT_EQ(Looknum(the_formatter, "b", 0, 0), 0);
    EXPECT_EQ(Looknum(the_formatter, "c", 0, 0), 1);
}

// The names of indexed registers are put together without Interpolate, to the same text; any
// name the short way does not take is left to Interpolate.
TEST_F(Stores, ComposedNamesAreInterpolatedNames) {
    Formatter& f = the_formatter;
    f.language.rules = rulesOf(Dialect::extended);
    Looknum(f, "level", 2, 1);
    Looknum(f, "n", -13, 1);
    Looknum(f, "xy", 7, 1);
    for (std::string_view name : {"margin\\n[level]", "a\\n[level]b\\n(xy\\nnc", "\\n[none]",
                                  "m\\n[level]\\n[level]", "\\n[.hla]"}) {
        // With level 2, xy 7 and n -13, the second name becomes "a2b7-13c": a one-character
        // register name ends right after its letter, and the c that follows is plain text.
        Composedname out;
        EXPECT_EQ(Composename(f, name, out), Interpolate(f, name)) << name;
    }
    for (std::string_view name :
         {"m\\n+[level]", "m\\*[s]", "m\\n[a\\n[level]]", "m\\", "m\\n[level", "\\fBm"}) {
        Composedname out;
        // An empty result is the signal that the short way declined the name and the caller must
        // turn to Interpolate.
        EXPECT_TRUE(Composename(f, name, out).empty()) << name;
    }
    // A name that would not fit the buffer, and the end of a name inside a longer line.
    Composedname out;
    EXPECT_TRUE(Composename(f, std::string(70, 'm') + "\\n[level]", out).empty());
    const std::string_view line = "m\\n[level] \\n[xy]";
    EXPECT_EQ(Composename(f, line.substr(0, 10), out), "m2");
    // Six characters end at "m\n[le". The closing bracket does follow in the underlying line, but
    // reading past the end of the view to find it would be wrong, so the name is declined as
    // incomplete.
    EXPECT_TRUE(Composename(f, line.substr(0, 6), out).empty());
}

TEST_F(Stores, RegisterLimits) {
    for (int i = 0; i < Maxregs; ++i) {
        char name[3] = {char('A' + i / 26), char('a' + i % 26), 0};
        Looknum(the_formatter, name, int16_t(i), 1);
    }
    // "Aa" sorts before all the other names, hence index 0. Setting it needs no new slot and so
    // works with a full table.
    EXPECT_EQ(Looknum(the_formatter, "Aa", 9, 1), 0); // an existing register can still be set
    EXPECT_EQ(fatalMessage([] { Looknum(the_formatter, "zz", 1, 1); }),
              "norva: (<none>, 0): out of number registers at zz - \n");
    EXPECT_EQ(the_formatter.stores.Regcount, Maxregs);
    EXPECT_EQ(fatalMessage([] { Delnum(the_formatter, Maxregs); }),
              "norva: (<none>, 0): bad Delnum(50) index - \n");
}

// The fraction is dropped towards zero, then the value wraps modulo 65536: 65537.5 becomes 65537
// and then 1. For huge values and NaN a plain conversion to an integer type is undefined in C++,
// so they are expected to give a fixed 0.
TEST(State, Toint16TruncatesAndWraps) {
    EXPECT_EQ(Toint16(2.9), 2);
    EXPECT_EQ(Toint16(-2.9), -2);
    EXPECT_EQ(Toint16(32768.0), -32768);
    EXPECT_EQ(Toint16(65537.5), 1);
    EXPECT_EQ(Toint16(-65537.0), -1);
    EXPECT_EQ(Toint16(1e300), 0);
    EXPECT_EQ(Toint16(0.0 / 0.0), 0);
}

} // namespace
} // namespace norva
