// Horizontal and vertical rules and where they cross.
#include "table_testing.h"

namespace norva {
namespace {

// clang-format off
const Tablecase Cases[] = {
    {"rules", R"(l c r n.
a⇥b⇥c⇥1
_
=
\_⇥\=⇥q
)",
     R"(
a   b   c   1
--------------
==============
-   =   q
)",
     R"(
a   b   c   1
──────────────
━━━━━━━━━━━━━━
─   ━   q
)"},
    {"vertical lines", R"(| l l |.
ab⇥c
d⇥e
)",
     R"(
|ab   c |
|d    e |
)",
     R"(
│ab   c │
│d    e │
)"},
    {"lines crossing rules", R"(l | l | l.
ab⇥c⇥x
_
d⇥\_⇥y
\=⇥e⇥\_
)",
     R"(
ab | c | x
---+---+---
d  | - | y
== | e | -
)",
     R"(
ab │ c │ x
───┼───┼───
d  │ ─ │ y
━━ │ e │ ─
)"},
    {"double line", R"(l || l.
ab⇥c
_
d⇥e
=
f⇥g
)",
     R"(
ab ||c
---++--
d  ||e
===++==
f  ||g
)",
     R"(
ab ┃ c
───╂───
d  ┃ e
━━━╋━━━
f  ┃ g
)"},
    {"lines in narrow separations", R"(l0 | l1 | l2 | l4 | l.
ab⇥c⇥d⇥e⇥f
_
)",
     R"(
abc|d |e  | f
---+--+---+---
)",
     R"(
abc│d │e  │ f
───┴──┴───┴───
)"},
    {"double lines in separations", R"(l0 || l1 || l2 || l4 || l.
ab⇥c⇥d⇥e⇥f
_
)",
     R"(
abc|d |e  ||f
---+--+---++--
)",
     R"(
abc┃d ┃e  ┃ f
───┸──┸───┸───
)"},
    {"lines that end", R"(l | l
l l.
_
xxx⇥yyy
_
a⇥b
_
c⇥d
)",
     R"(
----+-----
xxx | yyy
----+-----
a     b
----------
c     d
)",
     R"(
────┬─────
xxx │ yyy
────┴─────
a     b
──────────
c     d
)"},
    {"lines differ by row", R"(box;
l l | l
l | l l.
a⇥b⇥c
d⇥e⇥f
_
g⇥h⇥i
)",
     R"(
+------+---+
|a | b | c |
|d | e   f |
+--+-------+
|g | h   i |
+--+-------+
)",
     R"(
┌──────┬───┐
│a ╷ b │ c │
│d │ e   f │
├──┼───────┤
│g │ h   i │
└──┴───────┘
)"},
    {"data underscores", R"(l l l.
aaa⇥_⇥ccc
x⇥bbbbb⇥y
)",
     R"(
aaa   -----   ccc
x     bbbbb   y
)",
     R"(
aaa   ─────   ccc
x     bbbbb   y
)"},
    {"line from below a rule", R"(l l
l | l.
a⇥b
_
c⇥d
)",
     R"(
a | b
--+---
c | d
)",
     R"(
a ╷ b
──┬───
c │ d
)"},
    {"rules in a frame", R"(center,box;
l |a
|l ||r |.
_
_
dddd
dddd
)",
     R"(
                              +-----+---+
                              +-----+---+
                              +-----+---+
                              |dddd |   |
                              |dddd ||  |
                              +-----++--+
)",
     R"(
                              ┌─────┬───┐
                              ├─────┬───┤
                              ├─────┼───┤
                              │dddd ╽   │
                              │dddd ┃   │
                              └─────┸───┘
)"},
    {"rule at the end of a frame", R"(box;
l | l.
a⇥b
_
)",
     R"(
+--+---+
|a | b |
+--+---+
+--+---+
)",
     R"(
┌──┬───┐
│a │ b │
├──┴───┤
└──┴───┘
)"},
    {"rule at the end of allbox", R"(allbox;
l | l.
a⇥b
_
)",
     R"(
+--+---+
|a | b |
+--+---+
+--+---+
)",
     R"(
┌──┬───┐
│a │ b │
├──┴───┤
└──┴───┘
)"},
    {"format rules meet lines", R"(allbox;
|_ ||c r a.
dddd⇥\=
longer text⇥22⇥word⇥\=
)",
     R"(
+--++---+------+---+
+--+|== |      |   |
+--++---+------+---+
+--+|22 | word | = |
+--++---+------+---+
)",
     R"(
┌──┰────┬──────┬───┐
├──┨ ━━ │      │   │
├──╂────┼──────┼───┤
├──┨ 22 │ word │ ━ │
└──┸────┴──────┴───┘
)"},
    {"double line from below", R"(l l
l || l.
a⇥b
c⇥d
)",
     R"(
a ||b
c ||d
)",
     R"(
a ╻ b
c ┃ d
)"},
};
// clang-format on

TEST(Tablerulestest, Cases) { Checktables(Cases); }

} // namespace
} // namespace norva
