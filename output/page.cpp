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
#include "base/utf8.h"
#include "output/divert.h"
#include "output/pages.h"
#include "output/pass3.h"
#include "stores/strings.h"

namespace norva {

namespace {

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
    return Footstart(f) - static_cast<int>(f.output.footnotes.placed.size());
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
    const int room = Textend(f) - from - 1 - (first ? 1 : 0);
    return room > 0 ? static_cast<std::size_t>(room) : 0;
}

// At the top of a page the carried lines come first; at least one, so that a footnote longer
// than any page still ends. Footnotes added before the top was written have taken this page.
void Placecarried(Formatter& f) {
    if (f.output.footnotes.carried.empty() || !f.output.footnotes.placed.empty()) return;
    Place(f, std::max<std::size_t>(1, Footroom(f, Texttop(f))));
}

void Putfootnotes(Formatter& f) {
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
    // The extended language spreads them over the title length, as .tl does.
    const int length = f.language.Extended ? f.env.Ttllen : f.env.Linelen;
    const int w = wl + wc + wr + 2;
    int g1 = (length - w - f.page.Pageoff) / 2 + 1;
    int g2 = length - f.page.Pageoff - w - g1 + 2;
    if (f.language.Extended) {
        // The centre part centred on the line, as a title line sets it, with at least one
        // blank on either side.
        const int width = length - f.page.Pageoff;
        g1 = std::max(1, (width - wc + 1) / 2 - wl);
        g2 = std::max(1, width - wr - (wl + g1 + wc));
    }
    // The extended language writes no blanks that nothing follows.
    const bool hascentre = !f.language.Extended || wc > 0;
    const bool hasright = !f.language.Extended || wr > 0;
    const bool hasleft = !f.language.Extended || wl > 0;
    if (hasleft || hascentre || hasright) Putblanks(f, f.page.Pageoff);
    Putpart(f, left, f.page.Pageno, 1, nullptr);
    if (hascentre || hasright) Putblanks(f, g1);
    Putpart(f, centre, f.page.Pageno, 1, nullptr);
    if (hasright) Putblanks(f, g2);
    Putpart(f, right, f.page.Pageno, 1, nullptr);
    Newline(f);
}

} // namespace

int Devicewidth(const DeviceState& device, const char* bytes, std::size_t n) {
    int width = 0;
    for (std::size_t i = 0; i < n;) {
        if (device.Devtype != 0) {
            bool escape = false;
            for (const auto& [str, len] : {std::pair{device.Boldstr.get(), device.Boldlen},
                                           std::pair{device.Itstr.get(), device.Itlen},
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
    if (!f.language.Extended) return n;
    const int width = Devicewidth(f.device, bytes, n);
    return width > 0 ? static_cast<std::size_t>(width) : 0;
}

} // namespace

int16_t Putpart(Formatter& f, const char* part, int16_t pageno, int16_t put, char** dest) {
    if (part == nullptr) return 0;
    const char* percent = f.page.page_char != '\0' ? std::strchr(part, f.page.page_char) : nullptr;
    std::size_t head = percent ? static_cast<std::size_t>(percent - part) : std::strlen(part);
    std::array<char, 8> digits{};
    int ndigits = 0;
    const char* tail = "";
    if (percent) {
        ndigits = std::snprintf(digits.data(), digits.size(), "%d", pageno);
        tail = percent + 1;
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

void Pagetop(Formatter& f) {
    int16_t wasfirst = f.page.Firstpg;
    f.page.Prtpage = Isselpage(f, f.page.Pageno);
    if (f.page.Prtpage != 0) {
        if (f.page.Firstpg == 0) Putchr(f, '\f');
        f.page.Firstpg = 0;
    }
    for (int i = 0; i < (f.page.Headmarg - 1) / 2; ++i) Newline(f);
    if (f.page.Fph != 0 || wasfirst == 0) {
        Hfline(f, f.page.LH.get(), f.page.CH.get(), f.page.RH.get());
    } else {
        Newline(f);
    }
    while (f.page.Pline <= f.page.Headmarg) Newline(f);
    Placecarried(f);
}

// The footer area from its first line: the footer line between blank lines, up to the last line
// of the page, which is not written; then a new page begins.
void Footarea(Formatter& f) {
    for (int i = 0; i < (f.page.Footmarg - 1) / 2; ++i) Newline(f);
    Hfline(f, f.page.LF.get(), f.page.CF.get(), f.page.RF.get());
    while (f.page.Pline < f.page.Pagelen) Newline(f);
    f.page.Pline = 1;
    ++f.page.Pageno;
    if (f.page.next_pageno != 0) f.page.Pageno = f.page.next_pageno; // .pn
    f.page.next_pageno = 0;
    f.page.Nospace = 1;
    if (f.output.adjust_restarts) f.env.Adjdir = 1;
}

void Pagebottom(Formatter& f) {
    if (f.page.Continuous != 0) {
        f.page.Pline = Texttop(f);
        return;
    }
    if (f.page.Pline < Textend(f)) return;
    Putfootnotes(f);
    Footarea(f);
}

void Finishpages(Formatter& f) {
    if (f.page.Continuous == 0) {
        // Footnotes carried past the last line of text get pages of their own.
        while (!f.output.footnotes.carried.empty()) {
            if (f.page.Pline == 1) Pagetop(f);
            Pagefill(f);
            Pagebottom(f);
        }
        return;
    }
    if (f.page.Pline == 1) Pagetop(f);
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

bool Needfits(const Formatter& f, int16_t n) {
    return f.page.Pline + n < Textend(f);
}

void Pagefill(Formatter& f) {
    if (f.page.Continuous != 0) return;
    while (f.page.Pline < Textend(f)) Newline(f);
}

void Puttitle(Formatter& f, const char* title) {
    if (title) Putstr(f, title, static_cast<int>(std::strlen(title)));
    Newline(f);
}

void Setpart(Formatter& f, PagePart part, const char* text) {
    const std::array<Strptr*, 6> parts{&f.page.LH, &f.page.CH, &f.page.RH, &f.page.LF,
                                       &f.page.CF, &f.page.RF}; // in the order of PagePart
    Strptr& stored = *parts[static_cast<std::size_t>(part)];
    Freestr(stored);
    if (text) stored = Newstr(f, text);
}

} // namespace norva
