// Malformed tables, requests among the rows, and inputs that must neither crash nor hang.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "table_testing.h"

namespace norva {
namespace {

struct Errorcase {
    const char* name;
    const char* source;
    const char* out;
    const char* warnings;
};

// Nothing of the data is lost, and each fault is told with its line.
const Errorcase Errors[] = {
    {"no format line", "a⇥b\nccc⇥d\n", "\na     b\nccc   d\n",
     "2: table without a format line ending in a period: its lines are shown as plain "
     "columns\n"},
    {"no format line, options dropped", "box;\na⇥b\n", "\na   b\n",
     "3: table without a format line ending in a period: its lines are shown as plain "
     "columns\n"},
    {"too few columns", "l l.\na⇥b⇥c\nd⇥e\n", "\na   b   c\nd   e\n",
     "3: table row has more cells than its format: extra columns added\n"},
    {"a trailing tab is no cell", "l l.\na⇥b⇥\n", "\na   b\n", ""},
    {"unterminated block", "l l.\na⇥T{\nsome text\n", "\na   some text\n",
     "3: table text block T{ is not closed by T}\n"},
    {"unknown option", "foo, box;\nl.\na\n", "\n+--+\n|a |\n+--+\n",
     "2: table option unknown, skipped: foo\n"},
    {"option with a stray character", "7tab(@);\nl l.\na@b\n", "\na   b\n",
     "2: table option character unknown, skipped: 7\n"},
    {"unknown format character", "l k l.\na⇥b\n", "\na   b\n",
     "2: table format character unknown, skipped: k\n"},
    {"section without period", "l.\na\n.T&\nr\n", "\na\nr\n",
     "4: table format after .T& does not end in a period: ignored\n"},
    {"comments", "box; \\\" options\nl l. \\\" format\n.\\\" between\na⇥b\n",
     "\n+------+\n|a   b |\n+------+\n", ""},
    // An empty table still ends the paragraph before it, with its blank line.
    {"only options", "box;\n", "\n", ""},
    {"empty", "", "\n", ""},
};

TEST(Tableerrorstest, Faults) {
    for (const Errorcase& c : Errors) {
        SCOPED_TRACE(c.name);
        Stubhost host;
        Runtable(Tablelines(c.source), host, false);
        EXPECT_EQ(host.out, c.out);
        EXPECT_EQ(host.warnings, c.warnings);
    }
}

TEST(Tableerrorstest, MissingEndIsToldAtTheStart) {
    Stubhost host;
    Runtable(Tablelines("l l.\na⇥b\n"), host, true);
    EXPECT_EQ(host.out, "\na   b\n");
    EXPECT_EQ(host.warnings, "1: .TS without .TE: the table runs to the end of the input\n");
}

// Font and string requests reach the formatter in order; those that would move down the page
// and comments do not, and .TH (the end of a header) is no data.
TEST(Tablerequeststest, RequestsBetweenRows) {
    Stubhost host;
    Runtable(Tablelines("l l.\na⇥b\n.ft B\n.sp 2\n.br\nc⇥d\n.TH\n.\\\" note\n"
                        "'ne 3\n.ds x y\ne⇥f\\\" a comment\n"),
             host, false);
    EXPECT_EQ(host.out, "\na   b\nc   d\ne   f\n");
    EXPECT_EQ(host.requests, ".ft B\n.ds x y\n");
    EXPECT_EQ(host.warnings, "");
}

TEST(Tablerequeststest, CellFonts) {
    Stubhost host;
    Runtable(Tablelines("lb li lfCW lfB lf2 l.\na⇥b⇥c⇥d⇥e⇥f\n"), host, false);
    EXPECT_EQ(host.fonts, "BIRBI");
}

// A centred table wider than the line starts left of the indent.
TEST(Tableerrorstest, WideCentredTable) {
    Stubhost host;
    Runtable(Tablelines("center;\nl.\n" + std::string(80, 'x') + "\n"), host, false);
    EXPECT_EQ(host.out, "\n<-4>" + std::string(80, 'x') + "\n");
}

// A table wider than the line is written as it is.
TEST(Tableerrorstest, WideTable) {
    std::string cell(100, 'x');
    EXPECT_EQ(Tableout("l l.\n" + cell + "⇥y\n"), "\n" + cell + "   y\n");
}

std::string Repeat(std::string_view piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

std::string Join(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view part : parts) out.append(part);
    return out;
}

// Sizes far past any real table: each must end quickly with bounded output.
TEST(Tablerobustnesstest, Extremes) {
    // Joined with append: GCC 12 warns of a false overlap for "literal" + string.
    const std::string cases[] = {
        Join({"c", Repeat(" s", 5000), ".\nx\n", Repeat("y", 20000), "\n"}),
        Join({Repeat("l", 20000), ".\n", Repeat("a⇥", 20000), "\n"}),
        Join({"allbox;\n", Repeat("l|", 3000), ".\n", Repeat("b⇥", 3000), "\n_\n",
              Repeat("\\^⇥", 3000), "\n"}),
        "lw(99999999) lw( l w1e9 l99999999999 lf lf( lf[ lp+ lv-.\na\n",
        Join({"l n.\n", Repeat("1.2.3.4\\&5⇥\\f(\\s[\\h'\\*[⇥\n", 100)}),
        Join({"l.\nT{\n", Repeat("word ", 50000), "\nT}\n"}),
        Join({"l.\n", Repeat("T{\n", 1000)}),
        Join({Repeat(".T&\n", 1000), "l.\nx\n"}),
        Join({"l l\n_ _\n=.\n", Repeat("a⇥b\n_\n=\n\\_⇥\\=\n", 100)}),
        Join({"expand;\n", Repeat("lx", 500), ".\n", Repeat("a⇥", 500), "\n"}),
        "center, doublebox;\nl e.\n",
        Join({"box;\n", Repeat("lw(99999)999 |", 3000), ".\n", Repeat("a⇥", 3000), "\n_\n"}),
    };
    for (const std::string& source : cases) {
        for (bool utf8 : {false, true}) {
            Stubhost host(utf8);
            Runtable(Tablelines(source), host, false);
            EXPECT_LT(host.out.size(), 100u << 20);
        }
    }
}

// Random tables of the language's pieces: no crash, no hang (run under the sanitizers).
TEST(Tablerobustnesstest, RandomTables) {
    static const char* const pieces[] = {
        "l", "r", "c", "n", "a", "s", "^", "_", "=", "|", "||", "b", "i", "w(3)", "e", "z", "x",
        "2", "0", " ", ",", ".", "\n", "⇥", "T{\n", "\nT}", "\\_", "\\=", "\\^", "\\&", "1.5",
        "text", "box;\n", "allbox;\n", "center;\n", "tab(:);\n", ":", ".T&\n", ".ft B\n", "\\f",
        "(", ")", "\\"};
    const std::size_t npieces = sizeof pieces / sizeof pieces[0];
    unsigned seed = 12345;
    for (int round = 0; round < 3000; ++round) {
        std::string source;
        int length = 1 + round % 60;
        for (int k = 0; k < length; ++k) {
            seed = seed * 1103515245u + 12345u;
            source += pieces[(seed >> 16) % npieces];
        }
        Stubhost host(round % 2 == 1);
        host.linelength = round % 80;
        Runtable(Tablelines(source), host, round % 7 == 0);
    }
}

// Cost grows with the cells: a long table takes little time.
TEST(Tablerobustnesstest, LongTable) {
    std::string source = "allbox;\nl n c.\n" + Repeat("word⇥12.5⇥T{\nsome text\nT}\n_\n", 20000);
    Stubhost host;
    Runtable(Tablelines(source), host, false);
    EXPECT_EQ(host.blocks, 20000);
}

} // namespace
} // namespace norva
