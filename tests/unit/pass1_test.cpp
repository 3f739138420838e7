/*
 * Feeds input lines one by one to the first pass and checks where each ends up: handed on to pass
 * 2 (collected in Seen), stored as a macro body, or reported in Errors(). The tests share
 * the_formatter, whose Defmac tells whether a definition is being collected and is -1 when none
 * is, so the order of the Feed calls matters. Feeding a line also advances Lineno, which is where
 * the line numbers in the expected messages come from. The later tests use a temporary file to
 * check how .so suspends the current file and what happens when it can't.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/state.h"
#include "fatal_testing.h"
#include "input/pass1.h"
#include "input_testing.h"
#include "stores/macros.h"
#include "stores/strings.h"
#include "tests/unit/formatter_testing.h"

namespace norva::testing {
namespace {

using Pass1test = Inputtest;

// Reads a body straight from the stores: count consecutive slots of Mlines starting at first. An
// unknown name and a macro without lines both give an empty vector, so a test that must tell them
// apart looks the name up itself.
std::vector<std::string> Bodyof(const char* name) {
    std::vector<std::string> lines;
    int16_t row = Lookmacro(the_formatter, name, 0);
    if (row < 0) return lines;
    for (int16_t i = 0; i < the_formatter.stores.Mactab[row].count; ++i) {
        const Heldstr& line =
            the_formatter.stores.Mlines[the_formatter.stores.Mactab[row].first + i];
        // A std::string can't be built from a null pointer, so an empty slot becomes a word that
        // makes the comparison fail visibly.
        lines.emplace_back(line ? line.get() : "<released>");
    }
    return lines;
}

// Just the two characters after the control character select a macro or a conditional, so ".xxy"
// expands xx and ".iffy" counts as .if, while ".x" and " .xx" pass through. Defining br shows that
// a macro takes precedence over a request of the same name; .bp, left undefined, goes to pass 2.
TEST_F(Pass1test, RoutesEachLineToPass2OrExpansion) {
    Definemacro("xx", {"body"});
    Definemacro("br", {"mybreak"});
    struct Case {
        const char* line;
        bool expands;
    };
    const Case cases[] = {
        {"hello world", false}, {".sp 2", false},   {" .xx", false},    {"xx", false},
        {".xx", true},          {"'xx a b", true},  {".xx\targ", true}, {".x", false},
        {".xxy", true},         {".br", true},      {".bp", false},     {".if n text", true},
        {"'ie !t text", true},  {".el text", true}, {".iffy", true},    {".el", true},
        {".", false},           {"..", false},      {"''", false},      {"", false},
        {".^x", false},
    };
    for (const Case& c : cases) {
        // Lines gathered for the case before would otherwise be taken for this one's.
        Seen.clear();
        Feed(c.line);
        // ASSERT, not EXPECT, because front() on an empty vector is undefined.
        ASSERT_FALSE(Seen.empty()) << c.line;
        if (c.expands) {
            // An expansion may send several lines, so its first line is checked for the ".^= "
            // prefix; a line that is not expanded must arrive alone and unchanged.
            EXPECT_EQ(Seen.front().rfind(".^= ", 0), 0u) << c.line;
        } else {
            EXPECT_EQ(Seen, std::vector<std::string>{c.line});
        }
    }
    EXPECT_EQ(Errors(), "");
}

// A null pointer stands for the end of input. It has to be passed on, which the fixture records as
// "<null>".
TEST_F(Pass1test, NullLineEndsPass2) {
    Pass1(the_formatter, nullptr);
    EXPECT_EQ(Seen, std::vector<std::string>{"<null>"});
}

TEST_F(Pass1test, PositionLineSetsTheFileName) {
    the_formatter.input.Lineno = 40;
    Feed(".^# 7 doc.tr");
    ASSERT_TRUE(the_formatter.input.Curfile);
    EXPECT_STREQ(the_formatter.input.Curfile.get(), "doc.tr");
    EXPECT_EQ(the_formatter.input.Lineno, 41); // the number in the line is not taken
    EXPECT_EQ(Seen, std::vector<std::string>{".^# 7 doc.tr"});

    // Without a name the line clears the current file name, and the other control character works
    // as well.
    Feed("'^# 8");
    EXPECT_FALSE(the_formatter.input.Curfile);
    EXPECT_EQ(Seen.back(), "'^# 8");
}

// The position line takes effect at once and goes to pass 2 even while a body is being collected.
// The second one in Seen is written when the definition ends: five lines were fed, hence the 5,
// under the name set in between.
TEST_F(Pass1test, PositionLineInsideADefinitionIsNotStored) {
    Feed(".de xx");
    Feed("one");
    Feed(".^# 1 other.tr");
    Feed("two");
    Feed("..");
    EXPECT_EQ(Bodyof("xx"), (std::vector<std::string>{"one", "two"}));
    EXPECT_STREQ(the_formatter.input.Curfile.get(), "other.tr");
    EXPECT_EQ(Seen, (std::vector<std::string>{".^# 1 other.tr", ".^# 5 other.tr"}));
}

TEST_F(Pass1test, DefinitionStoresBodyAndEndsWithAPositionLine) {
    Feed(".^# 1 doc.tr");
    // Restarts the count after the position line, so the seven lines from .de to ".." give the 7
    // expected below.
    the_formatter.input.Lineno = 0;
    Feed(".de xx ignored words");
    Feed(".sp");
    Feed("");
    Feed("text");
    // Neither this nor ".'" is one of the terminators, although both start like one, so they are
    // stored as body lines.
    Feed("...");
    Feed(".'");
    Feed("..");
    EXPECT_EQ(Bodyof("xx"), (std::vector<std::string>{".sp", "", "text", "...", ".'"}));
    EXPECT_EQ(the_formatter.stores.Defmac, -1);
    EXPECT_EQ(Seen, (std::vector<std::string>{".^# 1 doc.tr", ".^# 7 doc.tr"}));
    EXPECT_EQ(Errors(), "");
}

// One name serves all four rounds, so from the second round on this is a redefinition and the body
// must still hold one line, not grow.
TEST_F(Pass1test, EachTerminatorEndsADefinition) {
    for (const char* end : {".", "'", "..", "''"}) {
        Feed(".de t");
        Feed("a");
        Feed(end);
        EXPECT_EQ(the_formatter.stores.Defmac, -1) << end;
        EXPECT_EQ(Bodyof("t"), std::vector<std::string>{"a"}) << end;
    }
}

// A tab ends a name as a blank does, so "y\tz" defines y. A name of one character is stored with a
// zero in the second place, which is what the array comparisons check.
TEST_F(Pass1test, DefinitionNames) {
    Feed(".de x");
    Feed("..");
    Feed(".de y\tz");
    Feed("..");
    Feed("'de ab");
    Feed("..");
    EXPECT_GE(Lookmacro(the_formatter, "x", 0), 0);
    EXPECT_EQ(the_formatter.stores.Mactab[Lookmacro(the_formatter, "x", 0)].name,
              (std::array<char, 2>{'x', 0}));
    EXPECT_EQ(the_formatter.stores.Mactab[Lookmacro(the_formatter, "y", 0)].name,
              (std::array<char, 2>{'y', 0}));
    EXPECT_GE(Lookmacro(the_formatter, "ab", 0), 0);
    EXPECT_EQ(the_formatter.stores.Macount, 3);
    EXPECT_EQ(the_formatter.stores.Mactab[Lookmacro(the_formatter, "x", 0)].first, -1); // no lines
}

// A blank must follow .de: with nothing, a letter or a tab there, the line is refused, no macro is
// made and nothing reaches pass 2. Lineno starts at 2, so the four messages carry 3 to 6.
TEST_F(Pass1test, IllegalDefinitionsAreRefused) {
    the_formatter.input.Curfile = Newstr(the_formatter, "doc.tr");
    the_formatter.input.Lineno = 2;
    for (const char* line : {".de", ".dex", ".de ", ".de\txx"}) {
        Feed(line);
        EXPECT_EQ(the_formatter.stores.Defmac, -1) << line;
    }
    EXPECT_EQ(the_formatter.stores.Macount, 0);
    EXPECT_EQ(Errors(), "norva: (doc.tr, 3): illegal macro definition - .de\n"
                        "norva: (doc.tr, 4): illegal macro definition - .dex\n"
                        "norva: (doc.tr, 5): illegal macro definition - .de \n"
                        "norva: (doc.tr, 6): illegal macro definition - .de\txx\n");
    // The run goes on after such an error, but its exit status remembers it.
    EXPECT_EQ(the_formatter.run.Status, 1);
    EXPECT_TRUE(Seen.empty());
}

// The refused line is neither stored nor taken as the end of xx.
TEST_F(Pass1test, IllegalDefinitionInsideADefinitionKeepsCollecting) {
    Feed(".de xx");
    Feed("a");
    Feed(".dex");
    Feed("b");
    Feed("..");
    EXPECT_EQ(Bodyof("xx"), (std::vector<std::string>{"a", "b"}));
}

// No terminator is needed between the two: the second .de closes aa with the lines it has so far.
TEST_F(Pass1test, DefinitionInsideADefinitionStartsTheNextOne) {
    Feed(".de aa");
    Feed("a1");
    Feed(".de bb");
    Feed("b1");
    Feed("..");
    EXPECT_EQ(Bodyof("aa"), std::vector<std::string>{"a1"});
    EXPECT_EQ(Bodyof("bb"), std::vector<std::string>{"b1"});
    EXPECT_EQ(Errors(), "");
}

TEST_F(Pass1test, RedefinitionWarnsAndReplacesTheBody) {
    Definemacro("xx", {"old"});
    Feed(".de xx");
    Feed("new");
    Feed("..");
    EXPECT_EQ(Bodyof("xx"), std::vector<std::string>{"new"});
    // The old body took slot 0, so the new line goes into slot 1, and the name leads to the new
    // body.
    EXPECT_EQ(the_formatter.stores.Mactab[Lookmacro(the_formatter, "xx", 0)].first,
              1); // the old slot is not reused
    EXPECT_NE(Errors().find(" duplicate macro xx - .de xx"), std::string::npos);
}

// Backslashes are taken in pairs from the left, each pair leaving one, and an odd one stays: three
// become two, four become two, and a single one is kept even at the end of the line. The literals
// double them once more for C++.
TEST_F(Pass1test, BackslashPairsAreReducedInBodyLines) {
    Definemacro("xx", {
                          "\\\\$1 text", // two backslashes
                          "\\fB",        // one
                          "a\\\\\\b",    // three
                          "\\\\\\\\",    // four
                          "end\\",       // one at the end
                      });
    EXPECT_EQ(Bodyof("xx"),
              (std::vector<std::string>{"\\$1 text", "\\fB", "a\\\\b", "\\\\", "end\\"}));
}

// While a body is being collected, a call of the same macro is text to store, not to expand. The
// end of input keeps the lines gathered so far and writes no position line.
TEST_F(Pass1test, LinesAfterAnUnterminatedDefinitionStayInIt) {
    Feed(".de xx");
    Feed(".xx");
    Pass1(the_formatter, nullptr);
    EXPECT_EQ(Bodyof("xx"), std::vector<std::string>{".xx"});
    EXPECT_EQ(Seen, std::vector<std::string>{"<null>"});
}

TEST_F(Pass1test, FullLineStoreEndsTheRun) {
    Feed(".de xx");
    // Fills the store to its last slot, so the next line is the first without room. Its number,
    // 1026, is one for .de, 1024 for these and one for itself.
    for (int i = 0; i < Maxmlines; ++i) Feed("line");
    EXPECT_EQ(testing::fatalStatus([] { Feed("line"); }), 1);
    EXPECT_EQ(Errors(), "norva: (<none>, 1026): out of macro text space - line\n");
}

// Files for the inclusion tests, removed at the end.
class Sotest : public Inputtest {
  protected:
    void SetUp() override {
        Inputtest::SetUp();
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char templ[] = "/tmp/norva-pass1-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir_ = templ;
        file_ = dir_ + "/inc.tr";
        std::FILE* f = std::fopen(file_.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("included\n", f);
        std::fclose(f);
        the_formatter.input.Curfile = Newstr(the_formatter, "doc.tr");
        the_formatter.input.Lineno = 9;
    }
    void TearDown() override {
        // After the streams are closed the file goes before the directory, since rmdir removes an
        // empty directory only.
        Inputtest::TearDown(); // closes the included streams
        std::remove(file_.c_str());
        rmdir(dir_.c_str());
    }
    std::string dir_;
    std::string file_;
};

TEST_F(Sotest, InclusionSuspendsTheCurrentFile) {
    // The word after the file name is ignored.
    Feed((".so " + file_ + " extra").c_str());
    EXPECT_EQ(the_formatter.input.Sodepth, 1);
    ASSERT_TRUE(the_formatter.input.Ifile);
    char line[Linesize];
    ASSERT_NE(std::fgets(line, sizeof line, the_formatter.input.Ifile.get()), nullptr);
    EXPECT_STREQ(line, "included\n");
    EXPECT_STREQ(the_formatter.input.Curfile.get(), file_.c_str());
    EXPECT_EQ(the_formatter.input.Lineno, 0);
    // Level 0 keeps the suspended file's name and the number of the .so line itself, 9 + 1 = 10,
    // while the included file starts counting at 0.
    EXPECT_STREQ(the_formatter.input.Soname[0].get(), "doc.tr");
    EXPECT_EQ(the_formatter.input.Soline[0], 10);
    EXPECT_TRUE(Seen.empty());
    EXPECT_EQ(Errors(), "");
}

// Unlike .de, the inclusion request is recognised by its two letters alone.
TEST_F(Sotest, AnyFourthCharacterStillIncludes) {
    Feed(("'sox " + file_).c_str());
    EXPECT_EQ(the_formatter.input.Sodepth, 1);
    EXPECT_TRUE(Seen.empty());
}

// A failed inclusion leaves the current file and the depth as they were, so the line numbers run
// on from 10 to 12.
TEST_F(Sotest, InclusionFailures) {
    Feed(".so");
    Feed(".so   ");
    Feed((".so " + dir_ + "/missing.tr").c_str());
    EXPECT_EQ(the_formatter.input.Sodepth, 0);
    EXPECT_STREQ(the_formatter.input.Curfile.get(), "doc.tr");
    EXPECT_EQ(Errors(), "norva: (doc.tr, 10): no file specified - .so\n"
                        "norva: (doc.tr, 11): no file specified - .so   \n"
                        "norva: (doc.tr, 12): can't open - .so " +
                            dir_ + "/missing.tr\n");
    EXPECT_TRUE(Seen.empty());
}

TEST_F(Sotest, SixthLevelIsRefused) {
    for (int i = 0; i < Maxsodepth; ++i) Feed((".so " + file_).c_str());
    EXPECT_EQ(the_formatter.input.Sodepth, 5);
    EXPECT_EQ(Errors(), "");
    // Held to show that the refused inclusion leaves the open stream in place. The fifth inclusion
    // set Lineno to 0, so the refused line is number 1 of that file.
    std::FILE* fifth = the_formatter.input.Ifile.get();
    Feed((".so " + file_).c_str());
    EXPECT_EQ(the_formatter.input.Sodepth, 5);
    EXPECT_EQ(the_formatter.input.Ifile.get(), fifth);
    EXPECT_EQ(the_formatter.input.Lineno, 1);
    EXPECT_EQ(Errors(), "norva: (" + file_ + ", 1): nesting too deep - .so " + file_ + "\n");
    // A missing file is reported as such even at the limit.
    Feed(".so /nonexistent/file");
    EXPECT_NE(Errors().find(" can't open - .so /nonexistent/file"), std::string::npos);
}

// The inclusion is carried out at once while xx stays open, so lines read from the file become
// part of its body.
TEST_F(Sotest, InclusionInsideADefinitionIsNotStored) {
    Feed(".de xx");
    Feed((".so " + file_).c_str());
    EXPECT_EQ(the_formatter.input.Sodepth, 1);
    EXPECT_EQ(the_formatter.stores.Defmac, Lookmacro(the_formatter, "xx", 0));
    Feed("from the file");
    Feed("..");
    EXPECT_EQ(Bodyof("xx"), std::vector<std::string>{"from the file"});
}

} // namespace
} // namespace norva::testing
