// Options and boxes: the options line, frames and centring.
#include "table_testing.h"

namespace norva {
namespace {

// clang-format off
const Tablecase Cases[] = {
    {"box", R"(box;
l r c.
a⇥bb⇥x
ccc⇥d⇥yyyyy
)",
     R"(
+-----------------+
|a     bb     x   |
|ccc    d   yyyyy |
+-----------------+
)",
     R"(
┌─────────────────┐
│a     bb     x   │
│ccc    d   yyyyy │
└─────────────────┘
)"},
    {"frame", R"(frame;
l | l.
ab⇥c
=
d⇥e
)",
     R"(
+---+---+
|ab | c |
+===+===+
|d  | e |
+---+---+
)",
     R"(
┌───┬───┐
│ab │ c │
┝━━━┿━━━┥
│d  │ e │
└───┴───┘
)"},
    {"allbox", R"(allbox tab(:);
c s s
l n n.
Head
a:1.5:22
bbb:10.25:3
)",
     R"(
+-----------------+
|      Head       |
+----+-------+----+
|a   |  1.5  | 22 |
+----+-------+----+
|bbb | 10.25 |  3 |
+----+-------+----+
)",
     R"(
┌─────────────────┐
│      Head       │
├────┬───────┬────┤
│a   │  1.5  │ 22 │
├────┼───────┼────┤
│bbb │ 10.25 │  3 │
└────┴───────┴────┘
)"},
    {"allbox with rules", R"(allbox;
l l l.
ab⇥c⇥d
_
e⇥f⇥g
=
h⇥i⇥j
)",
     R"(
+---+---+---+
|ab | c | d |
+---+---+---+
+---+---+---+
|e  | f | g |
+---+---+---+
+===+===+===+
|h  | i | j |
+---+---+---+
)",
     R"(
┌───┬───┬───┐
│ab │ c │ d │
├───┼───┼───┤
├───┼───┼───┤
│e  │ f │ g │
├───┼───┼───┤
┝━━━┿━━━┿━━━┥
│h  │ i │ j │
└───┴───┴───┘
)"},
    {"doublebox", R"(doublebox;
l | l.
ab⇥c
_
d⇥e
)",
     R"(
+-------+
+---+---+
|ab | c |
+---+---+
|d  | e |
+---+---+
+-------+
)",
     R"(
┏━━━┯━━━┓
┃ab │ c ┃
┠───┼───┨
┃d  │ e ┃
┗━━━┷━━━┛
)"},
    {"doubleframe", R"(doubleframe;
l l.
ab⇥c
)",
     R"(
+-------+
+-------+
|ab   c |
+-------+
+-------+
)",
     R"(
┏━━━━━━━┓
┃ab   c ┃
┗━━━━━━━┛
)"},
    {"center", R"(center;
l l.
ab⇥c
)",
     R"(
                                ab   c
)", ""},
    {"centre box", R"(centre, box;
l l.
abc⇥c
)",
     R"(
                               +--------+
                               |abc   c |
                               +--------+
)",
     R"(
                               ┌────────┐
                               │abc   c │
                               └────────┘
)"},
    {"expand alone", R"(expand;
l l.
ab⇥c
)",
     R"(
ab   c
)", ""},
    {"commas and case", R"(BOX,TAB(@);
l l.
a@b
)",
     R"(
+------+
|a   b |
+------+
)",
     R"(
┌──────┐
│a   b │
└──────┘
)"},
    {"ignored options", R"(linesize(2) delim($$) nokeep nowarn tab(;);
l l.
a;b
)",
     R"(
a   b
)", ""},
    {"nospaces", R"(nospaces tab(:);
l l.
  a  : b
c:d
)",
     R"(
a   b
c   d
)", ""},
    {"decimalpoint", R"(decimalpoint(,);
l n.
x⇥1,5
x⇥22
x⇥3.14159
_
)",
     R"(
x         1,5
x        22
x   3.14159
--------------
)",
     R"(
x         1,5
x        22
x   3.14159
──────────────
)"},
};
// clang-format on

TEST(Tableoptionstest, Cases) { Checktables(Cases); }

} // namespace
} // namespace norva
