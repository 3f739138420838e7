// A host for testing the table stage: cell text as it is, blocks filled greedily, every call
// recorded.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "table/table.h"

namespace norva {

class Stubhost : public Tablehost {
  public:
    explicit Stubhost(bool utf8 = false) : utf8_(utf8) {}

    // The text without the escapes \\& and \\fX.
    Tablepiece Cell(std::string_view text, char font) override {
        if (font != 0) fonts += font;
        Tablepiece piece;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '&')
                ++i;
            else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'f')
                i += 2;
            else
                piece.bytes += text[i];
        }
        piece.width = int(piece.bytes.size());
        return piece;
    }
    std::vector<Tablepiece> Block(std::string_view text, int width, char) override {
        std::vector<Tablepiece> lines;
        Tablepiece line;
        std::size_t at = 0;
        while (true) {
            at = text.find_first_not_of(" \n", at);
            if (at == std::string_view::npos) break;
            std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
            std::string_view word = text.substr(at, end - at);
            at = end;
            if (line.width > 0 && line.width + 1 + int(word.size()) > width) {
                lines.push_back(std::move(line));
                line = {};
            }
            if (line.width > 0) line.bytes += ' ';
            line.bytes += word;
            line.width = int(line.bytes.size());
        }
        if (line.width > 0 || lines.empty()) lines.push_back(std::move(line));
        ++blocks;
        return lines;
    }
    void Gap() override { out += '\n'; }
    void Line(const Tablepiece& line, int lead) override {
        if (lead < 0) {
            // Appended piece by piece: "<" + string draws a false overlap warning from GCC 12.
            out += '<';
            out += std::to_string(lead);
            out += '>';
        } else {
            out.append(std::size_t(lead), ' ');
        }
        out += line.bytes;
        out += '\n';
    }
    void Request(std::string_view line) override {
        requests += line;
        requests += '\n';
    }
    void Warn(std::string_view message, int lineno) override {
        warnings += std::to_string(lineno) + ": " + std::string(message) + '\n';
    }
    int Linelength() const override { return linelength; }
    int Pagewidth() const override { return pagewidth; }
    bool Utf8() const override { return utf8_; }

    std::string out, requests, warnings, fonts;
    int blocks = 0;
    int linelength = 71; // a manual page's body: 78 columns less an indent of 7
    int pagewidth = 78;

  private:
    bool utf8_;
};

// The lines of a table's source, numbered from 2 (as after a .TS on line 1); "⇥" stands for
// a tab.
inline std::vector<Tableline> Tablelines(std::string_view source) {
    std::vector<Tableline> lines;
    std::string text;
    int lineno = 2;
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (source.compare(i, 3, "⇥") == 0) {
            text += '\t';
            i += 2;
        } else if (source[i] == '\n') {
            lines.push_back({std::move(text), lineno++});
            text.clear();
        } else {
            text += source[i];
        }
    }
    if (!text.empty()) lines.push_back({std::move(text), lineno});
    return lines;
}

// Lays out a table with a stub host and returns its output.
inline std::string Tableout(std::string_view source, bool utf8 = false) {
    Stubhost host(utf8);
    Runtable(Tablelines(source), host, false);
    return host.out;
}

struct Tablecase {
    const char* name;
    const char* source;
    const char* ascii; // the output in the C locale
    const char* utf8;  // in a UTF-8 locale: "" when the same
};

// Checks every case in both locales.
template <std::size_t N> void Checktables(const Tablecase (&cases)[N]) {
    for (const Tablecase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Tableout(c.source), c.ascii);
        EXPECT_EQ(Tableout(c.source, true), *c.utf8 != 0 ? c.utf8 : c.ascii);
    }
}

} // namespace norva
