#include "table/host.h"

#include <string>
#include <vector>

#include "base/report.h"
#include "base/state.h"
#include "input/route.h"
#include "mdoc/route.h"
#include "output/divert.h"
#include "output/pass3.h"
#include "requests/requests.h"
#include "stores/read.h"
#include "table/table.h"
#include "text/pass2.h"
#include "text/piece.h"

namespace norva {

namespace {

// The environment in which text blocks are filled.
const std::string Blockenvironment = "\x01table";

class Formatterhost : public Tablehost {
  public:
    Tablepiece Cell(std::string_view text, char font) override {
        Piece piece = Formatpiece(text, font);
        return {std::move(piece.bytes), piece.width};
    }

    std::vector<Tablepiece> Block(std::string_view text, int width, char font) override {
        sendCommand(the_formatter, Command::flush, Break::yes);
        Pushenvironment(Blockenvironment);
        const int16_t pageoff = Pageoff, linelen = Linelen, indent = Indent, tempind = Tempind;
        const int16_t fill = Fill, adjust = Adjust;
        const char fontnow = Font;
        Pageoff = 0;
        Linelen = static_cast<int16_t>(width < 1 ? 1 : width);
        Indent = 0;
        Tempind = 0;
        Fill = 1;
        Adjust = 0;
        if (font != 0) Font = font;
        Beginprivate(the_formatter);
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            const std::string line(text.substr(start, end - start));
            Route(line.c_str());
            start = end + 1;
        }
        sendCommand(the_formatter, Command::flush, Break::yes);
        Diversion lines = Takediversion(the_formatter);
        Pageoff = pageoff;
        Linelen = linelen;
        Indent = indent;
        Tempind = tempind;
        Fill = fill;
        Adjust = adjust;
        Font = fontnow;
        Popenvironment();
        std::vector<Tablepiece> pieces;
        for (DivertedLine& line : lines.lines) {
            while (!line.bytes.empty() && line.bytes.back() == ' ') line.bytes.pop_back();
            pieces.push_back({std::move(line.bytes), line.width});
        }
        return pieces;
    }

    // A page of the mdoc language has no blank line before a table, only a break.
    void Gap() override {
        if (Mdocon())
            sendCommand(the_formatter, Command::flush, Break::yes);
        else if (!Blankpending(the_formatter))
            sendCommand(the_formatter, Command::space, Break::yes);
    }

    void Line(const Tablepiece& line, int lead) override {
        sendCommand(the_formatter, Command::rawline, Break::yes, line.bytes.c_str(),
                    static_cast<int16_t>(lead));
    }

    void Request(std::string_view line) override {
        const std::string text(line);
        Route(text.c_str());
    }

    void Warn(std::string_view message, int lineno) override {
        const int now = Lineno;
        Lineno = lineno;
        std::string text(1, ' ');
        text += message;
        Report(Warning, Positioned, text.c_str(), nullptr);
        Lineno = now;
    }

    int Linelength() const override { return Linelen - Pageoff - Indent; }
    int Pagewidth() const override { return Linelen - Pageoff; }
    bool Utf8() const override { return norva::Utf8(); }
};

std::vector<Tableline> Lines;
bool Gathering = false;

void Layout(bool endmissing) {
    std::vector<Tableline> lines;
    lines.swap(Lines);
    Gathering = false;
    Formatterhost host;
    Runtable(lines, host, endmissing);
}

// A .TE line: the control character, blanks, TE, then nothing or a blank.
bool Isend(const char* line) {
    if (line[0] != '.' && line[0] != '\'') return false;
    const char* p = line + 1;
    return Readword(p) == "TE";
}

} // namespace

void Begintable() {
    Lines.clear();
    Gathering = true;
}

bool Gatheringtable() {
    return Gathering;
}

void Gathertableline(const char* line) {
    if (Isend(line)) {
        Layout(false);
        return;
    }
    Lines.push_back({line, Lineno});
}

void Endtables() {
    if (Gathering) Layout(true);
}

void Resettables() {
    Lines.clear();
    Gathering = false;
}

} // namespace norva
