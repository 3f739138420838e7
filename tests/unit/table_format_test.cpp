// Format keys and modifiers, separations, sections and rule rows of the format.
#include "table_testing.h"

namespace norva {
namespace {

// clang-format off
const Tablecase Cases[] = {
    {"plain", R"(l l.
a⇥bb
ccc⇥d
)",
     R"(
a     bb
ccc   d
)", ""},
    {"keys", R"(l r c n.
a⇥b⇥c⇥1
longer text⇥cc⇥ddddddd⇥12.5
x⇥y⇥z⇥100.25
)",
     R"(
a              b      c        1
longer text   cc   ddddddd    12.5
x              y      z      100.25
)", ""},
    {"upper keys, modifiers apart", R"(L R B.
ab⇥c
d⇥eee
)",
     R"(
ab     c
d    eee
)", ""},
    {"alpha", R"(l a.
x⇥ab
x⇥abc
_
)",
     R"(
x    ab
x    abc
--------
)",
     R"(
x    ab
x    abc
────────
)"},
    {"centre", R"(l c.
x⇥ab
x⇥abcdef
x⇥abc
_
)",
     R"(
x     ab
x   abcdef
x    abc
-----------
)",
     R"(
x     ab
x   abcdef
x    abc
───────────
)"},
    {"separations", R"(l1 l0 l5 l.
ab⇥c⇥d⇥e
)",
     R"(
ab cd     e
)", ""},
    {"width", R"(lb lw(10).
a⇥b
_
)",
     R"(
a   b
---------------
)",
     R"(
a   b
───────────────
)"},
    {"width bare and scaled", R"(lw5 lw(1i) l.
a⇥b⇥c
_
)",
     R"(
a       b            c
-----------------------
)",
     R"(
a       b            c
───────────────────────
)"},
    {"parenthesised size skipped", R"(l(35) l.
key⇥value
)",
     R"(
key   value
)", ""},
    {"zero width", R"(lz l.
verylongword⇥b
a⇥c
_
)",
     R"(
verylongwordb
a   c
------
)",
     R"(
verylongwordb
a   c
──────
)"},
    {"equal", R"(le l le.
ab⇥c⇥dddd
_
)",
     R"(
ab     c   dddd
----------------
)",
     R"(
ab     c   dddd
────────────────
)"},
    {"expand columns", R"(lx lx l.
ab⇥c⇥d
)",
     R"(
ab                                 c                                  d
)", ""},
    {"expand one", R"(l lx l.
ab⇥c⇥d
_
)",
     R"(
ab   c                                                                d
------------------------------------------------------------------------
)",
     R"(
ab   c                                                                d
────────────────────────────────────────────────────────────────────────
)"},
    {"expand box", R"(box;
l lx l.
ab⇥c⇥d
)",
     R"(
+----------------------------------------------------------------------+
|ab   c                                                              d |
+----------------------------------------------------------------------+
)",
     R"(
┌──────────────────────────────────────────────────────────────────────┐
│ab   c                                                              d │
└──────────────────────────────────────────────────────────────────────┘
)"},
    {"more format rows", R"(c s s
l | l | l.
verylongheadertext
a⇥b⇥c
_
)",
     R"(
verylongheadertext
a    | b    | c
-----+------+------
)",
     R"(
verylongheadertext
a    │ b    │ c
─────┴──────┴──────
)"},
    {"section", R"(l l.
a⇥b
.T&
r r.
c⇥dd
eee⇥f
)",
     R"(
a     b
  c   dd
eee    f
)", ""},
    {"format rule row", R"(l l
_ _
l l.
a⇥b
c⇥d
)",
     R"(
a   b
------
c   d
)",
     R"(
a   b
──────
c   d
)"},
    {"format rule cell", R"(l l
l _
l l.
a⇥b
c⇥d
e⇥f
)",
     R"(
a   b
c ----
e   f
)",
     R"(
a   b
c ╶───
e   f
)"},
    {"format rule first", R"(l l
_
l l.
a⇥b
c⇥d
)",
     R"(
a   b
--- d
)",
     R"(
a   b
──╴ d
)"},
    {"empty columns", R"(l l l l.
⇥aaaa
_
)",
     R"(
    aaaa
--------------
)",
     R"(
    aaaa
──────────────
)"},
    {"empty middle column", R"(l l l.
a⇥⇥c
)",
     R"(
a       c
)", ""},
    {"rows shorter than format", R"(l l l.
a⇥b
c⇥d⇥e
_
)",
     R"(
a   b
c   d   e
----------
)",
     R"(
a   b
c   d   e
──────────
)"},
    {"empty rows", R"(l l.
⇥a
⇥
b⇥

_
)",
     R"(
    a

b

------
)",
     R"(
    a

b

──────
)"},
    {"expand column without data", R"(|a cx |.
\_
ccc⇥
3.14
dddd
)",
     R"(
|----     |
| ccc     |
| 3.14    |
| dddd    |
)",
     R"(
│────     │
│ ccc     │
│ 3.14    │
│ dddd    │
)"},
};
// clang-format on

TEST(Tableformattest, Cases) { Checktables(Cases); }

} // namespace
} // namespace norva
