// Numeric columns: alignment at the decimal point.
#include "table_testing.h"

namespace norva {
namespace {

// clang-format off
const Tablecase Cases[] = {
    {"numbers", R"(l n.
x⇥1.5
x⇥22
x⇥abc
x⇥3.14159
x⇥1\&2.5
x⇥.5
x⇥1.2.3
x⇥-7
x⇥12a
_
)",
     R"(
x     1.5
x    22
x      abc
x     3.14159
x     12.5
x      .5
x   1.2.3
x    -7
x    12a
--------------
)",
     R"(
x     1.5
x    22
x      abc
x     3.14159
x     12.5
x      .5
x   1.2.3
x    -7
x    12a
──────────────
)"},
    {"numbers and text", R"(l n.
x⇥abcdefgh
x⇥1.5
x⇥10
_
)",
     R"(
x   abcdefgh
x      1.5
x     10
-------------
)",
     R"(
x   abcdefgh
x      1.5
x     10
─────────────
)"},
    {"numbers short text", R"(l n.
x⇥ab
x⇥1.5
x⇥100
_
)",
     R"(
x    ab
x     1.5
x   100
----------
)",
     R"(
x    ab
x     1.5
x   100
──────────
)"},
    {"number point at end", R"(l n.
x⇥a.b
x⇥1.
x⇥10
_
)",
     R"(
x   a.b
x    1.
x   10
--------
)",
     R"(
x   a.b
x    1.
x   10
────────
)"},
    {"numbers escapes", R"(l n.
x⇥1.5\fP
x⇥10
x⇥100
_
)",
     R"(
x     1.5
x    10
x   100
----------
)",
     R"(
x     1.5
x    10
x   100
──────────
)"},
};
// clang-format on

TEST(Tablenumberstest, Cases) { Checktables(Cases); }

} // namespace
} // namespace norva
