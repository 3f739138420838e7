// The glyph table: the ^g request, names of any length, computed names and the reverse map.
#include "device/glyphs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/state.h"
#include "driver/reset.h"
#include "tests/unit/formatter_testing.h"

namespace norva {
namespace {

// Gives each test a freshly reset formatter whose messages go to memory. The formatter is shared
// by the whole test program, so the state is reset both before and after a test.
class Glyphstest : public ::testing::Test {
  protected:
    void SetUp() override {
        Resetstate(the_formatter);
        // The stream is set after the reset, which would otherwise discard it. open_memstream
        // allocates buf_ itself and brings buf_ and size_ up to date on a flush or a close.
        the_formatter.run.Errstream = open_memstream(&buf_, &size_);
    }
    void TearDown() override {
        // The stream must be closed before its buffer is freed, since closing may still write to
        // it. Errstream is then cleared so that nothing uses the closed stream.
        std::fclose(the_formatter.run.Errstream);
        the_formatter.run.Errstream = nullptr;
        std::free(buf_);
        Resetstate(the_formatter);
    }
    // The flush is what makes buf_ and size_ current. The text is everything written since SetUp;
    // reading does not consume it, so tests that call this twice must allow for the earlier
    // messages.
    std::string Messages() {
        std::fflush(the_formatter.run.Errstream);
        return std::string(buf_, size_);
    }
    // Runs the handler on a line, which is also the current input line of the messages.
    static void Run(const std::string& line) {
        // The copy is cut to the size of Inbuf, while the handler gets the whole line.
        std::snprintf(the_formatter.input.Inbuf.data(), the_formatter.input.Inbuf.size(), "%s",
                      line.c_str());
        Doglyph(the_formatter, line.c_str(), Break::yes);
    }
    char* buf_ = nullptr;
    std::size_t size_ = 0;
};

struct Rendering {
    std::string ascii;
    std::string utf8;
    int16_t asciiwidth;
    int16_t utf8width;
};

// The ASSERT leaves just this function, which avoids the null dereferences below; the calling test
// goes on.
void Expectrendering(const Glyph* glyph, const Rendering& expected) {
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->ascii, expected.ascii);
    EXPECT_EQ(glyph->utf8, expected.utf8);
    EXPECT_EQ(glyph->asciiwidth, expected.asciiwidth);
    EXPECT_EQ(glyph->utf8width, expected.utf8width);
}

struct Glyphcase {
    const char* line;
    const char* name;
    Rendering rendering;
};

TEST_F(Glyphstest, DefinesGlyphsOfAnyName) {
    const Glyphcase cases[] = {
        {".^g bu 2022 +\\bo", "bu", {"+\bo", "\u2022", 1, 1}},
        {".^g em 2014 --", "em", {"--", "\u2014", 2, 1}},
        {".^g *a 03B1 <alpha>", "*a", {"<alpha>", "\u03b1", 7, 1}},
        {".^g 'e 00e9 '\\be", "'e", {"'\be", "\u00e9", 1, 1}},
        {".^g rs 5C \\\\", "rs", {"\\", "\\", 1, 1}},
        {".^g bracketlefttp 23A1 |", "bracketlefttp", {"|", "\u23a1", 1, 1}},
        {".^g - 2212 -", "-", {"-", "\u2212", 1, 1}},
        {".^g ffi 0066_0066_0069 ffi", "ffi", {"ffi", "ffi", 3, 3}},
        {".^g e' 0065_0301 e", "e'", {"e", "e\u0301", 1, 1}},
        {".^g nb 00A0  ", "nb", {" ", "\u00a0", 1, 1}},
        {".^g sh 00AD ", "sh", {"", "\u00ad", 0, 0}},
        {".^g zw 200B", "zw", {"", "\u200b", 0, 0}},
        {".^g wide 4E00_1F600 [wide]", "wide", {"[wide]", "\u4e00\U0001f600", 6, 4}},
        {".^g\ttab\t2014\t-\t", "tab", {"-\t", "\u2014", 2, 1}},
        {".^g q 0022 \"x \"", "q", {"\"x \"", "\"", 4, 1}},
        {".^g drop 0041 a\\qb\\", "drop", {"ab", "A", 2, 1}},
        {".^g over 0041 a\\b\\b\\bXY", "over", {"a\b\b\bXY", "A", 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Run(c.line);
        Expectrendering(Lookglyph(the_formatter, c.name), c.rendering);
    }
    // Names match as a whole: neither a prefix of a defined name nor a longer name finds it.
    EXPECT_EQ(Lookglyph(the_formatter, "b"), nullptr);
    EXPECT_EQ(Lookglyph(the_formatter, "bux"), nullptr);
    EXPECT_EQ(Lookglyph(the_formatter, "bracketleft"), nullptr);
    EXPECT_EQ(Messages(), "");
    EXPECT_EQ(the_formatter.run.Status, 0);
}

TEST_F(Glyphstest, RedefinitionReplaces) {
    Run(".^g em 2014 --");
    const Glyph* first = Lookglyph(the_formatter, "em");
    Run(".^g em 2013 -");
    // The glyph object stays at its address and its contents change, so pointers held elsewhere
    // show the new definition.
    EXPECT_EQ(Lookglyph(the_formatter, "em"), first);
    EXPECT_EQ(first->ascii, "-");
    EXPECT_EQ(first->utf8, "\u2013");
    // A code point follows its glyph.
    EXPECT_EQ(Glyphforcode(the_formatter, 0x2014), nullptr);
    EXPECT_EQ(Glyphforcode(the_formatter, 0x2013), first);
    // A refused definition leaves the glyph as it was.
    Run(".^g em 20G4 x");
    // The bad digit in 20G4 is found before anything is stored, so neither the string nor the code
    // point is half replaced.
    EXPECT_EQ(first->ascii, "-");
}

// Redefinitions leave old text behind, which is given back from time to time: the definitions
// in force must survive that, by request and from the table file alike.
TEST_F(Glyphstest, ManyRedefinitionsKeepTheGlyphsInForce) {
    Run(".^g first 0041 [first]");
    // This pointer is kept across all the redefinitions below and must still lead to the right
    // strings at the end.
    const Glyph* first = Lookglyph(the_formatter, "first");
    const std::string padding(40, 'x');
    // The code point alternates so that the reverse map is rewritten on every round. The last
    // round, 4999, is odd, which leaves 2013 and a string of 40 + 4 = 44 columns.
    for (int i = 0; i < 5000; ++i)
        Run(".^g again " + std::string(i % 2 == 0 ? "2014" : "2013") + " " + padding +
            std::to_string(i));
    Run(".^g last 0042 [last]");
    Expectrendering(first, {"[first]", "A", 7, 1});
    Expectrendering(Lookglyph(the_formatter, "again"), {padding + "4999", "\u2013", 44, 1});
    Expectrendering(Lookglyph(the_formatter, "last"), {"[last]", "B", 6, 1});
    EXPECT_EQ(Glyphforcode(the_formatter, 0x2013), Lookglyph(the_formatter, "again"));
    EXPECT_EQ(Glyphforcode(the_formatter, 0x2014), nullptr);

    // The library directory is found from the path of this source file, so the source tree must
    // still be where it was when the test was compiled.
    the_formatter.run.Libdir =
        (std::filesystem::path(__FILE__).parent_path() / "../../lib").string();
    // Each pass defines the whole table again, so text is replaced through the file reader as well
    // as through single requests.
    for (int i = 0; i < 12; ++i) Doglyphtable(the_formatter, ".^G glyphs", Break::yes);
    EXPECT_EQ(Lookglyph(the_formatter, "em")->ascii, "--");
    EXPECT_EQ(Resolveglyph(the_formatter, "u00E9")->ascii, "'\be");
    EXPECT_EQ(Lookglyph(the_formatter, "first"), first);
    EXPECT_EQ(first->ascii, "[first]");
    EXPECT_EQ(Lookglyph(the_formatter, "again")->ascii, padding + "4999");
    EXPECT_EQ(Messages(), "");
}

// A definition needs a name and code points in hexadecimal joined by single underscores. An empty
// part, a surrogate, a value above 10FFFF or seven digits are refused, and so are the sign and the
// 0x prefix that strtol would accept.
TEST_F(Glyphstest, RefusesMalformedDefinitions) {
    const char* lines[] = {
        ".^g",
        ".^g   ",
        ".^g name",
        ".^g name  ",
        ".^g n 12G4 x",
        ".^g n _2014 x",
        ".^g n 2014_ x",
        ".^g n 2014__0301 x",
        ".^g n D800 x",
        ".^g n 110000 x",
        ".^g n 0000041 x",
        ".^g n -2014 x",
        ".^g n 0x41 x",
        ".^g n 2014,2013 x",
        ".^g n u2014 x",
    };
    // Messages returns all output since SetUp, so the expected text is built up line by line and
    // compared once, which also checks the order and that each line is reported once.
    std::string expected;
    for (const char* line : lines) {
        Run(line);
        expected += "norva: (<none>, 0): bad character definition - " + std::string(line) + "\n";
    }
    EXPECT_EQ(Messages(), expected);
    EXPECT_EQ(Lookglyph(the_formatter, "n"), nullptr);
    EXPECT_EQ(Lookglyph(the_formatter, "name"), nullptr);
    EXPECT_EQ(the_formatter.run.Status, 1);
}

struct Computedcase {
    const char* name;
    Rendering rendering;
};

// uXXXX is hexadecimal and charN decimal. A code point without a listed glyph renders as <?> in
// ASCII, but as itself in UTF-8. A sequence joins the renderings of its parts, and a combining
// mark after another character adds nothing in ASCII: u00E9_0301_2022 becomes '\be followed by
// +\bo, 1 + 0 + 1 = 2 columns. A mark in first place has nothing to combine with and gives <?>.
TEST_F(Glyphstest, ResolvesComputedNames) {
    // These two supply the ASCII strings that the sequence u00E9_0301_2022 is put together from.
    Run(".^g 'e 00E9 '\\be");
    Run(".^g bu 2022 +\\bo");
    const Computedcase cases[] = {
        {"u0041", {"A", "A", 1, 1}},
        {"char65", {"A", "A", 1, 1}},
        {"u4E00", {"<?>", "\u4e00", 3, 2}},
        {"u4e00", {"<?>", "\u4e00", 3, 2}},
        {"u1F600", {"<?>", "\U0001f600", 3, 2}},
        {"u10FFFF", {"<?>", "\U0010ffff", 3, 1}},
        {"u0065_0301", {"e", "e\u0301", 1, 1}},
        {"u0301_0065", {"<?>e", "\u0301e", 4, 1}},
        {"u00E9_0301_2022", {"'\be+\bo", "\u00e9\u0301\u2022", 2, 2}},
        {"char160", {"<?>", "\u00a0", 3, 1}},
        {"char255", {"<?>", "\u00ff", 3, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Glyph* glyph = Resolveglyph(the_formatter, c.name);
        Expectrendering(glyph, c.rendering);
        EXPECT_EQ(Resolveglyph(the_formatter, c.name), glyph); // made once
    }
    // A single code point with a glyph is that glyph.
    for (const char* name : {"u00E9", "u00e9", "char233"})
        EXPECT_EQ(Resolveglyph(the_formatter, name), Lookglyph(the_formatter, "'e"));
    // Resolveglyph also finds plain listed names, so a caller need not try Lookglyph first.
    EXPECT_EQ(Resolveglyph(the_formatter, "bu"), Lookglyph(the_formatter, "bu"));
    // Not names of code points: bad digits, leading zeros, surrogates, beyond U+10FFFF, controls.
    for (const char* name :
         {"",           "u",        "u41",     "u041",    "u0041_",   "u_0041", "u0041__0042",
          "u01F600",    "u0000041", "uD800",   "u110000", "u00G1",    "U0041",  "u0007",
          "u0041_0085", "char",     "char065", "char256", "char1000", "char10", "char127",
          "char128",    "char-1",   "charA",   "xyz",     "bullet"}) {
        // The digits must be in their shortest form, padded to four after u: u041 is too short,
        // u01F600 and char065 have a zero too many. charN stops at 255.
        EXPECT_EQ(Resolveglyph(the_formatter, name), nullptr) << name;
    }
    // A name that cannot be resolved gives a null result and no message; reporting it is left to
    // the caller.
    EXPECT_EQ(Messages(), "");
}

// A name in the table is taken before it is read as a code point, so a definition can override
// what would be computed.
TEST_F(Glyphstest, ListedNamesComeFirst) {
    Run(".^g u0041 0041 [A]");
    Run(".^g char66 0042 [B]");
    EXPECT_EQ(Resolveglyph(the_formatter, "u0041")->ascii, "[A]");
    EXPECT_EQ(Resolveglyph(the_formatter, "char66")->ascii, "[B]");
    // The u0041 glyph is code point A's, under any spelling of it.
    EXPECT_EQ(Resolveglyph(the_formatter, "char65"), Lookglyph(the_formatter, "u0041"));
    // No glyph is called u0042; it is reached through its code point, which the glyph named char66
    // holds.
    EXPECT_EQ(Resolveglyph(the_formatter, "u0042")->ascii, "[B]");
}

// Computed glyphs are kept once made, but a later definition must show through them. After 4E00
// gets a glyph, both the single name and the sequence containing it change from <?> to [one].
TEST_F(Glyphstest, ComputedGlyphsFollowDefinitions) {
    EXPECT_EQ(Resolveglyph(the_formatter, "u4E00")->ascii, "<?>");
    EXPECT_EQ(Resolveglyph(the_formatter, "u4E00_0301")->ascii, "<?>");
    Run(".^g one 4E00 [one]");
    EXPECT_EQ(Resolveglyph(the_formatter, "u4E00")->ascii, "[one]");
    EXPECT_EQ(Resolveglyph(the_formatter, "u4E00_0301")->ascii, "[one]");
}

// Of several glyphs with the same code point the first defined is returned, unless one is named
// after that code point, which then takes precedence even when defined later.
TEST_F(Glyphstest, CodePointsOfInput) {
    Run(".^g ~~ 2248 ~~");
    Run(".^g ~= 2248 ~="); // a second glyph of the same code point
    Run(".^g ap 223C ~");
    Run(".^g u223C 223C ~~~");  // the glyph named after a code point is its own
    Run(".^g u0085 FFFD <85>"); // whatever its code points are
    Run(".^g e' 0065_0301 e");  // several code points: no single one
    EXPECT_EQ(Glyphforcode(the_formatter, 0x2248), Lookglyph(the_formatter, "~~"));
    EXPECT_EQ(Glyphforcode(the_formatter, 0x223C), Lookglyph(the_formatter, "u223C"));
    EXPECT_EQ(Glyphforcode(the_formatter, 0x85), Lookglyph(the_formatter, "u0085"));
    // The glyph u0085 answers for 0x85 by its name, so its own code point FFFD is not mapped to
    // it.
    EXPECT_EQ(Glyphforcode(the_formatter, 0xFFFD), nullptr);
    EXPECT_EQ(Glyphforcode(the_formatter, 0x65), nullptr);
    EXPECT_EQ(Glyphforcode(the_formatter, 0x4E00), nullptr);
    EXPECT_EQ(Unknownglyph().ascii, "<?>");
    EXPECT_EQ(Unknownglyph().asciiwidth, 3);
    EXPECT_EQ(Unknownglyph().utf8, "\uFFFD");
    EXPECT_EQ(Unknownglyph().utf8width, 1);
    // Resetstate drops Errstream, so it is saved here and put back afterwards for TearDown to
    // close.
    std::FILE* const errors = the_formatter.run.Errstream;
    Resetstate(the_formatter); // forgets every glyph
    the_formatter.run.Errstream = errors;
    EXPECT_EQ(Glyphforcode(the_formatter, 0x2248), nullptr);
    EXPECT_EQ(Lookglyph(the_formatter, "~~"), nullptr);
}

// Everything here renders as the library file says; the ASCII strings are those of the peer
// formatter in the C locale.
TEST_F(Glyphstest, LibraryFileDefinesTheGlyphs) {
    the_formatter.run.Libdir =
        (std::filesystem::path(__FILE__).parent_path() / "../../lib").string();
    Doglyphtable(the_formatter, ".^G glyphs", Break::yes);
    EXPECT_EQ(Messages(), "");
    int defined = 0;
    // The file is read a second time here, independently of Doglyphtable, so that a line the
    // handler skipped would show up as a name without a glyph.
    std::ifstream file(the_formatter.run.Libdir + "/glyphs");
    for (std::string line; std::getline(file, line);) {
        if (line.rfind(".^g ", 0) != 0) continue;
        // The name runs from column 4 to the next blank: for ".^g bu 2022" the blank is at 6, so
        // the length is 6 - 4 = 2.
        const std::string name = line.substr(4, line.find(' ', 4) - 4);
        EXPECT_NE(Lookglyph(the_formatter, name), nullptr) << name;
        ++defined;
    }
    // Guards against an unreadable file, for which the loop above would check nothing and pass.
    EXPECT_GT(defined, 600);
    const std::pair<const char*, std::string> ascii[] = {
        {"bu", "+\bo"},   {"'e", "'\be"},    {"*a", "<alpha>"}, {"co", "(C)"},
        {"em", "--"},     {"lq", "\""},      {"aq", "'"},       {"rs", "\\"},
        {"<-", "<-"},     {"12", "1/2"},     {"OK", "\\/"},     {"fm", "'"},
        {"sd", "''"},     {"u00E9", "'\be"}, {"u0100", "A"},    {"char233", "'\be"},
        {"u00A0", " "},   {"u00AD", ""},     {"u0085", "<85>"}, {"u0000", "<NUL>"},
        {"u4E00", "<?>"}, {"u0416", "<?>"},
    };
    // Resolveglyph is used because the list mixes names with code points, some of which, like
    // u4E00, have no glyph in the table.
    for (const auto& [name, expected] : ascii) {
        const Glyph* glyph = Resolveglyph(the_formatter, name);
        ASSERT_NE(glyph, nullptr) << name;
        EXPECT_EQ(glyph->ascii, expected) << name;
    }
    EXPECT_EQ(Resolveglyph(the_formatter, "em")->utf8, "\u2014");
    EXPECT_EQ(Resolveglyph(the_formatter, "rq")->utf8, "\u201d");
    EXPECT_EQ(Glyphforcode(the_formatter, 0x2248)->ascii, "~~"); // not that of \[~=]
    EXPECT_EQ(Glyphforcode(the_formatter, 0xE9), Lookglyph(the_formatter, "'e"));
    EXPECT_EQ(Glyphforcode(the_formatter, 0x3B1), Lookglyph(the_formatter, "*a"));
}

// The table file is read at once: definitions, comments and empty lines; anything else is
// reported, and only files of the library directory are read; a missing one is no table, as
// for .mso.
TEST_F(Glyphstest, TableFileOfTheLibrary) {
    const auto dir = std::filesystem::temp_directory_path() / "norva-glyphtable-test";
    std::filesystem::create_directories(dir);
    // The sample covers the line forms that are skipped, a line ending in \r\n, a definition
    // without code points, a foreign request and a last line without a newline.
    std::ofstream(dir / "small") << ".\\\" a comment\n\n.\n.^g zz 2022 +\\bo\r\n.^g yy\n.tr ab\n"
                                 << ".^g xx 0041_0301 A";
    the_formatter.run.Libdir = dir.string();
    Doglyphtable(the_formatter, ".^G small", Break::yes);
    // The carriage return must not become part of the string, or both the text and the width would
    // differ.
    Expectrendering(Lookglyph(the_formatter, "zz"), {"+\bo", "\u2022", 1, 1});
    // This definition stands after the bad lines and has no newline, so it shows that reading goes
    // on past errors and up to the very end.
    Expectrendering(Lookglyph(the_formatter, "xx"), {"A", "A\u0301", 1, 1});
    EXPECT_EQ(Lookglyph(the_formatter, "yy"), nullptr);
    const std::string messages = Messages();
    EXPECT_NE(messages.find("bad character definition"), std::string::npos) << messages;
    EXPECT_NE(messages.find("not a glyph definition in " + the_formatter.run.Libdir + "/small"),
              std::string::npos)
        << messages;
    for (const char* line : {".^G missing", ".^G ../small", ".^G"})
        Doglyphtable(the_formatter, line, Break::yes);
    // Messages is cumulative, so the part already seen is cut off and just the output of the three
    // requests above is examined.
    const std::string more = Messages().substr(messages.size());
    EXPECT_EQ(more.find("missing"), std::string::npos) << more;
    EXPECT_NE(more.find("not a library file: ../small"), std::string::npos) << more;
    EXPECT_NE(more.find("no file specified"), std::string::npos) << more;
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace norva
