// Test fixture for pass 2: fresh state in fill mode with font R on the overstrike device,
// captured diagnostics, and every pass-3 call recorded instead of carried out.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "base/patterns.h"
#include "base/state.h"
#include "device/chars.h"
#include "driver/reset.h"
#include "output/pass3.h"
#include "stores/strings.h"
#include "tests/unit/formatter_testing.h"
#include "text/pass2.h"

// GCC 12 reports the fields of a recorded call as maybe uninitialized when a vector of calls
// moves its variants while growing, though every field is initialized: a known false alarm.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace norva::testing {

// The recorded pass-3 calls, one type for each entry point. Strings that were null are "<null>".
struct WordCall {
    std::string bytes; // the wlen bytes of the word
    int len = 0;       // its width
    int narg = 0;      // the width that must fit behind it
    bool operator==(const WordCall&) const = default;
};
struct CommandCall {
    Command command = Command::flush;
    Break brk = Break::no;
    std::string sarg;
    int narg = 0;
    bool operator==(const CommandCall&) const = default;
};
struct MessageCall {
    std::string file;
    std::string text;
    int line = 0;
    bool operator==(const MessageCall&) const = default;
};
struct TitleCall {
    std::string line;
    bool operator==(const TitleCall&) const = default;
};
struct PartCall {
    PagePart part = PagePart::LH;
    std::string text;
    bool operator==(const PartCall&) const = default;
};
using Call = std::variant<WordCall, CommandCall, MessageCall, TitleCall, PartCall>;

inline std::string Printable(const std::string& bytes) {
    std::ostringstream os;
    for (unsigned char b : bytes) {
        if (b < 32 || b > 126)
            os << "\\x" << std::hex << int(b) << std::dec;
        else
            os << b;
    }
    return os.str();
}
inline void PrintTo(const WordCall& c, std::ostream* os) {
    *os << "Word{\"" << Printable(c.bytes) << "\", " << c.len << ", " << c.narg << "}";
}
inline void PrintTo(const CommandCall& c, std::ostream* os) {
    *os << "Command{" << int(c.command) << (c.brk == Break::yes ? ", break" : ", no break")
        << ", \"" << Printable(c.sarg) << "\", " << c.narg << "}";
}
inline void PrintTo(const MessageCall& c, std::ostream* os) {
    *os << "Message{\"" << c.file << "\", \"" << Printable(c.text) << "\", " << c.line << "}";
}
inline void PrintTo(const TitleCall& c, std::ostream* os) {
    *os << "Title{\"" << Printable(c.line) << "\"}";
}
inline void PrintTo(const PartCall& c, std::ostream* os) {
    *os << "Part{" << int(c.part) << ", \"" << Printable(c.text) << "\"}";
}
inline void PrintTo(const Call& c, std::ostream* os) {
    std::visit([os](const auto& call) { PrintTo(call, os); }, c);
}

// A word whose width is its byte count unless given.
inline Call Word(const std::string& bytes, int width = -1, int narg = 0) {
    return WordCall{bytes, width < 0 ? int(bytes.size()) : width, narg};
}
inline Call Cmd(Command command, Break brk, int narg = 0, const char* sarg = nullptr) {
    return CommandCall{command, brk, sarg ? sarg : "<null>", narg};
}
inline Call Gap(int n) {
    return Cmd(Command::gap, Break::no, n);
}
inline Call Message(const char* file, const std::string& text, int line) {
    return MessageCall{file ? file : "<null>", text, line};
}
inline Call Title(const std::string& line) {
    return TitleCall{line};
}
inline Call Part(PagePart part, const std::string& text) {
    return PartCall{part, text};
}

// Keeps every pass-3 call it receives in calls.
class Recorder final : public OutputSink {
  public:
    explicit Recorder(std::vector<Call>& calls) : calls_(calls) {}

    void word(const char* word, int16_t wlen, int16_t len, int16_t narg) override {
        calls_.push_back(WordCall{Text(word, wlen), len, narg});
    }
    void command(Command command, Break brk, const char* sarg, int16_t narg) override {
        calls_.push_back(CommandCall{command, brk, Text(sarg), narg});
    }
    void message(const char* file, const char* text, int16_t line) override {
        calls_.push_back(MessageCall{Text(file), Text(text), line});
    }
    void title(const char* line) override { calls_.push_back(TitleCall{Text(line)}); }
    void part(PagePart part, const char* text) override {
        calls_.push_back(PartCall{part, Text(text)});
    }

  private:
    static std::string Text(const char* s, int n = -1) {
        if (s == nullptr) return "<null>";
        return n >= 0 ? std::string(s, std::size_t(n)) : std::string(s);
    }
    std::vector<Call>& calls_;
};

class Texttest : public ::testing::Test {
  public:
    static inline std::vector<Call> Calls;

    void SetUp() override {
        Resetstate(the_formatter);
        the_formatter.run.Errstream = open_memstream(&errtext_, &errsize_);
        if (!the_formatter.patterns.prog[0]) Compilepatterns(the_formatter);
        Startstate();
    }

    void TearDown() override {
        std::fclose(the_formatter.run.Errstream);
        the_formatter.run.Errstream = nullptr;
        std::free(errtext_);
        Resetstate(the_formatter);
    }

    // What start-up and a typical library give: identity translation, a blank separator, all
    // fonts enabled, fill mode, font R.
    static void Startstate() {
        for (int i = 0; i < 256; ++i) the_formatter.text.Xltab[i] = static_cast<unsigned char>(i);
        the_formatter.text.Xltab[0] = ' ';
        the_formatter.env.Sepstr = Newstr(the_formatter, " ");
        the_formatter.env.Seplen = 1;
        the_formatter.text.Scalen = 1;
        the_formatter.text.Scalev = 1;
        the_formatter.text.Scaleu = 1;
        for (auto& f : the_formatter.device.Fontab)
            if (f.letter != 0) f.flag = '1';
        the_formatter.env.Fill = 1;
        the_formatter.env.Font = 'R';
        Calls.clear();
    }

    // Starts again from the initial state, keeping the captured diagnostics.
    static void Restart() {
        std::FILE* errors = the_formatter.run.Errstream;
        Resetstate(the_formatter);
        the_formatter.run.Errstream = errors;
        Startstate();
    }

    // Defines the hyphen of the current font.
    static void Hyphen(const char* bytes = "-", int16_t width = 1) {
        Lookhyph(the_formatter, bytes, width, 1);
    }

    // Feeds lines to pass 2 as the read loop does (through Inbuf, counted).
    static std::vector<Call> Run(const std::vector<std::string>& lines) {
        for (const auto& l : lines) {
            std::snprintf(the_formatter.input.Inbuf.data(), the_formatter.input.Inbuf.size(), "%s",
                          l.c_str());
            ++the_formatter.input.Lineno;
            Pass2(the_formatter, l.c_str());
        }
        return Calls;
    }

    std::string Errors() {
        std::fflush(the_formatter.run.Errstream);
        return std::string(errtext_, errsize_);
    }

  private:
    Recorder recorder_{Calls};
    // Every pass-3 call is recorded, none carried out.
    SinkScope recording_{the_formatter, recorder_};
    char* errtext_ = nullptr;
    std::size_t errsize_ = 0;
};

} // namespace norva::testing

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
