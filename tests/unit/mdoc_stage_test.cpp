// The mdoc stage through a host that records what the stage writes: callable macros on one
// line, delimiters, spacing macros, joined input lines, sentence ends and the layout requests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mdoc/host.h"
#include "mdoc/mdoc.h"
#include "tests/unit/formatter_testing.h"

namespace norva {
namespace {

// Output lines, warnings and the totag marker are kept in the order the stage makes the calls, so
// a test can compare a whole sequence. The two fixed answers, a line length of 78 and the caller's
// line number, keep the expected lists independent of a real formatter's state.
class Recorder final : public Mdochost {
  public:
    void Roff(std::string_view line) override { lines.emplace_back(line); }
    // The marker goes into the same vector as the roff lines, which lets a test check where
    // between two lines the call came.
    void Totag() override { lines.emplace_back("<totag>"); }
    // Measures with the same function that the Widths test checks, so the list cases rest on real
    // column counts, not on made-up ones.
    int Width(std::string_view text) override { return Roffwidth(the_formatter, text); }
    void Titles(std::string_view lh, std::string_view ch, std::string_view rh, std::string_view lf,
                std::string_view cf, std::string_view rf) override {
        // A later call replaces all six. Index 0 is the left header and index 1 the centre header,
        // which is how the tests below read them.
        titles = {std::string(lh), std::string(ch), std::string(rh),
                  std::string(lf), std::string(cf), std::string(rf)};
    }
    void Warn(std::string_view message) override { warnings.emplace_back(message); }
    int Linelength() const override { return 78; }
    int Inputline() const override { return line; }

    std::vector<std::string> lines;
    std::vector<std::string> warnings;
    std::vector<std::string> titles;
    int line = 0; // counted by the caller
};

const std::vector<std::string> Prologue = {".Dd May 1, 2020", ".Dt FOO 1", ".Os Test",
                                           ".Sh NAME",        ".Nm foo",   ".Nd test",
                                           ".Sh DESCRIPTION", "x"};

// The roff lines the stage writes for the input after the prologue and the text line "x".
std::vector<std::string> Roffof(const std::vector<std::string>& input, Recorder& host) {
    Mdoc stage;
    for (const std::string& line : Prologue) {
        // Counted before the call, so the host already gives the number of the line being handled
        // when the stage asks for it.
        ++host.line;
        stage.Line(line, host);
    }
    for (const std::string& line : input) {
        ++host.line;
        stage.Line(line, host);
    }
    // End must come before the lines are trimmed, since it writes what is still pending. The trim
    // works back from the last line and stops at the first one that is not a reset, so the same
    // requests in the middle stay, as the ".in 0n" before the heading B in TextLines does.
    stage.End(host);
    // The reset for a next document.
    while (!host.lines.empty() && (host.lines.back() == ".ad b" || host.lines.back() == ".in 0n" ||
                                   host.lines.back().rfind(".ta 5n ", 0) == 0))
        host.lines.pop_back();
    std::vector<std::string> out;
    bool after = false;
    // The flag is tested before it is set, so the marker line "\fRx" is itself left out and
    // copying starts with the line after it. If the marker never came, the result would be empty.
    for (const std::string& line : host.lines) {
        if (after) out.push_back(line);
        if (line == "\\fRx") after = true;
    }
    return out;
}

// For tests that look at the roff lines alone; the recorder, with its warnings and titles, is
// dropped on return.
std::vector<std::string> Roffof(const std::vector<std::string>& input) {
    Recorder host;
    return Roffof(input, host);
}

// The request for tab stops every so many columns.
std::string Stops(int columns) {
    // Stops(8) gives ".ta 8n 16n" and so on up to 240n, thirty stops. Stops(5) starts with ".ta 5n
    // ", the prefix that Roffof trims from the end of the output.
    std::string request = ".ta";
    for (int i = 1; i <= 30; ++i) {
        request += ' ';
        request += std::to_string(i * columns);
        request += 'n';
    }
    return request;
}

struct Case {
    std::vector<std::string> input;
    std::vector<std::string> roff;
};

void Check(const std::vector<Case>& cases) {
    // A case gets its own stage and recorder, so nothing carries over to the next one. EXPECT lets
    // the remaining cases run after a failure, and the first input line names the failing case, so
    // an input must not be empty.
    for (const Case& c : cases) EXPECT_EQ(Roffof(c.input), c.roff) << c.input.front();
}

// Closing punctuation moves outside the enclosure and back to roman: ".Op Fl a Ar file ," ends in
// "\fR],". A font escape is written where the font changes and not at the end of the output, so
// ".Fl" gives "\fB\-" with no "\fR" after it. A leading \& or quotes make a macro name plain text,
// as in ".Fl "Ar"". In these literals a doubled backslash stands for one.
TEST(Mdocstage, CallableMacrosAndDelimiters) {
    Check({
        {{".Op Fl a Ar file ,"}, {"[\\fB\\-a \\fIfile\\fR],", ".br"}},
        {{".Fl a , b | c"}, {"\\fB\\-a\\fR, \\fB\\-b \\fR| \\fB\\-c", ".br"}},
        {{".Dq ( Fl a ) ."}, {"(\\(lq\\fB\\-a\\fR\\(rq).", ".br"}},
        {{".Op Fl a Op Fl b ,"}, {"[\\fB\\-a \\fR[\\fB\\-b\\fR]],", ".br"}},
        {{".Pq Xr ls 1 ;"}, {"(ls(1));", ".br"}},
        {{".Ar ( x ) , y ."}, {"(\\fIx\\fR), \\fIy\\fR.", ".br"}},
        {{".Fl"}, {"\\fB\\-", ".br"}},
        {{".Fl Ar arg"}, {"\\fB\\-\\fIarg", ".br"}},
        {{".Op Fl a | Fl"}, {"[\\fB\\-a \\fR| \\fB\\-\\fR]", ".br"}},
        {{".Ar"}, {"\\fIfile ...\\&", ".br"}},
        {{".Pa"}, {"\\fI~", ".br"}},
        {{".Nm"}, {"\\fBfoo", ".br"}},
        {{".Op \\&Fl a"}, {"[\\&Fl a]", ".br"}},
        {{".Fl \"Ar\""}, {"\\fB\\-Ar", ".br"}},
        {{".Sq"}, {"\\(oq\\(cq", ".br"}},
        {{".Xr ls 1 Ns s use"}, {"ls(1)s use", ".br"}},
        {{".Cm ?", ".Cm x ?"}, {"?", "\\fBx\\fR?", ".br"}},
        {{".Oc", "y"}, {"y", ".br"}},
        {{".Lk https://x.org \"The X\""}, {"\\fIThe X\\fR: \\fBhttps://x.org", ".br"}},
        {{".Bx 4.4 Lite2 ,"}, {"4.4BSD\\-Lite2,", ".br"}},
        {{".St -ansiC"}, {"ANSI X3.159\\-1989 (\\(lqANSI\\~C89\\(rq)", ".br"}},
        {{".Ex -std"},
         {".br", "The \\fBfoo \\fRutility exits 0 on success, and\\~>0 if an error occurs.",
          ".br"}},
    });
}

// Joining also works across input lines: between .Sm off and .Sm on three lines become the one
// line "\fB\-a\fIb\fRc", and "d" starts a new one. Inside .Bk the blank between a flag and its
// argument becomes \~, which roff does not break at.
TEST(Mdocstage, SpacingMacros) {
    Check({
        {{".Ar name Ns = Ns Ar value"}, {"\\fIname\\fR=\\fIvalue", ".br"}},
        {{".Pf $ Ar var"}, {"$\\fIvar", ".br"}},
        {{".Ns ing", ".Ap s"}, {"ing's", ".br"}},
        {{".Fn execve Ap d"}, {"\\fBexecve\\fR()'d", ".br"}},
        {{".Oo", ".Fl x", ".Oc"}, {"[\\fB\\-x\\fR]", ".br"}},
        {{".Do", "quoted", ".Dc ."}, {"\\(lqquoted\\(rq.", ".br"}},
        {{".Sm off", ".Fl a", ".Ar b", "c", ".Sm on", "d"}, {"\\fB\\-a\\fIb\\fRc", "d", ".br"}},
        {{".Bk -words", ".Op Fl b Ar bind", ".Ek"}, {"[\\fB\\-b\\~\\fIbind\\fR]", ".br"}},
    });
}

// In roff a \& after final punctuation keeps it from counting as a sentence end. A period given as
// a separate delimiter stays bare, while one that is part of a macro argument, "end.", gets the
// \&. In text lines "End." stays bare and "Note:" does not.
TEST(Mdocstage, SentenceEnds) {
    Check({
        {{".Xr ls 1 ."}, {"ls(1).", ".br"}},
        {{".Em end."}, {"\\fIend.\\&", ".br"}},
        {{"Note:", "more"}, {"Note:\\&", "more", ".br"}},
        {{"End.", "more"}, {"End.", "more", ".br"}},
        {{".Rs", ".%A An Author", ".%T Title", ".Re", "more"},
         {"An Author, \\fITitle\\fR.", "more", ".br"}},
    });
}

// A hyphen after a blank or between digits becomes \-, while the one in "well-known" stays. An
// empty line straight after .Pp adds no second ".sp", but inside a literal display it is kept as
// an empty line.
TEST(Mdocstage, TextLines) {
    Check({
        {{"a well-known -x flag, 1-2"}, {"a well-known \\-x flag, 1\\-2", ".br"}},
        {{"  indented"}, {"  indented", ".br"}},
        {{".Pp", "", "y"}, {".sp", "y", ".br"}},
        // A literal display sets tab stops every 8 columns, the stops of the text after it.
        {{".Bd -literal", "a\tb", "", ".Ed"}, {".sp", ".nf", Stops(8), "a\tb", "", ".fi"}},
        {{".Bd -literal", ".Ed", ".Sh B", "a"},
         {".sp", ".nf", Stops(8), ".fi", Stops(5), ".in 0n", "\\fBB", ".br", ".in 5n", "\\fRa",
          ".br"}},
        {{".Bd -ragged -compact", "a", ".Ed"}, {".br", "a", ".br"}},
        {{"text \\\" comment", "\\\" whole comment"}, {"text", ".br"}},
    });
}

// The numbers are columns, with text at 5. A width of 4n puts the body at 5 + 4 + 2 = 11, so a
// head has 6 columns: "abc" fits and gets the totag call, "abcdef" does not and the body runs on.
// In a tag list with its body at 13 the 8 columns of "-abcdefg" leave no room, so a break follows.
// In the column list the second column starts at 11, so "a" is padded to 6 columns, while "aaaaaa"
// forces a break and ".ti 11n".
TEST(Mdocstage, Lists) {
    Check({
        {{".Bl -tag -width Ds", ".It Fl a", "body", ".It Fl abcdefg", "long", ".El"},
         {".sp", ".in 13n", ".ti 5n", "\\fB\\-a", "<totag>", "\\fRbody", ".sp", ".ti 5n",
          "\\fB\\-abcdefg", ".br", "\\fRlong", ".br", ".in 5n"}},
        {{".Bl -hang -width 4n", ".It abc", "b", ".It abcdef", "b", ".El"},
         {".sp", ".in 11n", ".ti 5n", "abc", "<totag>", "b", ".sp", ".ti 5n", "abcdef", "b", ".br",
          ".in 5n"}},
        {{".Bl -bullet -compact", ".It", "one", ".El"},
         {".br", ".in 9n", ".ti 5n", "\\(bu", "<totag>", "one", ".br", ".in 5n"}},
        {{".Bl -enum -offset indent", ".It", "one", ".El"},
         {".sp", ".in 16n", ".ti 11n", "1.", "<totag>", "one", ".br", ".in 5n"}},
        {{".Bl -ohang", ".It Head", "body", ".El"}, {".sp", "Head", ".br", "body", ".br"}},
        {{".Bl -inset", ".It Head", "body", ".El"}, {".sp", "Head", "body", ".br"}},
        {{".Bl -diag", ".It Fl a", "body", ".El"}, {".sp", "\\fBFl a\\fR\\~", "body", ".br"}},
        {{".Bl -column xx yyy", ".It a Ta b", ".It aaaaaa Ta c", ".El"},
         {".sp", ".in 11n", ".ti 5n", "a     b", ".br", ".ti 5n", "aaaaaa", ".br", ".ti 11n", "c",
          ".br", ".in 5n"}},
    });
}

TEST(Mdocstage, Synopsis) {
    // Driven by hand instead of through Roffof, because the heading, the titles and the closing
    // requests are part of what is checked here. The line counter stays 0, as no expectation
    // contains a line number.
    Recorder host;
    Mdoc stage;
    for (const char* line :
         {".Dd May 1, 2020", ".Dt FOO 3", ".Os", ".Sh SYNOPSIS", ".In stdio.h", ".Ft int",
          ".Fn foo \"const char *p\" \"int n\"", ".Nm bar", ".Op Fl x"})
        stage.Line(line, host);
    // The last two expected lines, ".in 0n" and ".ad b", are the reset that Roffof would have
    // trimmed. The pair ".in 9n" and ".ti 5n" starts a prototype at 5 and its continuation lines
    // at 9; \~ keeps the words of one argument together.
    stage.End(host);
    // clang-format off
    std::vector<std::string> want = {
        ".na", ".in 0n", ".fi", "\\fBSYNOPSIS", ".br", ".in 5n", "#include <stdio.h>", ".br",
        ".sp", "\\fIint", ".br", ".in 9n", ".ti 5n",
        "\\fBfoo\\fR(\\fIconst\\~char\\~*p\\fR, \\fIint\\~n\\fR);", ".br", ".in 5n",
        ".sp", ".in 9n", ".ti 5n", "\\fBbar", "\\fR[\\fB\\-x\\fR]", ".br", ".in 5n",
        ".in 0n", ".ad b"};
    // clang-format on
    EXPECT_EQ(host.lines, want);
    EXPECT_EQ(host.titles[0], "FOO(3)");
    EXPECT_EQ(host.titles[1], "Library Functions Manual");
}

TEST(Mdocstage, Warnings) {
    struct Warncase {
        std::vector<std::string> input;
        std::vector<std::string> warnings;
    };
    const Warncase cases[] = {
        {{".It a"}, {"It outside a list"}},
        {{".El"}, {"El without Bl"}},
        {{".Bl -tag", ".It a", ".Bd -literal", "x", ".El"},
         {"El inside Bd: Bl of line 9 ends with it",
          "Bd of line 11 is not closed at the end of the document",
          "Bl of line 9 is not closed at the end of the document"}},
        {{".Bl -tag", ".It a", ".Bd -literal", "x", ".El", ".Ed"},
         {"El inside Bd: Bl of line 9 ends with it"}},
        {{".Bl -bullet", ".It a", ".El", ".Pp b", ".Ed c"},
         {"It in a list without item heads: its arguments are left out",
          "Pp takes no arguments: they are left out", "Ed takes no arguments: they are left out",
          "Ed without Bd"}},
        {{".Bl -tag -width 4n -foo -compact", ".El"},
         {"Bl: -foo is no option: it and the arguments after it are left out"}},
        {{".Bl -tag"}, {"Bl of line 9 is not closed at the end of the document"}},
        {{".Bl"},
         {"Bl without a list type: -item taken",
          "Bl of line 9 is not closed at the end of the document"}},
        {{".Bd", ".Ed"}, {"Bd without arguments: the display is left out"}},
        {{".Bd -compact", ".Ed"}, {"Bd without a display type: -ragged taken"}},
        {{".Xc"}, {"Xc without Xo"}},
        {{".Oc", ".Dc"}, {"Oc without Oo", "Dc without Do"}},
        {{".St -nonesuch"}, {"unknown standard: St is left out"}},
        {{".Fo f g", ".Fc"}, {"Fo takes one name: the arguments after it are left out"}},
        {{".Oo", ".Sh NEXT"}, {"Oo of line 9 is not closed before Sh"}},
    };
    for (const Warncase& c : cases) {
        Recorder host;
        Roffof(c.input, host);
        EXPECT_EQ(host.warnings, c.warnings) << c.input.front();
    }
    // No End is called here: both the warning and the substitute title must already come from the
    // first line that is not part of a prologue.
    Recorder host;
    Mdoc stage;
    stage.Line(".Sh NAME", host);
    EXPECT_EQ(host.warnings,
              std::vector<std::string>{"missing prologue: a document begins with Dd, Dt and Os"});
    EXPECT_EQ(host.titles[0], "UNTITLED");
}

// Blanks may stand between the control character and the name, and either control character will
// do. A plain roff request such as .sp is not taken, nor is a comment line that happens to contain
// a macro name.
TEST(Mdocstage, MacroLinesAreRecognised) {
    EXPECT_TRUE(Mdoc::Ismacroline(".Sh NAME"));
    EXPECT_TRUE(Mdoc::Ismacroline(".  It Fl a"));
    EXPECT_TRUE(Mdoc::Ismacroline("'Brq x"));
    EXPECT_FALSE(Mdoc::Ismacroline(".sp 2"));
    EXPECT_FALSE(Mdoc::Ismacroline("Sh NAME"));
    EXPECT_FALSE(Mdoc::Ismacroline(".\\\" Sh"));
    EXPECT_FALSE(Mdoc::Ismacroline(""));
}

// Width counts printed columns, not bytes: the UTF-8 text of five bytes gives 3. Font changes, \&
// and the \h motion add nothing, so "\h'4n'x" counts as 1, and a special character such as \(em
// counts as 1.
TEST(Mdocstage, Widths) {
    struct Widthcase {
        const char* text;
        int width;
    };
    const Widthcase cases[] = {
        {"abc", 3}, {"\\fBab\\fR", 2},        {"\\(em", 1},    {"a\\&b", 2},
        {"\\e", 1}, {"\xc3\xa9t\xc3\xa9", 3}, {"\\h'4n'x", 1}, {"", 0},
    };
    for (const Widthcase& c : cases) EXPECT_EQ(Roffwidth(the_formatter, c.text), c.width) << c.text;
}

} // namespace
} // namespace norva
