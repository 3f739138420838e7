// The requests that define, rename and remove strings, macros and registers, select the font and
// set the input trap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "requests/requests.h"
#include "stores/macros.h"
#include "stores/registers.h"
#include "tests/unit/formatter_testing.h"
#include "tests/unit/request_testing.h"

namespace norva::testing {
namespace {

class Definetest : public Requesttest {
  public:
    static std::string Str(const char* name) {
        // The lookup must come before the test, since it sets Strix; a negative Strix means there
        // is no such string. This keeps a missing string apart from an empty one.
        const char* value = Lookstr(the_formatter, name, nullptr, 0);
        return the_formatter.stores.Strix < 0 ? "<none>" : value;
    }

    // Creates the macro, or finds it if it exists, and appends the lines to its row.
    static void Macro(const char* name, const std::vector<const char*>& body) {
        int16_t row = Lookmacro(the_formatter, name, 1);
        for (const char* l : body) Addmline(the_formatter, row, l);
    }

    // The body of a macro, or "<none>".
    static std::string Body(const char* name) {
        // Looking up with 0 does not create the macro, so asking for a body leaves the table
        // unchanged.
        int16_t row = Lookmacro(the_formatter, name, 0);
        if (row < 0) return "<none>";
        std::string text;
        for (int i = 0; i < the_formatter.stores.Mactab[row].count; ++i) {
            text += the_formatter.stores.Mlines[the_formatter.stores.Mactab[row].first + i].get();
            text += "|";
        }
        return text;
    }
};

// ---------------------------------------------------------------------------------------------
// ds

TEST_F(Definetest, DefinesStringsDecodingBackslashes) {
    // A request line, the name it should define and the value expected to be stored.
    struct Case {
        const char* line;
        const char* name;
        std::string value;
    };
    // Only "\b" and a doubled backslash are decoded; interpolations, font escapes and a final
    // backslash stay as written. Decoding is a single pass: four backslashes and a "b" become two
    // and a "b", and the result is not read again as a backspace.
    const std::vector<Case> cases = {
        {".ds x \\by", "x", "\by"},
        {".ds x a\\\\b", "x", "a\\b"},
        {".ds x \\*(da and \\fB", "x", "\\*(da and \\fB"},
        {".ds x ends\\", "x", "ends\\"},
        {".ds x \\\\\\\\b", "x", "\\\\b"},
        {".ds x", "x", ""},
        {".ds y \"quoted words\"", "y", "quoted words"},
        {".ds ab  two  blanks kept", "ab", "two  blanks kept"},
        {".dsz later", "z", ""}, // the value is the third field of the line
    };
    // Most cases redefine "x" without clearing it first. The empty error text afterwards shows
    // that replacing a string is silent.
    for (const auto& c : cases) {
        Req(Dods, c.line);
        EXPECT_EQ(Str(c.name), c.value) << c.line;
    }
    EXPECT_EQ(Errors(), "");
    EXPECT_EQ(Calls, std::vector<Call>{}); // no page parts without Hfmode
    Req(Dods, ".ds");
    Req(Dods, ".ds   ");
    EXPECT_EQ(Errors(),
              "norva: (<none>, 0): no name - .ds\nnorva: (<none>, 0): no name - .ds   \n");
    EXPECT_EQ(the_formatter.run.Status, 1);
}

// With Hfmode set, defining one of the header or footer strings also passes its value on as a page
// part. A value that starts with an interpolation is expanded first, and the text after the
// interpolation is dropped. CX is stored but causes no call.
TEST_F(Definetest, HeaderStringsSetPageParts) {
    the_formatter.page.Hfmode = 1;
    Req(Dods, ".ds da 12 May");
    Req(Dods, ".ds CH \\*(da");
    Req(Dods, ".ds LF plain text");
    Req(Dods, ".ds CX not a part");
    Req(Dods, ".ds RH \\*(nosuch");
    Req(Dods, ".ds LH \\*(da, tail dropped");
    // "d1" refers to a string that does not exist yet. That is fine because nothing is expanded
    // until RF is defined, when both are there: RF leads to d1, then to d2, then to "deep".
    Req(Dods, ".ds d1 \\*(d2");
    Req(Dods, ".ds d2 deep");
    Req(Dods, ".ds RF \\*(d1");
    EXPECT_EQ(Calls, std::vector<Call>({Part(PagePart::CH, "12 May"),
                                        Part(PagePart::LF, "plain text"), Part(PagePart::RH, ""),
                                        Part(PagePart::LH, "12 May"), Part(PagePart::RF, "deep")}));
    EXPECT_EQ(Str("CH"), "\\*(da"); // the string itself keeps the interpolation
}

// One string names itself and two name each other. Expansion must give up and deliver an empty
// part; without a bound these requests would never return.
TEST_F(Definetest, LoopingHeaderStringsEnd) {
    the_formatter.page.Hfmode = 1;
    Req(Dods, ".ds CF \\*(CF");
    Req(Dods, ".ds a \\*b");
    Req(Dods, ".ds b \\*a");
    Req(Dods, ".ds LF \\*a");
    EXPECT_EQ(Calls, std::vector<Call>({Part(PagePart::CF, ""), Part(PagePart::LF, "")}));
}

// ---------------------------------------------------------------------------------------------
// ft

TEST_F(Definetest, SelectsFontsAndReturns) {
    // Selecting a font saves the one it replaces in Lastfont. Going back copies Lastfont into Font
    // but does not exchange them, so after B and then I, any number of returns gives B.
    the_formatter.env.Font = 'R';
    the_formatter.env.Lastfont = 0;
    Req(Doft, ".ft B");
    EXPECT_EQ(the_formatter.env.Font, 'B');
    EXPECT_EQ(the_formatter.env.Lastfont, 'R');
    Req(Doft, ".ft Italic"); // only the letter counts
    EXPECT_EQ(the_formatter.env.Font, 'I');
    EXPECT_EQ(the_formatter.env.Lastfont, 'B');
    Req(Doft, ".ft");
    EXPECT_EQ(the_formatter.env.Font, 'B');
    Req(Doft, ".ft P");
    EXPECT_EQ(the_formatter.env.Font, 'B'); // Lastfont stays: a second return stays put
    EXPECT_EQ(the_formatter.env.Lastfont, 'B');
    Req(Doft, ".ftR"); // no blank: position 4 is the end, which means P
    EXPECT_EQ(the_formatter.env.Font, 'B');
    EXPECT_EQ(Errors(), "");
}

TEST_F(Definetest, RefusesUnknownAndDisabledFonts) {
    the_formatter.env.Font = 'R';
    the_formatter.device.Fontab[1].flag = 0; // I not enabled
    // A disabled font, a digit, an unknown letter and a lower-case letter are all refused with the
    // current font untouched. Font letters are therefore case-sensitive.
    for (const char* line : {".ft I", ".ft 3", ".ft X", ".ft r"}) {
        Req(Doft, line);
        EXPECT_TRUE(Said(" bad font code - " + std::string(line))) << line;
        EXPECT_EQ(the_formatter.env.Font, 'R');
    }
}

// ---------------------------------------------------------------------------------------------
// it

TEST_F(Definetest, InputTraps) {
    // Each request appends its name behind a comma, so the list starts with one too. A request
    // without a name clears the whole list.
    Req(Doit, ".it 1 tP");
    ASSERT_TRUE(the_formatter.text.Traplist);
    EXPECT_STREQ(the_formatter.text.Traplist.get(), ",tP");
    Req(Doit, ".it 1 fP");
    EXPECT_STREQ(the_formatter.text.Traplist.get(), ",tP,fP");
    // A refused count leaves the earlier traps in place.
    Req(Doit, ".it 2 xx");
    EXPECT_TRUE(Said(" first .it arg must be 1"));
    EXPECT_STREQ(the_formatter.text.Traplist.get(), ",tP,fP");
    Req(Doit, ".it 1");
    EXPECT_FALSE(the_formatter.text.Traplist);
    // "+1" counts as 1, and the rest of the line is taken as one name, blank included.
    Req(Doit, ".it +1 a b");
    EXPECT_STREQ(the_formatter.text.Traplist.get(), ",a b");
    Req(Doit, ".it");
    EXPECT_FALSE(the_formatter.text.Traplist);
    Req(Doit, ".it x tP");
    EXPECT_TRUE(Said(" first .it arg must be 1"));
}

TEST_F(Definetest, TrapListHasALimit) {
    const std::string name(100, 'm');
    Req(Doit, ".it 1 " + name);
    Req(Doit, ".it 1 " + name);
    EXPECT_EQ(std::string(the_formatter.text.Traplist.get()), "," + name + "," + name);
    EXPECT_EQ(Errors(), "");
    // Each name takes 101 bytes with its comma. Two make 202; a third would make 303, so it is
    // refused whole and not cut to fit.
    Req(Doit, ".it 1 " + name);
    EXPECT_TRUE(Said(" too many input traps: "));
    EXPECT_EQ(std::string(the_formatter.text.Traplist.get()), "," + name + "," + name);
    Req(Doit, ".it 1 " + std::string(51, 'x')); // 202 + 1 + 51 + NUL fills 255 bytes
    EXPECT_EQ(std::strlen(the_formatter.text.Traplist.get()), 254u);
    // The list is now full at 254 characters and a NUL. Even a one-letter name needs 2 more bytes.
    Req(Doit, ".it 1 y");
    EXPECT_TRUE(Said(" too many input traps: y"));
}

// ---------------------------------------------------------------------------------------------
// rm, rr

TEST_F(Definetest, RemovesMacroBeforeString) {
    // A macro and a string share the name. The first .rm takes the macro and leaves the string,
    // the second takes the string, and the third finds nothing to remove.
    Macro("xx", {"body"});
    Lookstr(the_formatter, "xx", "value", 1);
    Req(Dorm, ".rm xx");
    EXPECT_EQ(Body("xx"), "<none>");
    EXPECT_EQ(Str("xx"), "value");
    // Only the first name on the line is used; "other" brings no complaint although it does not
    // exist.
    Req(Dorm, ".rm xx other");
    EXPECT_EQ(Str("xx"), "<none>");
    EXPECT_EQ(Errors(), "");
    Req(Dorm, ".rm xx");
    EXPECT_TRUE(Said(" no macro/string - .rm xx"));
    Req(Dorm, ".rm");
    EXPECT_TRUE(Said(" no name - .rm"));
    Lookstr(the_formatter, "y", "v", 1);
    // The blank at the end is not part of the name.
    Req(Dorm, ".rm y ");
    EXPECT_EQ(Str("y"), "<none>");
}

TEST_F(Definetest, RemovesRegisters) {
    Looknum(the_formatter, "a", 1, 1);
    Looknum(the_formatter, "b", 2, 1);
    Req(Dorr, ".rr a");
    EXPECT_EQ(Looknum(the_formatter, "a", 0, 0), -1);
    // The result is a row number, not the register's value: "b" holds 2 but has moved up to row 0
    // now that "a" is gone.
    EXPECT_EQ(Looknum(the_formatter, "b", 0, 0), 0);
    Req(Dorr, ".rr a");
    EXPECT_TRUE(Said(" no register - .rr a"));
    Req(Dorr, ".rr");
    EXPECT_TRUE(Said(" no name"));
}

// ---------------------------------------------------------------------------------------------
// rn

TEST_F(Definetest, RenamesMacrosEitherWay) {
    // The targets sort on both sides of "mn", so the row has to move up, down or stay near its
    // place. Macro "b" is there to show that its neighbours keep their lines. For "mm x" only "mm"
    // is the new name.
    for (const char* target : {"aa", "zz", "m", "mm x"}) {
        Restart();
        Macro("mn", {"one", "two"});
        Macro("b", {"other"});
        Req(Dorn, std::string(".rn mn ") + target);
        EXPECT_EQ(Body(target), "one|two|") << target;
        EXPECT_EQ(Body("mn"), "<none>") << target;
        EXPECT_EQ(Body("b"), "other|") << target;
        EXPECT_EQ(the_formatter.stores.Macount, 2) << target;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(Definetest, RenameReplacesAnExistingMacro) {
    Macro("a", {"new"});
    Macro("b", {"old"});
    Req(Dorn, ".rn a b");
    EXPECT_EQ(Body("b"), "new|");
    EXPECT_EQ(Body("a"), "<none>");
    // The old "b" gives up its row, so one macro is left, not two.
    EXPECT_EQ(the_formatter.stores.Macount, 1);
    EXPECT_EQ(Errors(), ""); // no duplicate-macro warning
}

TEST_F(Definetest, RenamesStrings) {
    Lookstr(the_formatter, "s", "first", 1);
    Lookstr(the_formatter, "t", "second", 1);
    Req(Dorn, ".rn s t");
    EXPECT_EQ(Str("t"), "first");
    EXPECT_EQ(Str("s"), "<none>");
    Req(Dorn, ".rn t a");
    EXPECT_EQ(Str("a"), "first");
    // The first rename replaced "t" and the second only changed a name, so one string is left of
    // two.
    EXPECT_EQ(the_formatter.stores.Strcount, 1);
}

// A rename looks for a macro first and then for a string, and it replaces only a target of the
// same kind. String "n" survives the arrival of macro "n", and macro "t" survives string "t".
TEST_F(Definetest, MacrosAndStringsAreSeparate) {
    Macro("m", {"body"});
    Lookstr(the_formatter, "n", "string n", 1);
    Req(Dorn, ".rn m n");
    EXPECT_EQ(Body("n"), "body|");
    EXPECT_EQ(Str("n"), "string n");
    Lookstr(the_formatter, "s", "string s", 1);
    Macro("t", {"macro t"});
    Req(Dorn, ".rn s t");
    EXPECT_EQ(Str("t"), "string s");
    EXPECT_EQ(Body("t"), "macro t|");
}

TEST_F(Definetest, RenameToItselfAndOfNothing) {
    Macro("m", {"body"});
    Lookstr(the_formatter, "s", "value", 1);
    // Source and target are the same row here. Removing the target before the rename would lose
    // the body, also when the name is followed by a blank or a tab.
    Req(Dorn, ".rn m m");
    Req(Dorn, ".rn s s ");
    Req(Dorn, ".rn m m\t");
    EXPECT_EQ(Body("m"), "body|");
    EXPECT_EQ(Str("s"), "value");
    // When neither a macro nor a string has the old name, the request defines an empty macro under
    // the new one and reports no error.
    Req(Dorn, ".rn q new");
    EXPECT_EQ(Body("ne"), ""); // a new, empty macro named by the first two characters
    Req(Dorn, ".rn q ne");     // exists already: nothing
    EXPECT_EQ(the_formatter.stores.Macount, 2);
    EXPECT_EQ(Errors(), "");
    Req(Dorn, ".rn");
    EXPECT_TRUE(Said(" no name"));
    Req(Dorn, ".rn m");
    EXPECT_TRUE(Said(" no new name"));
    EXPECT_EQ(Body("m"), "body|");
}

} // namespace
} // namespace norva::testing
