// The request table and the break, fill, adjust and spacing requests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "requests/dispatch.h"
#include "stores/strings.h"
#include "tests/unit/formatter_testing.h"
#include "tests/unit/text_testing.h"

namespace norva::testing {
namespace {

using ::testing::HasSubstr;

class DispatchTest : public Texttest {};

// One input line and what it must leave behind. calls is the whole list recorded, in order, so an
// empty one means that nothing may be recorded.
struct Requestcase {
    const char* line;
    std::vector<Call> calls;
    int16_t fill, cecount, suppress; // after the request; it starts from 0, 0, 0
};

TEST_F(DispatchTest, LayoutRequests) {
    // The control character usually decides the break: .br flushes with Break::yes, 'br with
    // Break::no. 'di is the exception and flushes with Break::yes all the same, while .ad, .na,
    // .ns and .rs carry Break::no even after a dot. .ce records no call and only sets Cecount: no
    // argument gives 1, +2x gives 2, a lone x gives 0 and -1 stays negative.
    const std::vector<Requestcase> cases = {
        {".ad l", {Cmd(Command::both, Break::no)}, 0, 0, 0},
        {"'ad", {Cmd(Command::both, Break::no)}, 0, 0, 0},
        {".bp 5", {Cmd(Command::need, Break::yes, 999)}, 0, 0, 0},
        {"'bp", {Cmd(Command::need, Break::no, 999)}, 0, 0, 0},
        {".br", {Cmd(Command::flush, Break::yes)}, 0, 0, 0},
        {"'br", {Cmd(Command::flush, Break::no)}, 0, 0, 0},
        {".brx", {Cmd(Command::flush, Break::yes)}, 0, 0, 0},
        {".br x", {Cmd(Command::flush, Break::yes)}, 0, 0, 0},
        {".ce", {}, 0, 1, 0},
        {".ce 3", {}, 0, 3, 0},
        {".ce  +2x", {}, 0, 2, 0},
        {".ce 0", {}, 0, 0, 0},
        {".ce x", {}, 0, 0, 0},
        {".ce -1", {}, 0, -1, 0},
        {".di xx", {Cmd(Command::flush, Break::yes)}, 0, 0, 1},
        {"'di", {Cmd(Command::flush, Break::yes)}, 0, 0, 1},
        {".fi", {Cmd(Command::flush, Break::yes)}, 1, 0, 0},
        {"'fi", {Cmd(Command::flush, Break::no)}, 1, 0, 0},
        {".fl", {Cmd(Command::flush, Break::yes)}, 0, 0, 0},
        {"'fl", {Cmd(Command::flush, Break::no)}, 0, 0, 0},
        {".na", {Cmd(Command::left, Break::no)}, 0, 0, 0},
        {".nf", {Cmd(Command::flush, Break::yes)}, 0, 0, 0},
        {"'nf", {Cmd(Command::flush, Break::no)}, 0, 0, 0},
        {".ns", {Cmd(Command::nospace, Break::no)}, 0, 0, 0},
        {".rs", {Cmd(Command::yesspace, Break::no)}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Restart();
        // Set after Restart, so that a 1 at the end can only come from the request, as in the two
        // fi rows.
        the_formatter.env.Fill = 0;
        Run({c.line});
        EXPECT_EQ(Calls, c.calls) << c.line;
        EXPECT_EQ(the_formatter.env.Fill, c.fill) << c.line;
        EXPECT_EQ(the_formatter.env.Cecount, c.cecount) << c.line;
        EXPECT_EQ(the_formatter.page.Suppress, c.suppress) << c.line;
    }
    EXPECT_EQ(Errors(), "");
}

// One di raises Suppress to 1, as the table above shows; the second, here with an apostrophe,
// brings it back to 0.
TEST_F(DispatchTest, NofillAfterFillAndDiversionTwice) {
    Run({".nf", ".di", "'di"});
    EXPECT_EQ(the_formatter.env.Fill, 0);
    EXPECT_EQ(the_formatter.page.Suppress, 0);
}

TEST_F(DispatchTest, TerminalMessage) {
    the_formatter.input.Curfile = Newstr(the_formatter, "doc");
    the_formatter.input.Lineno = 6;
    // Each line is counted before it is handled, so the first message carries 7. One space after
    // the name is the separator: two spaces leave one in the text, and 'tmx, whose name ends after
    // two characters, gives x.
    Run({".tm  word", ".tm hello there", ".tm", "'tmx"});
    EXPECT_EQ(Calls,
              (std::vector<Call>{Message("doc", " word", 7), Message("doc", "hello there", 8),
                                 Message("doc", "", 9), Message("doc", "x", 10)}));
    the_formatter.input.Curfile.reset();
    Calls.clear();
    Run({".tm a"});
    EXPECT_EQ(Calls, (std::vector<Call>{Message(nullptr, "a", 11)}));
    EXPECT_EQ(the_formatter.run.Status, 0);
}

TEST_F(DispatchTest, IgnoredRequestsDoNothing) {
    Run({".\\\" a comment", ".^d x", ".^e", ".^x 1 2", ".i0", ".lg 1", ".li 3", ".ps 10", ".vs 12p",
         "'vs"});
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(Errors(), "");
    EXPECT_EQ(the_formatter.run.Status, 0);
}

TEST_F(DispatchTest, UnknownRequests) {
    // Near misses of known names: a first letter alone, capitals, and a lone backslash without the
    // quote that follows it in the table.
    const char* lines[] = {".", "'", ".b", ".b x", ".BR", ".TM x", "'zz", ".\\", ".a", ".~~"};
    std::string expected;
    int16_t n = 0;
    // The formatter is not restarted between lines, so the messages gather in order and n follows
    // the line number. Each message quotes its line whole, control character and arguments
    // included.
    for (const char* line : lines) {
        Run({line});
        expected +=
            "norva: (<none>, " + std::to_string(++n) + "): unknown request - " + line + "\n";
    }
    EXPECT_EQ(Errors(), expected);
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(the_formatter.run.Status, 1);
}

// Every name of the table is found: the first and the last row included.
TEST_F(DispatchTest, EveryNameIsKnown) {
    const char* names[] = {"\\\"", "^#", "^=", "^b", "^c", "^d", "^e", "^f", "^r", "^x", "ad", "bp",
                           "br",   "ce", "di", "ds", "fi", "fl", "ft", "i0", "it", "lg", "li", "na",
                           "nf",   "ns", "ps", "rm", "rn", "rr", "rs", "tl", "tm", "tr", "vs"};
    // Keeps the list from losing or gaining a name unnoticed: changing it means changing this
    // count.
    static_assert(std::size(names) == 35);
    for (const char* name : names) {
        std::string line = std::string("'") + name;
        std::snprintf(the_formatter.input.Inbuf.data(), the_formatter.input.Inbuf.size(), "%s",
                      line.c_str());
        Dispatch(the_formatter, line.c_str(), Break::no);
        // Other messages are allowed, since the requests run here without arguments; only an
        // unknown name fails.
        EXPECT_THAT(Errors(), ::testing::Not(HasSubstr("unknown request"))) << name;
    }
}

} // namespace
} // namespace norva::testing
