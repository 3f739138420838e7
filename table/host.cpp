#include "table/host.h"

#include <cstdio>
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
    explicit Formatterhost(Formatter& f) : f_(f) {}
    Tablepiece Cell(std::string_view text, char font) override {
        Piece piece = Formatpiece(f_, text, font);
        return {std::move(piece.bytes), piece.width};
    }

    std::vector<Tablepiece> Block(std::string_view text, int width, char font) override {
        // A block holds the lines of the tables inside it, which each level gathers again.
        const Nestinglevel level(f_.text.block_nesting);
        if (level.beyond(Maxblocknesting)) {
            char message[64];
            std::snprintf(message, sizeof message, " text blocks nested > %d", Maxblocknesting);
            Report(f_, Warning, Positioned, message, nullptr);
            return {};
        }
        sendCommand(f_, Command::flush, Break::yes);
        // The block takes the fonts, tab stops and hyphenation of the text around the table.
        Pushenvironment(f_, Blockenvironment, NewEnvironment::copy);
        const int16_t pageoff = f_.page.Pageoff, linelen = f_.env.Linelen, indent = f_.env.Indent,
                      tempind = f_.env.Tempind;
        const int16_t fill = f_.env.Fill, adjust = f_.env.Adjust;
        const char fontnow = f_.env.Font;
        f_.page.Pageoff = 0;
        f_.env.Linelen = static_cast<int16_t>(width < 1 ? 1 : width);
        f_.env.Indent = 0;
        f_.env.Tempind = 0;
        f_.env.Fill = 1;
        f_.env.Adjust = 0;
        if (font != 0) f_.env.Font = font;
        Beginprivate(f_);
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            const std::string line(text.substr(start, end - start));
            Route(f_, line.c_str());
            start = end + 1;
        }
        // A table begun in the block ends with it: else the lines after the block would be
        // gathered again by each table nested so, in time that grows with their square.
        Endtables(f_);
        sendCommand(f_, Command::flush, Break::yes);
        Diversion lines = Takediversion(f_);
        f_.page.Pageoff = pageoff;
        f_.env.Linelen = linelen;
        f_.env.Indent = indent;
        f_.env.Tempind = tempind;
        f_.env.Fill = fill;
        f_.env.Adjust = adjust;
        f_.env.Font = fontnow;
        Popenvironment(f_);
        std::vector<Tablepiece> pieces;
        for (DivertedLine& line : lines.lines) {
            while (!line.bytes.empty() && line.bytes.back() == ' ') line.bytes.pop_back();
            pieces.push_back({std::move(line.bytes), line.width});
        }
        return pieces;
    }

    // A page of the mdoc language has no blank line before a table, only a break.
    void Gap() override {
        if (Mdocon(f_))
            sendCommand(f_, Command::flush, Break::yes);
        else if (!Blankpending(f_))
            sendCommand(f_, Command::space, Break::yes);
    }

    void Line(const Tablepiece& line, int lead) override {
        sendCommand(f_, Command::rawline, Break::yes, line.bytes.c_str(),
                    static_cast<int16_t>(lead));
    }

    void Request(std::string_view line) override {
        const std::string text(line);
        Route(f_, text.c_str());
    }

    void Warn(std::string_view message, int lineno) override {
        const int now = f_.input.Lineno;
        f_.input.Lineno = lineno;
        std::string text(1, ' ');
        text += message;
        Report(f_, Warning, Positioned, text.c_str(), nullptr);
        f_.input.Lineno = now;
    }

    int Linelength() const override { return f_.env.Linelen - f_.page.Pageoff - f_.env.Indent; }
    int Pagewidth() const override { return f_.env.Linelen - f_.page.Pageoff; }
    bool Utf8() const override { return norva::Utf8(f_); }

  private:
    Formatter& f_;
};

// The lines of one table, a bound no page reaches (see norva(7)).
constexpr std::size_t Maxtablelines = 100000;

// The table being gathered, the stage's part of the formatter.
struct TableRun final : StageState {
    std::vector<Tableline> lines;
    bool gathering = false;
};

TableRun& tableRun(Formatter& f) {
    return stagePart<TableRun>(f.stages.tables);
}

void Layout(Formatter& f, bool endmissing) {
    TableRun& run = tableRun(f);
    std::vector<Tableline> lines;
    lines.swap(run.lines);
    run.gathering = false;
    Formatterhost host(f);
    Runtable(lines, host, endmissing);
}

// A .TE line: the control character, blanks, TE, then nothing or a blank.
bool Isend(const char* line) {
    if (line[0] != '.' && line[0] != '\'') return false;
    const char* p = line + 1;
    return Readword(p) == "TE";
}

} // namespace

void Begintable(Formatter& f) {
    TableRun& run = tableRun(f);
    run.lines.clear();
    run.gathering = true;
}

bool Gatheringtable(Formatter& f) {
    return tableRun(f).gathering;
}

void Gathertableline(Formatter& f, const char* line) {
    if (Isend(line)) {
        Layout(f, false);
        return;
    }
    TableRun& run = tableRun(f);
    if (run.lines.size() >= Maxtablelines) {
        // Each table nested in a text block holds its lines: a table ends at the bound, and the
        // line goes on as the lines after a table do.
        char text[64];
        std::snprintf(text, sizeof text, " table longer than %zu lines", Maxtablelines);
        Report(f, Warning, Positioned, text, nullptr);
        Layout(f, true);
        Route(f, line);
        return;
    }
    run.lines.push_back({line, f.input.Lineno});
}

void Endtables(Formatter& f) {
    if (tableRun(f).gathering) Layout(f, true);
}

} // namespace norva
