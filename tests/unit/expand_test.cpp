/*
 * Drives macros and conditional lines through the formatter's expansion and compares the lines
 * that reach pass 2 with the expected ones. A test stores macros with Definemacro, sends input
 * with Feed and then reads Seen, which includes the position lines, or Body, which leaves them
 * out; Errors holds the messages. The formatter is one shared object, so Checkcases restarts it
 * before each table row. Onpass2 lets a test change the macro store in the middle of a running
 * macro, as each line is passed on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/state.h"
#include "input/expand.h"
#include "input_testing.h"
#include "stores/macros.h"
#include "stores/strings.h"
#include "tests/unit/formatter_testing.h"

namespace norva::testing {
namespace {

using Lines = std::vector<std::string>;
using Expandtest = Inputtest;

// The expansion is bracketed by a .^= line and a .^# line; with Lineno at 11 before the call, both
// carry 12 and the file name.
TEST_F(Expandtest, SendsPositionLinesAroundTheExpansion) {
    Definemacro("xx", {"one", "two"});
    the_formatter.input.Curfile = Newstr(the_formatter, "doc.tr");
    the_formatter.input.Lineno = 11;
    Feed(".xx");
    EXPECT_EQ(Seen, (Lines{".^= 12 doc.tr", "one", "two", ".^# 12 doc.tr"}));
    // Macdepth is -1 when no macro is active, so this checks that the call was fully unwound.
    EXPECT_EQ(the_formatter.stores.Macdepth, -1);
}

// Each case defines the macro t with the body, calls it with the call line and lists the lines
// that pass 2 receives.
struct Condcase {
    // These are C++ literals: "\\$1" here is \$1 in the macro definition.
    Lines body;
    const char* call;
    Lines expected;
};

// A free function, so it reaches the fixture's helpers as static members. Restart drops the macro
// t of the row before. The checks are EXPECTs, so one failing row does not hide the rows after it.
void Checkcases(const std::vector<Condcase>& cases) {
    for (const Condcase& c : cases) {
        Inputtest::Restart();
        Inputtest::Definemacro("t", c.body);
        Inputtest::Feed(c.call);
        EXPECT_EQ(Inputtest::Body(), c.expected) << c.body.front() << " called as " << c.call;
        EXPECT_EQ(the_formatter.stores.Macdepth, -1);
    }
}

// With the arguments a and b the count is 2, and each comparison is tried on it, some of them
// negated. For example !\n(.$>=3 is true because 2>=3 is false.
TEST_F(Expandtest, ArgumentCountTests) {
    Checkcases({
        {{".if \\n(.$=2 yes"}, ".t a b", {"yes"}},
        {{".if \\n(.$>=2 yes"}, ".t a b", {"yes"}},
        {{".if \\n(.$<=2 yes"}, ".t a b", {"yes"}},
        {{".if \\n(.$>1 yes"}, ".t a b", {"yes"}},
        {{".if \\n(.$<3 yes"}, ".t a b", {"yes"}},
        {{".if \\n(.$>2 yes"}, ".t a b", {}},
        {{".if \\n(.$<2 yes"}, ".t a b", {}},
        {{".if !\\n(.$=2 yes"}, ".t a b", {}},
        {{".ie !\\n(.$>=3 yes"}, ".t a b", {"yes"}},
        {{".if \\n(.$=0 none"}, ".t", {"none"}},
        {{".if \\n(.$=1 one"}, ".t \"\"", {}}, // an empty argument is not counted
    });
}

// Outside a macro the count is below zero: <1 holds, =0 fails, and the negated >=0 holds, which
// leaves the first and the third text.
TEST_F(Expandtest, ArgumentCountOutsideAnyMacroIsMinusOne) {
    Feed(".if \\n(.$<1 text");
    Feed(".if \\n(.$=0 text");
    Feed(".if !\\n(.$>=0 other");
    EXPECT_EQ(Body(), (Lines{"text", "other"}));
}

// The comparison covers just the length of the second string: abc matches 'ab' and 'abc' but not
// 'abcd', and an empty second string matches whatever the argument is. An argument that was not
// given is empty, so \$3 fails against 'a'.
TEST_F(Expandtest, ArgumentStringTests) {
    Checkcases({
        {{".if '\\$1'ab' yes"}, ".t abc", {"yes"}},
        {{".if '\\$1'abc' yes"}, ".t abc", {"yes"}},
        {{".if '\\$1'abcd' yes"}, ".t abc", {}},
        {{".if '\\$1'' yes"}, ".t abc", {"yes"}},
        {{".if '\\$1'x' yes"}, ".t abc", {}},
        {{".if !'\\$1'ab' yes"}, ".t abc", {}},
        {{".if !'\\$1'x' yes"}, ".t abc", {"yes"}},
        {{".if '\\$0't' yes"}, ".t", {"yes"}},
        {{".if '\\$3'' yes"}, ".t a", {"yes"}},
        {{".if '\\$3'a' yes"}, ".t a", {}},
        {{".if '\\$2'b c' yes"}, ".t a \"b c\"", {"yes"}},
    });
}

// The device test n is true and t is false, each reversed by !. The control character ' works like
// the dot.
TEST_F(Expandtest, DeviceTests) {
    Feed(".if n text");
    Feed(".if t text t");
    Feed(".if !t not t");
    Feed(".if !n not n");
    Feed("'ie n ie text");
    EXPECT_EQ(Body(), (Lines{"text", "not t", "ie text"}));
}

// The text of a true conditional is evaluated again when it is itself an .if or .ie; a false outer
// test drops the inner one unevaluated, as with w.
TEST_F(Expandtest, NestedConditionals) {
    Feed(".if n .if t x");
    Feed(".if n .if n y");
    Feed(".if n .ie !t z");
    Feed(".if t .if n w");
    Feed(".if n .el v"); // .el is not evaluated as conditional text
    EXPECT_EQ(Body(), (Lines{"y", "z", ".el v"}));
}

// A true test with nothing after it yields one empty line, which differs from yielding no line.
TEST_F(Expandtest, TrueTestWithoutTextPassesAnEmptyLine) {
    Feed(".if n ");
    EXPECT_EQ(Body(), Lines{""});
}

// A form that is not recognised is passed on as a .tm request quoting the whole line, whether
// negated or not. The count 10 is among them: the comparison does not accept that two-digit
// number.
TEST_F(Expandtest, UnknownFormsBecomeMessages) {
    Feed(".if \\w'x'>0 text");
    Feed(".if !\\w'x'>0 text");
    Feed(".el");
    Feed(".iffy");
    Feed(".if \\n(.$=10 x");
    EXPECT_EQ(Body(), (Lines{".tm unknown .if/.ie form: .if \\w'x'>0 text",
                             ".tm unknown .if/.ie form: .if !\\w'x'>0 text",
                             ".tm unknown .if/.ie form: .el", ".tm unknown .if/.ie form: .iffy",
                             ".tm unknown .if/.ie form: .if \\n(.$=10 x"}));
    // The complaint travels as an ordinary output line, so nothing is written to the error stream
    // at this stage.
    EXPECT_EQ(Errors(), "");
}

// Inside a macro .el depends on the result of the line before it. A line that is no conditional
// counts as true, so the .el after "text" is dropped, while an .el on the first line is taken.
TEST_F(Expandtest, ElseTakesTheComplementOfThePreviousLine) {
    Checkcases({
        {{".ie t a", ".el b"}, ".t", {"b"}},
        {{".ie n a", ".el b"}, ".t", {"a"}},
        {{".el first"}, ".t", {"first"}},
        {{"text", ".el b"}, ".t", {"text"}},
        {{".if t a", ".el b"}, ".t", {"b"}},
        {{".ie \\n(.$=1 a", "'el b"}, ".t", {"b"}},
        {{".t2", ".el after"}, ".t", {".t2"}},
    });
    // After a call the caller's value is 1 again.
    Restart();
    Definemacro("in", {".if t dropped"});
    Definemacro("t", {".in", ".el b"});
    Feed(".t");
    // If the false .if inside in were still remembered after the return, .el b would be taken and
    // b would appear here.
    EXPECT_EQ(Body(), Lines{});
}

TEST_F(Expandtest, ElseReadFromAFileIsAlwaysTaken) {
    Feed(".ie n a");
    Feed(".el b");
    EXPECT_EQ(Body(), (Lines{"a", "b"}));
}

// Blanks and tabs separate arguments, a closing quote ends one even without a blank after it, and
// an unclosed quote runs to the end of the line. At most nine are kept: of eleven, \$9 is 9 and
// the count is 9.
TEST_F(Expandtest, ArgumentsAndTheirReferences) {
    Checkcases({
        {{"[\\$1][\\$2][\\$3][\\$0]"}, ".t a \"b c\" \"\"", {"[a][b c][][t]"}},
        {{".if \\n(.$=2 two"}, ".t a \"b c\" \"\"", {"two"}},
        {{"\\$9 \\$1 \\$5"}, ".t 1 2 3 4 5 6 7 8 9 10 11", {"9 1 5"}},
        {{".if \\n(.$=9 nine"}, ".t 1 2 3 4 5 6 7 8 9 10 11", {"nine"}},
        {{"[\\$5]"}, ".t a b", {"[]"}},
        {{"[\\$1][\\$2]"}, ".t\targ1\t \targ2  ", {"[arg1][arg2]"}},
        {{"[\\$1]"}, ".t \"open to the end", {"[open to the end]"}},
        {{"[\\$1][\\$2]"}, ".t \"ab\"cd", {"[ab][cd]"}},
        {{"[\\$1]"}, ".t\"x\"", {".t\"x\""}}, // names the macro t"
        {{"\\\\$1 \\$2"}, ".t A B", {"A B"}}, // the stored body holds one backslash
        {{"\\\\\\\\$1"}, ".t A", {"\\A"}},    // stored as two backslashes, then $1
        {{"\\$x \\$"}, ".t A", {"\\$x \\$"}}, // not references
        {{".if '\\$1'A' got \\$1"}, ".t A", {"got A"}},
        {{".if '\\$1'B' got \\$1"}, ".t A", {}},
    });
}

TEST_F(Expandtest, ReferencesOutsideAMacroAreEmpty) {
    Feed(".if n a\\$1b\\$0c");
    EXPECT_EQ(Body(), Lines{"abc"});
}

// The call .b \$2 x becomes .b Q x, so b sees two arguments. Back in a, \$1 must be P again and
// the count 3.
TEST_F(Expandtest, NestedCallsPassAndRestoreArguments) {
    Definemacro("b", {"\\$1-\\$2-\\$0", ".if \\n(.$=2 b-two"});
    Definemacro("a", {".b \\$2 x", "\\$1 \\$0", ".if \\n(.$=3 a-three"});
    Feed(".a P Q R");
    EXPECT_EQ(Body(), (Lines{"Q-x-b", "b-two", "P a", "a-three"}));
    EXPECT_EQ(the_formatter.stores.Macdepth, -1);
    // Arguments are emptied on return, so a later call cannot see those of an earlier one.
    for (const std::string& arg : the_formatter.stores.Macargs) EXPECT_TRUE(arg.empty());
}

// A one-character name ends at a tab or a blank, and the text of a true conditional can itself be
// a macro call.
TEST_F(Expandtest, CallsOfOneCharacterNames) {
    Definemacro("x", {"[\\$0][\\$1]"});
    Feed(".x\targ");
    Feed(".x arg2");
    Feed(".if n 'x arg3");
    EXPECT_EQ(Body(), (Lines{"[x][arg]", "[x][arg2]", "[x][arg3]"}));
}

TEST_F(Expandtest, EmptyBodiesAndEmptyLines) {
    Definemacro("e", {});
    Definemacro("t", {"a", "", "b"});
    Feed(".e");
    EXPECT_EQ(Body(), Lines{});
    Feed(".t");
    EXPECT_EQ(Body(), (Lines{"a", "", "b"}));
}

// Each level calls r before reaching its own x. The call beyond the limit is refused with a
// message, and then every active level resumes and sends its x, which gives Maxmacdepth of them.
TEST_F(Expandtest, SelfCallingMacroStopsAtTheNestingLimit) {
    the_formatter.input.Curfile = Newstr(the_formatter, "doc.tr");
    the_formatter.input.Lineno = 2;
    Definemacro("r", {".r", "x"});
    Feed(".r");
    EXPECT_EQ(Body(), Lines(Maxmacdepth, "x"));
    EXPECT_EQ(Errors(), "norva: (doc.tr, 7): macro nesting > 25 - .r\n");
    EXPECT_EQ(the_formatter.run.Status, 1);
    EXPECT_EQ(the_formatter.stores.Macdepth, -1);
}

// Both lines depend on the argument count. If the refused call altered the count seen by the
// innermost running r, that level's x would be lost.
TEST_F(Expandtest, RefusedCallDoesNotDisturbTheCaller) {
    Definemacro("r", {".if \\n(.$=0 .r", ".if \\n(.$=0 x"});
    Feed(".r");
    EXPECT_EQ(Body(), Lines(Maxmacdepth, "x"));
}

// Stands in for the rm request: removes the macro named in ".rm xx".
void Removemacro(const char* line) {
    if (std::string(line).rfind(".rm ", 0) != 0) return;
    // The last argument 0 looks the name up without adding it; a negative row means there is no
    // such macro.
    int16_t row = Lookmacro(the_formatter, line + 4, 0);
    if (row >= 0) Delmacro(the_formatter, row);
}

// The hook deletes xx while its second line is being passed on, so expansion must notice that the
// text is gone before it fetches b.
TEST_F(Expandtest, MacroRemovedWhileRunningSkipsTheRestOfItsBody) {
    Onpass2 = Removemacro;
    Definemacro("xx", {"a", ".rm xx", "b", "c"});
    Feed(".xx");
    EXPECT_EQ(Body(), (Lines{"a", ".rm xx"}));
    EXPECT_LT(Lookmacro(the_formatter, "xx", 0), 0);
    EXPECT_EQ(the_formatter.stores.Macdepth, -1);
}

// Removal affects the macro that was removed: in still finishes with "inner", but its caller aa
// has no text to return to.
TEST_F(Expandtest, CallerRemovedByItsCalleeIsNotResumed) {
    Onpass2 = Removemacro;
    Definemacro("in", {".rm aa", "inner"});
    Definemacro("aa", {".in", "after"});
    Feed(".aa");
    EXPECT_EQ(Body(), (Lines{".rm aa", "inner"}));
}

// Stands in for the rn request on the macro xx: its text moves to the new name yy.
void Renamemacro(const char* line) {
    if (std::string(line) != ".rn xx yy") return;
    // Taken by value, because adding yy below changes Mactab.
    Macrow text = the_formatter.stores.Mactab[Lookmacro(the_formatter, "xx", 0)];
    int16_t to = Lookmacro(the_formatter, "yy", 1);
    the_formatter.stores.Mactab[to].first = text.first;
    the_formatter.stores.Mactab[to].count = text.count;
    // Looked up afresh rather than reusing the row found before yy was added.
    int16_t from = Lookmacro(the_formatter, "xx", 0);
    // The old row gives up its text before Delmacro, so that the deletion does not touch the lines
    // that yy now refers to.
    the_formatter.stores.Mactab[from].first = -1;
    the_formatter.stores.Mactab[from].count = 0;
    Delmacro(the_formatter, from);
}

// A running macro is tied to its text and not to its name, so b still follows the rename.
TEST_F(Expandtest, MacroRenamedWhileRunningGoesOn) {
    Onpass2 = Renamemacro;
    Definemacro("xx", {"a", ".rn xx yy", "b"});
    Feed(".xx");
    EXPECT_EQ(Body(), (Lines{"a", ".rn xx yy", "b"}));
}

// Three copies of a 200-character argument make 600 characters, more than the work buffer takes.
// Workbufsize - 1 of them remain, one place being left for the terminating null, and <end> is
// lost.
TEST_F(Expandtest, TooLongSubstitutionIsCutWithAWarning) {
    the_formatter.input.Curfile = Newstr(the_formatter, "doc.tr");
    Definemacro("t", {"\\$1\\$1\\$1<end>"});
    std::string arg(200, 'a');
    Feed((".t " + arg).c_str());
    Lines body = Body();
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(body[0], std::string(Workbufsize - 1, 'a'));
    EXPECT_EQ(Errors(), "norva: (doc.tr, 4): expanded line too long - .t " + arg + "\n");
}

// The 26 characters of message text plus the 604-character line exceed the buffer; the front
// survives and the tail of x's is cut.
TEST_F(Expandtest, LongUnknownFormIsCut) {
    std::string line = ".if " + std::string(600, 'x');
    Expand(the_formatter, line.c_str());
    Lines body = Body();
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(body[0].size(), static_cast<std::size_t>(Workbufsize - 1));
    EXPECT_EQ(body[0].rfind(".tm unknown .if/.ie form: .if xxx", 0), 0u);
}

} // namespace
} // namespace norva::testing
