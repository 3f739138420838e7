// Conditions of the extended language: a register alone is read at once, and must answer as the
// expression evaluator does for the same register in a longer expression.
#include <gtest/gtest.h>

#include <string>

#include "input/condition.h"
#include "stores/registers.h"
#include "tests/unit/formatter_testing.h"
#include "tests/unit/text_testing.h"

namespace norva::testing {
namespace {

class Conditiontest : public Texttest {
  public:
    void SetUp() override {
        Texttest::SetUp();
        the_formatter.language.rules = rulesOf(Dialect::extended);
    }
};

TEST_F(Conditiontest, LoneRegistersAnswerAsTheirExpressions) {
    Looknum(the_formatter, "a", 1, 1);
    Looknum(the_formatter, "b", 0, 1);
    Looknum(the_formatter, "c", -3, 1);
    Looknum(the_formatter, "xy", 2, 1);
    Looknum(the_formatter, "long-name", 7, 1);
    the_formatter.stores.Macargcount = 2;
    // (A two-character name cut short is left out: "+0" would become part of its name.)
    const char* registers[] = {"\\na",           "\\nb",           "\\nc",     "\\n(xy",
                               "\\n[long-name]", "\\n[b]",         "\\n(.$",   "\\n[.$]",
                               "\\nz",           "\\n[undefined]", "\\n[]",    "\\n[unclosed",
                               "\\n+a",          "\\n-a",          "\\n[a\\]", "\\n(\\a"};
    for (const char* reg : registers) {
        for (const char* rest : {"", " body", "\tbody", "u body", "\\\" body"}) {
            const std::string lone = std::string(reg) + rest;
            const std::string sum = std::string(reg) + "+0" + rest;
            const char* p = lone.c_str();
            const char* q = sum.c_str();
            SCOPED_TRACE(lone);
            const bool alone = Condition(the_formatter, p);
            EXPECT_EQ(alone, Condition(the_formatter, q));
            EXPECT_STREQ(p, q);
        }
    }
    const char* on = "\\n(.$ text";
    EXPECT_TRUE(Condition(the_formatter, on));
    EXPECT_STREQ(on, "text");
    the_formatter.stores.Macargcount = 0;
    const char* off = "!\\n[.$] text";
    EXPECT_TRUE(Condition(the_formatter, off));
}

} // namespace
} // namespace norva::testing
