// Text blocks: their width share, w(), and what follows them.
#include "table_testing.h"

namespace norva {
namespace {

// clang-format off
const Tablecase Cases[] = {
    {"block share", R"(l l.
short⇥T{
This is a text block with quite a lot of words in it so that it must be filled over several lines of output in the terminal.
T}
x⇥y
)",
     R"(
short   This is a text block with
        quite a lot of words in it
        so that it must be filled
        over several lines of
        output in the terminal.
x       y
)", ""},
    {"two blocks", R"(l l l.
short⇥T{
This is a text block with quite a lot of words in it so that it must be filled over several lines of output.
T}⇥T{
Another block of text that needs filling too, over lines.
T}
)",
     R"(
short   This is a text        Another block of
        block with quite a    text that needs
        lot of words in it    filling too, over
        so that it must be    lines.
        filled over several
        lines of output.
)", ""},
    {"small block", R"(l l.
short⇥T{
small block
T}
x⇥y
)",
     R"(
short   small block
x       y
)", ""},
    {"block width", R"(l lw(20).
short⇥T{
This is a text block with quite a lot of words in it so that it must be filled.
T}
x⇥y
)",
     R"(
short   This is a text block
        with quite a lot of
        words in it so that
        it must be filled.
x       y
)", ""},
    {"block fills wide column", R"(l l.
short⇥T{
This is a text block with quite a lot of words in it so that it must be filled over several lines of output in the terminal.
T}
x⇥this is a long literal cell of forty-two chars
)",
     R"(
short   This is a text block with quite a lot of words
        in it so that it must be filled over several
        lines of output in the terminal.
x       this is a long literal cell of forty-two chars
)", ""},
    {"block long word", R"(l l.
short⇥T{
Thisisatextblockwithquitealotofwordsinitsothatitmustbefilledoverseveral lines of output in the terminal.
T}
)",
     R"(
short   Thisisatextblockwithquitealotofwordsinitsothatitmustbefilledoverseveral
        lines of output in the terminal.
)", ""},
    {"cells after block", R"(l l l.
T{
first block
T}⇥middle⇥T{
last
T}
x⇥y⇥z
)",
     R"(
first block   middle   last
x             y        z
)", ""},
    {"block in box", R"(box;
l | l.
a⇥T{
some words to fill in a box
T}
)",
     R"(
+--+-------------------------+
|a | some words to fill in a |
|  | box                     |
+--+-------------------------+
)",
     R"(
┌──┬─────────────────────────┐
│a │ some words to fill in a │
│  │ box                     │
└──┴─────────────────────────┘
)"},
};
// clang-format on

TEST(Tableblockstest, Cases) { Checktables(Cases); }

} // namespace
} // namespace norva
