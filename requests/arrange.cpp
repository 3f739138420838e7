// .^p: how the macro packages arrange the page: where the header and footer lines stand, how
// lengths and tab stops count, page numbers and titles, floating keeps and columns.
#include <algorithm>
#include <string>
#include <vector>

#include "base/report.h"
#include "base/state.h"
#include "output/divert.h"
#include "output/pass3.h"
#include "requests/requests.h"
#include "stores/interpolate.h"
#include "stores/strings.h"
#include "text/numbers.h"

namespace norva {

namespace {

constexpr int Maxlines = 100;   // the most lines a header or footer may stand from its edge
constexpr int Maxcells = 10000; // the widest distance taken, in cells (columns, their gap)

// Field n of the line as a word of its own (strings and registers interpolated).
std::string Word(Formatter& f, int16_t n, const char* line) {
    const char* field = Field(f, n, line, 1);
    return field != nullptr ? Interpolate(f, field) : std::string();
}

// Field n as a distance in whole cells of scale (a plain number counts scale each); fallback
// when it is missing or no expression.
int Cells(Formatter& f, int16_t n, const char* line, double scale, int fallback) {
    const std::string text = Word(f, n, line);
    if (text.empty()) return fallback;
    const char* p = text.c_str();
    double value = 0;
    if (!Evalexpr(f, p, scale, value)) return fallback;
    const double cells = value / scale + (value < 0 ? -0.5 : 0.5);
    return static_cast<int>(
        std::clamp(cells, -static_cast<double>(Maxcells), static_cast<double>(Maxcells)));
}

int16_t Bounded(int value) {
    return static_cast<int16_t>(value < 0 ? 0 : value > Maxlines ? Maxlines : value);
}

// The lines of the diversion name, each centred between the indent and the line length (the
// blanks it begins with left out).
void Centrelines(Formatter& f, const std::string& name) {
    const Diversion* diversion = Finddiversion(f, name);
    if (diversion == nullptr) return;
    const int room = f.env.Linelen - f.page.Pageoff - f.env.Indent;
    for (const DivertedLine& out : std::vector<DivertedLine>(diversion->lines)) {
        const std::size_t start = out.bytes.find_first_not_of(' ');
        if (start == std::string::npos) {
            sendCommand(f, Command::rawout, Break::yes, "", 0);
            continue;
        }
        const int width = out.width - static_cast<int>(start);
        const int shift = std::max(0, (room - width) / 2);
        sendCommand(f, Command::rawline, Break::yes, out.bytes.c_str() + start,
                    static_cast<int16_t>(shift));
    }
}

// The lines of the diversion name between bars, width columns from the first bar to the last:
// a line's first column (blank, left by the indent) gives way to the left bar.
void Boxlines(Formatter& f, const std::string& name, int width) {
    const Diversion* diversion = Finddiversion(f, name);
    if (diversion == nullptr || width < 2) return;
    for (const DivertedLine& out : std::vector<DivertedLine>(diversion->lines)) {
        std::string text = out.bytes;
        int columns = out.width;
        if (!text.empty() && text.front() == ' ') {
            text.erase(0, 1);
            --columns;
        }
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();
            --columns;
        }
        std::string row = "|" + text;
        if (columns < width - 2) row.append(static_cast<std::size_t>(width - 2 - columns), ' ');
        row += '|';
        sendCommand(f, Command::rawout, Break::yes, row.c_str(),
                    static_cast<int16_t>(std::max(columns, width - 2) + 2));
    }
}

} // namespace

// .^p header N, .^p footer N: the header line N lines from the top of the page, the footer
// line N from the bottom (0: in the middle of their areas); .^p footgap N: blank lines above
// footnotes and keeps at the foot of the page; .^p float NAME, .^p bottom NAME: a floating
// keep; .^p columns N WIDTH GAP, .^p column: columns, and the next column; .^p number N: the
// number of the next page; .^p hide [header|footer|both] [here]: none on the next page (the
// footer: on this one); .^p centre
// NAME: the lines of a diversion, each centred; .^p box NAME WIDTH: the lines between bars; .^p
// fromoffset 1: line and title lengths count from the page offset; .^p samenumber: the next page
// has this one's number; .^p chapter: the next page begun has its header in place of its footer;
// .^p freeze header|footer|both: a page's titles are those in force when the page before it ended;
// .^p tabsfromindent 1: tab stops count from the indent; .^p roffpage 1|0: the page of roff
// without a package (text from the first line, page traps), or the page of the packages.
void Doarrange(Formatter& f, const char* line, Break) {
    const std::string word = Word(f, 2, line);
    const double v = f.text.Scalev > 0 ? f.text.Scalev : 1;
    const double n = f.text.Scalen > 0 ? f.text.Scalen : 1;
    if (word == "header") {
        f.page.header_line = Bounded(Cells(f, 3, line, v, 0));
    } else if (word == "footer") {
        f.page.footer_line = Bounded(Cells(f, 3, line, v, 0));
    } else if (word == "footgap") {
        f.page.foot_gap = Bounded(Cells(f, 3, line, v, 0));
    } else if (word == "fromoffset") {
        // The lengths in force become lengths from the page offset.
        const bool from = Cells(f, 3, line, 1, 0) != 0;
        if (from != f.page.lengths_from_offset) {
            const int shift = from ? f.page.Pageoff : -f.page.Pageoff;
            f.env.Linelen = static_cast<int16_t>(f.env.Linelen + shift);
            f.env.Ttllen = static_cast<int16_t>(f.env.Ttllen + shift);
            for (auto& [name, env] : f.environments.saved) {
                env.Linelen = static_cast<int16_t>(env.Linelen + shift);
                env.Ttllen = static_cast<int16_t>(env.Ttllen + shift);
            }
        }
        f.page.lengths_from_offset = from;
    } else if (word == "roffpage") {
        // groff's page has no no-space mode at its start.
        f.page.roff_page = Cells(f, 3, line, 1, 0) != 0;
        if (f.page.roff_page) f.page.Nospace = 0;
        if (!f.page.roff_page) f.page.Nospace = 1;
    } else if (word == "tabsfromindent") {
        f.page.tabs_from_indent = Cells(f, 3, line, 1, 0) != 0;
    } else if (word == "float" || word == "bottom") {
        // The line being collected stays: a keep is set apart from the text around it.
        const std::string name = Word(f, 3, line);
        if (Placefloat(f, name, word == "float" ? FloatPlace::here : FloatPlace::bottom))
            Setdiverted(f, name);
    } else if (word == "centre") {
        sendCommand(f, Command::flush, Break::yes);
        Centrelines(f, Word(f, 3, line));
    } else if (word == "box") {
        sendCommand(f, Command::flush, Break::yes);
        Boxlines(f, Word(f, 3, line), Cells(f, 4, line, n, 0));
    } else if (word == "number") {
        // The number of the next page, or of this one while its top is still to come.
        const int number = Cells(f, 3, line, 1, f.page.Pageno + 1);
        const auto bounded = static_cast<int16_t>(std::clamp(number, -9999, 9999));
        if (f.page.Pline == 1) {
            f.page.Pageno = bounded;
        } else {
            f.page.next_number_set = true;
            f.page.next_number = bounded;
        }
    } else if (word == "samenumber") {
        // The page after this one has its number: this one is not counted.
        f.page.next_number_set = true;
        f.page.next_number = f.page.Pageno;
    } else if (word == "freeze") {
        const std::string what = Word(f, 3, line);
        if (what == "header" || what == "both") f.page.freeze_header = true;
        if (what == "footer" || what == "both") f.page.freeze_footer = true;
    } else if (word == "chapter") {
        f.page.header_below_next = true;
    } else if (word == "hide") {
        const std::string what = Word(f, 3, line);
        const bool both = what.empty() || what == "both";
        // "here": the footer of this page, whose top is written already.
        if (Word(f, 4, line) == "here" && f.page.Pline != 1) {
            if (both || what == "footer") f.page.footer_hidden = true;
        } else {
            if (both || what == "header") f.page.hide_next_header = true;
            if (both || what == "footer") f.page.hide_next_footer = true;
        }
    } else if (word == "columns") {
        sendCommand(f, Command::flush, Break::yes);
        Setcolumns(f, Cells(f, 3, line, 1, 1), Cells(f, 4, line, n, 0), Cells(f, 5, line, n, 0));
    } else if (word == "column") {
        sendCommand(f, Command::flush, Break::yes);
        Nextcolumn(f);
    } else {
        Report(f, Warning, Positioned, " unknown arrangement", nullptr);
    }
}

} // namespace norva
