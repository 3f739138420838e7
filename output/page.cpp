#include "output/page.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/chars.h"
#include "base/formatter.h"
#include "base/patterns.h"
#include "base/traps.h"
#include "base/utf8.h"
#include "output/divert.h"
#include "output/grid.h"
#include "output/pages.h"
#include "output/pass3.h"
#include "stores/builtin.h"
#include "stores/registers.h"
#include "stores/strings.h"

namespace norva {

namespace {

constexpr int Maxfinalpages = 100; // pages that traps may begin after the end of the input

// The first line of the footer area: the bottom of the page is due once Pline reaches it.
int Footstart(const Formatter& f) {
    return f.page.Pagelen + 1 - f.page.Footmarg;
}

// The first line of the text area. Continuous rendering keeps Pline there after each line, so
// that the page never ends and a need is measured against a whole text area.
int16_t Texttop(const Formatter& f) {
    return static_cast<int16_t>(f.page.Headmarg > 0 ? f.page.Headmarg + 1 : 2);
}

void Newline(Formatter& f) {
    Putchr(f, '\n');
    ++f.page.Pline;
}

// The first line below the text area: the footnote area, or the footer area without one. The
// one long page of continuous rendering sets its footnotes at the end and keeps its text area.
int Textend(const Formatter& f) {
    if (f.page.Continuous != 0) return Footstart(f);
    const std::size_t notes = f.output.footnotes.placed.size();
    const std::size_t keeps = f.output.floats.bottom.size();
    // The gap kept above the foot of the page grows by a line when keeps and footnotes share
    // it, as groff's me sets them.
    const int both = notes > 0 && keeps > 0 && f.page.foot_gap > 0 ? 1 : 0;
    const int gap = notes + keeps == 0 ? 0 : f.page.foot_gap + both;
    return Footstart(f) - static_cast<int>(notes + keeps) - gap;
}

void Writecolumns(Formatter& f, int rows);

// The lines held since a mark, as they stand.
void Writemarked(Formatter& f) {
    Writecolumns(f, 0);
    f.output.columns = ColumnState{};
}

// The traps at the line the text of the page has reached are due (none while .vpt 0).
void Springat(Formatter& f, int line) {
    if (!f.page.traps_enabled) return;
    for (const PageTrap& trap : f.page.traps) {
        if (Trapline(f.page, trap) != line) continue;
        f.page.sprung.push_back(trap.macro);
        ++f.page.sprung_count;
    }
}

// The roff page ends once its text reaches the page length: the next one is due at once. The
// lines held since a mark are written.
void Endroffpage(Formatter& f) {
    if (f.output.columns.marked) Writemarked(f);
    f.page.Pline = 1;
    ++f.page.Pageno;
    if (f.page.next_number_set) f.page.Pageno = f.page.next_number;
    f.page.next_number_set = false;
    f.page.page_begun = false;
    f.page.next_page_due = true;
    ++f.page.sprung_count;
    ++f.page.page_ends;
    if (!f.output.adjust_alternates) f.env.Adjdir = 1;
}

// A line has been written on the roff page: the traps of the line it reached, and the end of
// the page at its length.
void Roffbottom(Formatter& f) {
    const int line = f.page.Pline - 1;
    if (line < f.page.Pagelen) Springat(f, line);
    if (line >= f.page.Pagelen) Endroffpage(f);
}

// The roff page's top: its first line is written now; the traps of its top wait for the input
// pass, if the page did not begin before.
void Rofftop(Formatter& f) {
    if (f.page.page_begun) return;
    f.page.page_begun = true;
    f.page.next_page_due = false;
    f.page.Prtpage = Isselpage(f, f.page.Pageno);
    f.page.Firstpg = 0;
    Springat(f, 0);
}

// Moves up to n lines of the carried ones to this page, the separator before the first.
void Place(Formatter& f, std::size_t n) {
    if (n == 0) return;
    Footnotes& notes = f.output.footnotes;
    if (notes.placed.empty() && !notes.separator.empty()) notes.placed.push_back(notes.separator);
    for (std::size_t i = 0; i < n && !notes.carried.empty(); ++i) {
        notes.placed.push_back(std::move(notes.carried.front()));
        notes.carried.pop_front();
    }
}

// The room for footnote lines on this page when the next text line is written at line from:
// that line stays in the text area, and a first footnote brings its separator.
std::size_t Footroom(const Formatter& f, int from) {
    const Footnotes& notes = f.output.footnotes;
    const bool first = notes.placed.empty() && !notes.separator.empty();
    // The first footnote of a page brings the gap kept above the foot (or its line more).
    int gap = 0;
    if (notes.placed.empty() && f.page.foot_gap > 0)
        gap = f.output.floats.bottom.empty() ? f.page.foot_gap : 1;
    const int room = Textend(f) - from - 1 - (first ? 1 : 0) - gap;
    return room > 0 ? static_cast<std::size_t>(room) : 0;
}

// At the top of a page the carried lines come first; at least one, so that a footnote longer
// than any page still ends. Footnotes added before the top was written have taken this page.
void Placecarried(Formatter& f, int from) {
    if (f.output.footnotes.carried.empty() || !f.output.footnotes.placed.empty()) return;
    Place(f, std::max<std::size_t>(1, Footroom(f, from)));
}

void Putfootnotes(Formatter& f) {
    for (const std::string& line : f.output.floats.bottom) {
        Putstr(f, line.data(), static_cast<int>(line.size()));
        Newline(f);
    }
    f.output.floats.bottom.clear();
    for (const std::string& line : f.output.footnotes.placed) {
        Putstr(f, line.data(), static_cast<int>(line.size()));
        Newline(f);
    }
    f.output.footnotes.placed.clear();
}

// The left, centre and right part with the page number, spread over the whole line length.
void Hfline(Formatter& f, const char* left, const char* centre, const char* right) {
    const int wl = Putpart(f, left, f.page.Pageno, 0, nullptr);
    const int wc = Putpart(f, centre, f.page.Pageno, 0, nullptr);
    const int wr = Putpart(f, right, f.page.Pageno, 0, nullptr);
    // The peers spread them over the title length, as .tl does, centre the centre part on the
    // line with at least one blank on either side, and write no blanks that nothing follows.
    const bool peer = f.language.rules.peer_layout;
    const int length = peer ? f.env.Ttllen : f.env.Linelen;
    const int w = wl + wc + wr + 2;
    int g1 = (length - w - f.page.Pageoff) / 2 + 1;
    int g2 = length - f.page.Pageoff - w - g1 + 2;
    if (peer) {
        const int width = length - f.page.Pageoff;
        g1 = std::max(1, (width - wc + 1) / 2 - wl);
        g2 = std::max(1, width - wr - (wl + g1 + wc));
    }
    const bool hascentre = !peer || wc > 0;
    const bool hasright = !peer || wr > 0;
    const bool hasleft = !peer || wl > 0;
    if (hasleft || hascentre || hasright) Putblanks(f, f.page.Pageoff);
    Putpart(f, left, f.page.Pageno, 1, nullptr);
    if (hascentre || hasright) Putblanks(f, g1);
    Putpart(f, centre, f.page.Pageno, 1, nullptr);
    if (hasright) Putblanks(f, g2);
    Putpart(f, right, f.page.Pageno, 1, nullptr);
    Newline(f);
}

// The line being written into the current column ends there, if it holds anything.
void Holdline(Formatter& f) {
    ColumnState& columns = f.output.columns;
    if (columns.line.empty()) return;
    Holdbytes(f, "\n", 1);
}

// Writes the rows of the columns held (rows of them at least, blank when short), each column
// width + gap right of the one before, and holds nothing more.
void Writecolumns(Formatter& f, int rows) {
    ColumnState& columns = f.output.columns;
    if (!columns.holding) return;
    Holdline(f);
    columns.holding = false;
    std::size_t most = static_cast<std::size_t>(std::max(rows, 0));
    for (const auto& column : columns.held) most = std::max(most, column.size());
    std::string row;
    for (std::size_t r = 0; r < most; ++r) {
        row.clear();
        int width = 0;
        for (std::size_t c = 0; c < columns.held.size(); ++c) {
            if (r >= columns.held[c].size() || columns.held[c][r].empty()) continue;
            const int at = static_cast<int>(c) * (columns.width + columns.gap);
            if (width < at) row.append(static_cast<std::size_t>(at - width), ' ');
            const std::string& text = columns.held[c][r];
            row += text;
            width = std::max(width, at) + Devicewidth(f.device, text.data(), text.size());
        }
        while (!row.empty() && row.back() == ' ') row.pop_back();
        Putstr(f, row.data(), static_cast<int>(row.size()));
        Putchr(f, '\n');
    }
    columns.held.clear();
    columns.current = 0;
}

// The column ends: its footnotes at its foot, and the next column begins at the top of the
// first, without space as a page does, with the footnotes carried first.
void Nextcolumnstarts(Formatter& f) {
    ColumnState& columns = f.output.columns;
    Holdline(f);
    Putfootnotes(f);
    Holdline(f);
    ++columns.current;
    f.page.Pline = static_cast<int16_t>(columns.top);
    f.page.Nospace = 1;
    Placecarried(f, columns.top);
}

// The floating keeps waiting, at the top of the page: each that fits in what is left of the
// text area, in order, the first even when it does not (as much of it as the page holds, and a
// line at least, so that a page too short for any text still moves it on; the rest waits for
// the next). A blank line that begins a keep is dropped after one that ends another.
void Placewaiting(Formatter& f) {
    auto& waiting = f.output.floats.waiting;
    bool first = true;
    bool blank_before = false;
    while (!waiting.empty()) {
        std::vector<std::string>& keep = waiting.front();
        const bool drop = blank_before && !keep.empty() && keep.front().empty();
        const int need = static_cast<int>(keep.size()) - (drop ? 1 : 0);
        if (!first && f.page.Pline + need > Textend(f)) return;
        const std::size_t start = drop ? 1 : 0;
        std::size_t i = start;
        for (; i < keep.size() && (f.page.Pline < Textend(f) || (first && i == start)); ++i) {
            Putstr(f, keep[i].data(), static_cast<int>(keep[i].size()));
            Newline(f);
        }
        if (i < keep.size()) {
            keep.erase(keep.begin(), keep.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
        blank_before = !keep.empty() && keep.back().empty();
        waiting.pop_front();
        first = false;
    }
}

} // namespace

int Devicewidth(const DeviceState& device, const char* bytes, std::size_t n) {
    int width = 0;
    for (std::size_t i = 0; i < n;) {
        if (device.Devtype != 0) {
            bool escape = false;
            for (const auto& [str, len] : {std::pair{device.Boldstr.get(), device.Boldlen},
                                           std::pair{device.Itstr.get(), device.Itlen},
                                           std::pair{device.Bistr.get(), device.Bilen},
                                           std::pair{device.Romstr.get(), device.Romlen}}) {
                if (str != nullptr && len > 0 && i + len <= n &&
                    std::memcmp(bytes + i, str, static_cast<std::size_t>(len)) == 0) {
                    i += static_cast<std::size_t>(len);
                    escape = true;
                    break;
                }
            }
            if (escape) continue;
        }
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\b' || bytes[i] == Backmotion) {
            --width;
            ++i;
        } else if (byte < 0x80) {
            ++width;
            ++i;
        } else {
            const Decoded d = Decode(std::string_view(bytes, n), i);
            width += Width(d.code);
            i += static_cast<std::size_t>(d.length);
        }
    }
    return width;
}

namespace {

// The width of n bytes of a part: its bytes in the specified language, its columns in the
// extended one.
std::size_t Partwidth(const Formatter& f, const char* bytes, std::size_t n) {
    if (!f.language.rules.encoded_input) return n;
    const int width = Devicewidth(f.device, bytes, n);
    return width > 0 ? static_cast<std::size_t>(width) : 0;
}

} // namespace

int16_t Putpart(Formatter& f, const char* part, int16_t pageno, int16_t put, char** dest) {
    if (part == nullptr) return 0;
    const char* percent = f.page.page_char != '\0' ? std::strchr(part, f.page.page_char) : nullptr;
    std::size_t head = percent ? static_cast<std::size_t>(percent - part) : std::strlen(part);
    std::array<char, 32> digits{};
    int ndigits = 0;
    const char* tail = "";
    if (percent) {
        ndigits = std::snprintf(digits.data(), digits.size(), "%d", pageno);
        tail = percent + 1;
        // The page number in the format .af gave the register %, when it has one.
        const int row = Findnum(f, "%");
        if (row >= 0 && f.stores.Regtab[static_cast<std::size_t>(row)].format) {
            const std::string text =
                Formatnumber(pageno, f.stores.Regtab[static_cast<std::size_t>(row)].format.get());
            ndigits = static_cast<int>(std::min(text.size(), digits.size()));
            std::memcpy(digits.data(), text.data(), static_cast<std::size_t>(ndigits));
        }
    }
    std::size_t taillen = std::strlen(tail);
    if (put != 0) {
        auto emit = [&f, dest](const char* bytes, std::size_t n) {
            if (dest == nullptr) {
                for (std::size_t i = 0; i < n; ++i) Putchr(f, bytes[i]);
            } else {
                std::memcpy(*dest, bytes, n);
                *dest += n;
            }
        };
        emit(part, head);
        emit(digits.data(), static_cast<std::size_t>(ndigits));
        emit(tail, taillen);
    }
    return static_cast<int16_t>(Partwidth(f, part, head) + static_cast<std::size_t>(ndigits) +
                                Partwidth(f, tail, taillen));
}

namespace {

// The three parts of the header (footer false) or the footer of page number: those of its
// parity once they are set, else the plain ones.
std::array<const char*, 3> Titleparts(const Formatter& f, bool header, int number) {
    const bool even = number % 2 == 0;
    const std::size_t title = (even ? 0 : 2) + (header ? 0 : 1);
    if (f.page.parity_set[title]) {
        const std::size_t first = (even ? 0 : 6) + (header ? 0 : 3);
        const auto& parts = f.page.parity_parts;
        return {parts[first].get(), parts[first + 1].get(), parts[first + 2].get()};
    }
    if (header) return {f.page.LH.get(), f.page.CH.get(), f.page.RH.get()};
    return {f.page.LF.get(), f.page.CF.get(), f.page.RF.get()};
}

// The title kept for a page (.^p freeze): the parts in force as the page before it ended.
Frozentitle Freeze(const Formatter& f, bool header, int number) {
    Frozentitle frozen;
    const auto parts = Titleparts(f, header, number);
    for (std::size_t i = 0; i < parts.size(); ++i)
        frozen.parts[i] = parts[i] != nullptr ? parts[i] : "";
    frozen.set = true;
    return frozen;
}

// The parts of this page's header or footer: those frozen for it, else those in force.
std::array<const char*, 3> Pagetitle(Formatter& f, bool header) {
    Frozentitle& frozen = header ? f.page.frozen_header : f.page.frozen_footer;
    const bool freezes = header ? f.page.freeze_header : f.page.freeze_footer;
    if (freezes && !frozen.set) frozen = Freeze(f, header, f.page.Pageno);
    if (!freezes) return Titleparts(f, header, f.page.Pageno);
    return {frozen.parts[0].c_str(), frozen.parts[1].c_str(), frozen.parts[2].c_str()};
}

// The blank lines above the header line: as many as the package's place for it asks, within
// the header area, or half the area above the middle.
int Headerskip(const Formatter& f) {
    if (f.page.header_line > 0)
        return std::min<int>(f.page.header_line, std::max<int>(f.page.Headmarg, 1)) - 1;
    return (f.page.Headmarg - 1) / 2;
}

} // namespace

void Pagetop(Formatter& f) {
    if (f.page.roff_page) return Rofftop(f);
    int16_t wasfirst = f.page.Firstpg;
    f.page.Prtpage = Isselpage(f, f.page.Pageno);
    if (f.page.Prtpage != 0) {
        if (f.page.Firstpg == 0) Putchr(f, '\f');
        f.page.Firstpg = 0;
    }
    for (int i = Headerskip(f); i > 0; --i) Newline(f);
    // A header or footer hidden for the next page (.^p hide) is hidden on this one.
    // A chapter's first page (.^p chapter) has its header in the footer's place.
    f.page.header_below = f.page.header_below_next;
    f.page.header_below_next = false;
    const bool hidden = f.page.hide_next_header || f.page.header_below;
    f.page.hide_next_header = false;
    f.page.footer_hidden = f.page.hide_next_footer;
    f.page.hide_next_footer = false;
    // The footer of a page whose titles freeze is the one in force as it begins, at the latest.
    if (f.page.freeze_footer) Pagetitle(f, false);
    const auto header = Pagetitle(f, true);
    if ((f.page.Fph != 0 || wasfirst == 0) && !hidden) {
        Hfline(f, header[0], header[1], header[2]);
    } else {
        Newline(f);
    }
    while (f.page.Pline <= f.page.Headmarg) Newline(f);
    Placecarried(f, Texttop(f));
    Placewaiting(f);
    ColumnState& columns = f.output.columns;
    if (columns.count > 1) {
        columns.top = f.page.Pline;
        columns.holding = true;
    }
}

// The footer area from its first line: the footer line between blank lines, up to the last line
// of the page, which is not written; then a new page begins.
void Footarea(Formatter& f) {
    int skip = (f.page.Footmarg - 1) / 2;
    if (f.page.footer_line > 0) skip = std::max(0, f.page.Footmarg - f.page.footer_line);
    for (int i = 0; i < skip; ++i) Newline(f);
    if (f.page.footer_hidden) {
        Newline(f);
    } else {
        const auto parts = Pagetitle(f, f.page.header_below);
        Hfline(f, parts[0], parts[1], parts[2]);
    }
    f.page.footer_hidden = false;
    f.page.header_below = false;
    while (f.page.Pline < f.page.Pagelen) Newline(f);
    f.page.Pline = 1;
    ++f.page.Pageno;
    if (f.page.next_number_set) f.page.Pageno = f.page.next_number;
    f.page.next_number_set = false;
    // The next page's titles, when they freeze, are those in force as this page ends.
    f.page.frozen_header = {};
    f.page.frozen_footer = {};
    if (f.page.freeze_header) f.page.frozen_header = Freeze(f, true, f.page.Pageno);
    if (f.page.freeze_footer) f.page.frozen_footer = Freeze(f, false, f.page.Pageno);
    f.page.Nospace = 1;
    if (!f.output.adjust_alternates) f.env.Adjdir = 1;
}

void Pagebottom(Formatter& f) {
    if (f.page.roff_page) return Roffbottom(f);
    if (f.page.Continuous != 0) {
        f.page.Pline = Texttop(f);
        return;
    }
    if (f.page.Pline < Textend(f)) return;
    ColumnState& columns = f.output.columns;
    if (columns.holding && columns.current + 1 < columns.count) {
        Nextcolumnstarts(f);
        return;
    }
    // In columns the footnotes go at the foot of the last one.
    if (columns.holding) {
        Holdline(f);
        Putfootnotes(f);
    }
    Writecolumns(f, Textend(f) - columns.top);
    Putfootnotes(f);
    // The gap below the footnotes, down to the footer area.
    while (f.page.Pline < Footstart(f)) Newline(f);
    Footarea(f);
}

void Finishpages(Formatter& f) {
    if (f.page.roff_page) {
        // The page begun (or due: the text ended at the foot of the last) is filled to its
        // end, its traps sprung; one that a trap begins again is filled too, a bounded number
        // of times.
        Runtraps(f);
        if (f.page.next_page_due) Beginpage(f);
        f.page.input_ended = true;
        for (int round = 0; round < Maxfinalpages && f.page.page_begun; ++round) Ejectpage(f);
        if (f.output.columns.marked) Writemarked(f);
        return;
    }
    if (f.page.Continuous == 0) {
        // The columns of the last page are set, and floating keeps and footnotes carried past
        // the last line of text get pages of their own.
        Writecolumns(f, 0);
        f.output.columns = ColumnState{};
        while (!f.output.floats.waiting.empty()) {
            if (f.page.Pline == 1) Pagetop(f);
            Pagefill(f, 0);
            Pagebottom(f);
        }
        while (!f.output.footnotes.carried.empty()) {
            if (f.page.Pline == 1) Pagetop(f);
            Pagefill(f, 0);
            Pagebottom(f);
        }
        return;
    }
    if (f.page.Pline == 1) Pagetop(f);
    Placewaiting(f);
    Place(f, f.output.footnotes.carried.size());
    Putfootnotes(f);
    f.page.Pline = static_cast<int16_t>(Footstart(f));
    Footarea(f);
}

void Addfootnote(Formatter& f, const std::string& name, std::string_view separator) {
    const Diversion* diversion = Finddiversion(f, name);
    if (diversion == nullptr || diversion->lines.empty()) return;
    Footnotes& notes = f.output.footnotes;
    notes.separator = separator;
    // Behind lines already carried, a footnote waits too: the order stays that of the text.
    const bool waiting = !notes.carried.empty();
    for (const DivertedLine& line : diversion->lines) notes.carried.push_back(line.bytes);
    if (waiting) return;
    if (f.page.Continuous != 0) {
        Place(f, notes.carried.size());
        return;
    }
    Place(f, Footroom(f, std::max<int>(f.page.Pline, Texttop(f))));
}

void Runtraps(Formatter& f) {
    if (!f.page.sprung.empty() && f.page.call_traps != nullptr) f.page.call_traps(f);
}

void Beginpage(Formatter& f) {
    if (f.page.page_begun || Diverting(f)) return;
    Rofftop(f);
    Runtraps(f);
}

void Ejectpage(Formatter& f) {
    Beginpage(f);
    Runtraps(f); // those the break before sprang
    const int ends = f.page.page_ends;
    while (f.page.page_ends == ends) {
        Newline(f);
        Roffbottom(f);
        Runtraps(f);
    }
}

void Spacetotrap(Formatter& f, int lines) {
    Beginpage(f);
    if (Trapdistance(f.page) >= lines) return;
    const int sprung = f.page.sprung_count;
    while (f.page.sprung_count == sprung) {
        Newline(f);
        Roffbottom(f);
    }
    Runtraps(f);
}

bool Needfits(const Formatter& f, int16_t n) {
    return f.page.Pline + n < Textend(f);
}

bool Lastline(const Formatter& f) {
    if (Diverting(f) || f.page.Continuous != 0) return false;
    const int line = f.page.Pline == 1 ? Texttop(f) : f.page.Pline;
    return line + std::max<int>(f.env.Vspace, 1) >= Textend(f);
}

void Pagefill(Formatter& f, int need) {
    if (f.page.Continuous != 0) return;
    ColumnState& columns = f.output.columns;
    // A need that no column could meet (a new page) fills the columns left too.
    const bool page = columns.holding && need >= Textend(f) - columns.top;
    while (f.page.Pline < Textend(f)) Newline(f);
    if (!page) return;
    while (columns.current + 1 < columns.count) {
        Nextcolumnstarts(f);
        while (f.page.Pline < Textend(f)) Newline(f);
    }
}

bool Placefloat(Formatter& f, const std::string& name, FloatPlace place) {
    const Diversion* diversion = Finddiversion(f, name);
    if (diversion == nullptr || diversion->lines.empty()) return false;
    if (Diverting(f) || f.page.Continuous != 0) return true;
    Floats& floats = f.output.floats;
    const auto n = static_cast<int>(diversion->lines.size());
    const int from = std::max<int>(f.page.Pline, Texttop(f));
    if (place == FloatPlace::here && from + n < Textend(f)) return true;
    // A keep held for later is a copy, counted with the diversions.
    std::vector<std::string> lines;
    for (const DivertedLine& line : diversion->lines) {
        Accountdiverted(f, static_cast<long>(line.bytes.size() + sizeof(std::string)));
        lines.push_back(line.bytes);
    }
    if (place == FloatPlace::bottom && floats.waiting.empty()) {
        // At the foot of this page, above its footnotes, when the page keeps room for the line
        // being written; a blank line between two keeps is set once.
        if (!floats.bottom.empty() && floats.bottom.back().empty() && lines.front().empty())
            lines.erase(lines.begin());
        const bool notes = !f.output.footnotes.placed.empty();
        const int gap = floats.bottom.empty() ? (notes ? 1 : f.page.foot_gap) : 0;
        if (from + static_cast<int>(lines.size()) + gap < Textend(f)) {
            floats.bottom.insert(floats.bottom.end(), lines.begin(), lines.end());
            return false;
        }
        lines.clear();
        for (const DivertedLine& line : diversion->lines) lines.push_back(line.bytes);
    }
    floats.waiting.push_back(std::move(lines));
    return false;
}

void Setcolumns(Formatter& f, int count, int width, int gap) {
    ColumnState& columns = f.output.columns;
    if (Diverting(f) || f.page.Continuous != 0) return;
    // The rows held so far are written, and the text goes on under the longest column.
    if (columns.holding) {
        Holdline(f);
        std::size_t most = 0;
        for (const auto& column : columns.held) most = std::max(most, column.size());
        const int top = columns.top;
        Writecolumns(f, 0);
        f.page.Pline = static_cast<int16_t>(top + static_cast<int>(most));
    }
    columns = ColumnState{};
    if (count < 2 || width < 1) return;
    columns.count = std::min(count, 16);
    columns.width = width;
    columns.gap = std::max(gap, 0);
    if (f.page.Pline != 1) {
        columns.top = f.page.Pline;
        columns.holding = true;
    }
}

void Nextcolumn(Formatter& f) {
    if (Diverting(f) || f.page.Pline == 1) return;
    Pagefill(f, 0);
    Pagebottom(f);
}

namespace {

// A line written again over a held one: both on one grid, where a character set in a cell that
// holds one already overstrikes it and a blank leaves the cell as it was, as groff's terminal
// driver sets them.
void Overstrike(const Formatter& f, std::string& held, const std::string& line) {
    if (line.empty()) return;
    std::string both = held;
    both.append(static_cast<std::size_t>(Devicewidth(f.device, held.data(), held.size())),
                Backmotion);
    both += line;
    Setongrid(f.device, both, held);
    while (!held.empty() && held.back() == ' ') held.pop_back();
}

} // namespace

void Holdbytes(Formatter& f, const char* bytes, std::size_t n) {
    ColumnState& columns = f.output.columns;
    for (std::size_t i = 0; i < n; ++i) {
        if (bytes[i] != '\n') {
            columns.line += bytes[i];
            continue;
        }
        if (columns.held.size() <= static_cast<std::size_t>(columns.current))
            columns.held.resize(static_cast<std::size_t>(columns.current) + 1);
        auto& column = columns.held[static_cast<std::size_t>(columns.current)];
        // A row past the top of this column's line is where the page has put it.
        const auto row = static_cast<std::size_t>(std::max(0, f.page.Pline - columns.top));
        if (column.size() < row) column.resize(row);
        if (column.size() == row)
            column.push_back(std::move(columns.line));
        else if (columns.marked)
            Overstrike(f, column[row], columns.line);
        else
            column[row] = std::move(columns.line);
        columns.line.clear();
    }
}

void Holdfrommark(Formatter& f) {
    ColumnState& columns = f.output.columns;
    if (!f.page.roff_page || Diverting(f) || f.device.Devtype != 0) return;
    if (columns.holding && !columns.marked) return; // columns hold the page already
    Rofftop(f);
    if (columns.marked) return;
    columns = ColumnState{};
    columns.holding = true;
    columns.marked = true;
    columns.top = f.page.Pline;
}

void Backup(Formatter& f, int line) {
    const ColumnState& columns = f.output.columns;
    if (!columns.marked || Diverting(f)) return;
    f.page.Pline = static_cast<int16_t>(std::clamp<int>(line, columns.top, f.page.Pline));
}

void Puttitle(Formatter& f, const char* title) {
    if (title) Putstr(f, title, static_cast<int>(std::strlen(title)));
    Newline(f);
}

void Setpart(Formatter& f, PagePart part, const char* text) {
    const std::array<Strptr*, 6> parts{&f.page.LH, &f.page.CH, &f.page.RH, &f.page.LF,
                                       &f.page.CF, &f.page.RF}; // in the order of PagePart
    const auto index = static_cast<std::size_t>(part);
    Strptr& stored = index < parts.size() ? *parts[index] : f.page.parity_parts[index - 6];
    // A part of even or odd pages sets its title in force for them.
    if (index >= parts.size()) f.page.parity_set[(index - 6) / 3] = true;
    Freestr(stored);
    if (text) stored = Newstr(f, text);
}

} // namespace norva
