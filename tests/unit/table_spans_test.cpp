// Spanned cells: the widths they share out, and spans from above.
#include "table_testing.h"

namespace norva {
namespace {

// clang-format off
const Tablecase Cases[] = {
    {"span wide", R"(c s s
l l l.
verylongheadertext
a⇥b⇥c
)",
     R"(
verylongheadertext
a      b      c
)", ""},
    {"span narrow", R"(c s s
l l l.
hd
a⇥b⇥c
)",
     R"(
   hd
a   b   c
)", ""},
    {"span box", R"(box;
c s s
l | l | l.
verylongheadertext
a⇥b⇥c
)",
     R"(
+-------------------+
|verylongheadertext |
|a    | b    | c    |
+-----+------+------+
)",
     R"(
┌───────────────────┐
│verylongheadertext │
│a    │ b    │ c    │
└─────┴──────┴──────┘
)"},
    {"span unequal", R"(c s s
l | l | l.
verylongheaderxyzwvuab
x⇥yyyyyy⇥z
_
)",
     R"(
verylongheaderxyzwvuab
x     | yyyyyy | z
------+--------+-------
)",
     R"(
verylongheaderxyzwvuab
x     │ yyyyyy │ z
──────┴────────┴───────
)"},
    {"span shares", R"(c s s
l | l | l.
verylongheaderxyzwvuab
x⇥y⇥z
_
)",
     R"(
verylongheaderxyzwvuab
x      | y      | z
-------+--------+------
)",
     R"(
verylongheaderxyzwvuab
x      │ y      │ z
───────┴────────┴──────
)"},
    {"span numeric", R"(c s
l | n.
verylongheader
x⇥1.5
x⇥10
_
)",
     R"(
verylongheader
x      |  1.5
x      | 10
-------+-------
)",
     R"(
verylongheader
x      │  1.5
x      │ 10
───────┴───────
)"},
    {"allbox spans", R"(allbox;
l l l
l s l
l l s.
a⇥b⇥c
span1⇥c
x⇥span2
)",
     R"(
+--+---+---+
|a | b | c |
+--+---+---+
|span1 | c |
+--+---+---+
|x | span2 |
+--+-------+
)",
     R"(
┌──┬───┬───┐
│a │ b │ c │
├──┴───┼───┤
│span1 │ c │
├──┬───┴───┤
│x │ span2 │
└──┴───────┘
)"},
    {"vertical span format", R"(allbox;
l l
^ l
l l.
a⇥b
⇥c
d⇥e
)",
     R"(
+--+---+
|a | b |
|  +---+
|  | c |
+--+---+
|d | e |
+--+---+
)",
     R"(
┌──┬───┐
│a │ b │
│  ├───┤
│  │ c │
├──┼───┤
│d │ e │
└──┴───┘
)"},
    {"vertical span data", R"(l | l.
a⇥b
\^⇥c
d⇥e
)",
     R"(
a | b
  | c
d | e
)",
     R"(
a │ b
  │ c
d │ e
)"},
    {"vertical span data in a box", R"(allbox;
l l.
a⇥b
\^⇥c
d⇥e
)",
     R"(
+--+---+
|a | b |
+  +---+
|  | c |
+--+---+
|d | e |
+--+---+
)",
     R"(
┌──┬───┐
│a │ b │
├  ├───┤
│  │ c │
├──┼───┤
│d │ e │
└──┴───┘
)"},
    {"spans from above on both sides", R"(allbox tab(;);
l l
l ld
r ^
l rd.
0000;foobar
T{
1111 2222
T};foo
r;
T{
3333 4444
T};bar
\^;\^
)",
     R"(
+----------+--------+
|0000      | foobar |
+----------+--------+
|1111 2222 | foo    |
+----------+        |
|        r |        |
+----------+--------+
|3333 4444 |    bar |
+          |        +
|          |        |
+----------+--------+
)",
     R"(
┌──────────┬────────┐
│0000      │ foobar │
├──────────┼────────┤
│1111 2222 │ foo    │
├──────────┤        │
│        r │        │
├──────────┼────────┤
│3333 4444 │    bar │
├          │        ┤
│          │        │
└──────────┴────────┘
)"},
    {"width on a span ignored", R"(c sw(8)
l l.
ab
c⇥d
_
)",
     R"(
 ab
c   d
------
)",
     R"(
 ab
c   d
──────
)"},
    {"blocks under spans from above", R"(box tab(:);
|c
^.
x
T{
some words in a block of text here
T}
a
)",
     R"(
+--+
|x |
|  |
|  |
+--+
)",
     R"(
┌──┐
│x │
│  │
│  │
└──┘
)"},
};
// clang-format on

TEST(Tablespanstest, Cases) { Checktables(Cases); }

} // namespace
} // namespace norva
