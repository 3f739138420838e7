// tablefuzz: a libFuzzer target for the table stage alone. The first byte of an input picks
// the locale, the line length and whether the .TE is missing; the rest is the table's lines.
//
//   clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -I. \
//       tests/tools/tablefuzz.cpp table/{options,layout,data,render,table}.cpp \
//       -o build-fuzz/tablefuzz  (host.cpp is the formatter's host, not the stage)
//   build-fuzz/tablefuzz -dict=tests/tools/table.dict -max_total_time=1800 corpus/
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "table/table.h"

namespace {

class Fuzzhost : public norva::Tablehost {
  public:
    Fuzzhost(bool utf8, int linelength) : utf8_(utf8), linelength_(linelength) {}
    norva::Tablepiece Cell(std::string_view text, char) override {
        return {std::string(text), int(text.size())};
    }
    std::vector<norva::Tablepiece> Block(std::string_view text, int width, char) override {
        std::vector<norva::Tablepiece> lines(1);
        for (char c : text) {
            if (c == '\n' || c == ' ') {
                if (lines.back().width >= width) lines.emplace_back();
                continue;
            }
            lines.back().bytes += c;
            ++lines.back().width;
        }
        return lines;
    }
    void Gap() override { ++lines_; }
    void Line(const norva::Tablepiece& line, int) override { bytes_ += line.bytes.size(); }
    void Request(std::string_view) override {}
    void Warn(std::string_view, int) override {}
    int Linelength() const override { return linelength_; }
    int Pagewidth() const override { return linelength_ + 7; }
    bool Utf8() const override { return utf8_; }

  private:
    bool utf8_;
    int linelength_;
    std::size_t lines_ = 0, bytes_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const uint8_t flags = data[0];
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<norva::Tableline> lines;
    int lineno = 2;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        lines.push_back({std::string(text.substr(0, end)), lineno++});
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    Fuzzhost host(flags & 1, (flags >> 2) * 2);
    norva::Runtable(lines, host, flags & 2);
    return 0;
}
