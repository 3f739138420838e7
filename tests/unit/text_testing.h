// Test fixture for pass 2: fresh state in fill mode with font R on the overstrike device,
// captured diagnostics, and every pass-3 call recorded instead of carried out.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "base/patterns.h"
#include "base/state.h"
#include "device/chars.h"
#include "driver/reset.h"
#include "output/pass3.h"
#include "stores/strings.h"
#include "text/pass2.h"

    namespace norva::testing {

    // One recorded pass-3 call. A word keeps its wlen bytes; a command its whole word.
    struct Call {
        int len;
        std::string word;
        int wlen;
        std::string sarg; // "<null>" for none
        int narg;
        bool operator==(const Call&) const = default;
    };

    inline void PrintTo(const Call& c, std::ostream* os) {
        *os << "{" << c.len << ", \"";
        for (unsigned char b : c.word) {
            if (b < 32 || b > 126)
                *os << "\\x" << std::hex << int(b) << std::dec;
            else
                *os << b;
        }
        *os << "\", " << c.wlen << ", \"" << c.sarg << "\", " << c.narg << "}";
    }

    // A word whose width is its byte count unless given.
    inline Call Word(const std::string& bytes, int width = -1, int narg = 0) {
        return {width < 0 ? int(bytes.size()) : width, bytes, int(bytes.size()), "<null>", narg};
    }
    // A command word sent with its length as wlen.
    inline Call Cmd(int len, const std::string& word, int narg = 0, const char* sarg = nullptr) {
        return {len, word, int(word.size()), sarg ? sarg : "<null>", narg};
    }
    inline Call Gap(int n) {
        return Cmd(-1, "gap", n);
    }

    class Texttest : public ::testing::Test {
      public:
        static inline std::vector<Call> Calls;

        void SetUp() override {
            Resetstate();
            Errstream = open_memstream(&errtext_, &errsize_);
            if (!Patterns[0].prog) Compilepatterns();
            Startstate();
            Pass3tap = [](int16_t len, const char* word, int16_t wlen, const char* sarg,
                          int16_t narg) {
                std::string w = !word       ? "<null>"
                                : wlen >= 0 ? std::string(word, std::size_t(wlen))
                                            : std::string(word);
                Calls.push_back({len, w, wlen, sarg ? sarg : "<null>", narg});
                return true;
            };
        }

        void TearDown() override {
            Pass3tap = nullptr;
            std::fclose(Errstream);
            Errstream = nullptr;
            std::free(errtext_);
            Resetstate();
        }

        // What start-up and a typical library give: identity translation, a blank separator, all
        // fonts enabled, fill mode, font R.
        static void Startstate() {
            for (int i = 0; i < 256; ++i) Xltab[i] = static_cast<unsigned char>(i);
            Xltab[0] = ' ';
            Sepstr = Newstr(" ");
            Seplen = 1;
            Scalen = 1;
            Scalev = 1;
            Scaleu = 1;
            for (auto& f : Fontab)
                if (f.letter != 0) f.flag = '1';
            Fill = 1;
            Font = 'R';
            Calls.clear();
        }

        // Starts again from the initial state, keeping the captured diagnostics.
        static void Restart() {
            std::FILE* errors = Errstream;
            Resetstate();
            Errstream = errors;
            Startstate();
        }

        // Defines the hyphen of the current font.
        static void Hyphen(const char* bytes = "-", int16_t width = 1) {
            Lookhyph(bytes, width, 1);
        }

        // Feeds lines to pass 2 as the read loop does (through Inbuf, counted).
        static std::vector<Call> Run(const std::vector<std::string>& lines) {
            for (const auto& l : lines) {
                std::snprintf(Inbuf.data(), Inbuf.size(), "%s", l.c_str());
                ++Lineno;
                Pass2(l.c_str());
            }
            return Calls;
        }

        std::string Errors() {
            std::fflush(Errstream);
            return std::string(errtext_, errsize_);
        }

      private:
        char* errtext_ = nullptr;
        std::size_t errsize_ = 0;
    };

} // namespace norva::testing
