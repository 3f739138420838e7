// Test fixture for pass 1 and macro expansion: fresh state, captured diagnostics, and every line
// that reaches pass 2 recorded instead of formatted.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/patterns.h"
#include "base/state.h"
#include "driver/reset.h"
#include "input/pass1.h"
#include "tests/unit/formatter_testing.h"
#include "text/pass2.h"

namespace norva::testing {

class Inputtest : public ::testing::Test {
  public:
    static inline std::vector<std::string> Seen; // lines given to pass 2; "<null>" for null
    // Called for each pass-2 line before it is recorded; lets a test act as a request would.
    static inline void (*Onpass2)(const char* line) = nullptr;

    void SetUp() override {
        Resetstate(the_formatter);
        the_formatter.run.Errstream = open_memstream(&errtext_, &errsize_);
        if (!the_formatter.patterns.prog[0]) Compilepatterns(the_formatter);
        Seen.clear();
        Onpass2 = nullptr;
        the_formatter.text.pass2_tap = [](const char* line) {
            if (Onpass2 && line) Onpass2(line);
            Seen.emplace_back(line ? line : "<null>");
            return true;
        };
    }

    void TearDown() override {
        the_formatter.text.pass2_tap = nullptr;
        Onpass2 = nullptr;
        std::fclose(the_formatter.run.Errstream);
        the_formatter.run.Errstream = nullptr;
        std::free(errtext_);
        Resetstate(the_formatter);
    }

    // Reads one line as the read loop does: into Inbuf, counted, then to Pass1.
    static void Feed(const char* line) {
        std::snprintf(the_formatter.input.Inbuf.data(), the_formatter.input.Inbuf.size(), "%s",
                      line);
        ++the_formatter.input.Lineno;
        Pass1(the_formatter, the_formatter.input.Inbuf.data());
    }
    static void Feed(const std::vector<std::string>& lines) {
        for (const auto& l : lines) Feed(l.c_str());
    }

    // Defines a macro through pass 1 and forgets the lines that pass 2 saw meanwhile.
    static void Definemacro(const std::string& name, const std::vector<std::string>& body) {
        Feed((".de " + name).c_str());
        Feed(body);
        Feed("..");
        Seen.clear();
    }

    // Starts again from the initial state, keeping the captured diagnostics.
    static void Restart() {
        std::FILE* errors = the_formatter.run.Errstream;
        Resetstate(the_formatter);
        the_formatter.run.Errstream = errors;
        Seen.clear();
    }

    std::string Errors() {
        std::fflush(the_formatter.run.Errstream);
        return std::string(errtext_, errsize_);
    }

    // The lines of one expansion without its opening and closing position lines.
    static std::vector<std::string> Body() {
        std::vector<std::string> lines;
        for (const auto& l : Seen) {
            if (l.rfind(".^=", 0) == 0 || l.rfind(".^#", 0) == 0) continue;
            lines.push_back(l);
        }
        return lines;
    }

  private:
    char* errtext_ = nullptr;
    std::size_t errsize_ = 0;
};

} // namespace norva::testing
