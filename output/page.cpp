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

#include "base/patterns.h"
#include "base/state.h"
#include "base/utf8.h"
#include "output/divert.h"
#include "output/pages.h"
#include "output/pass3.h"
#include "stores/strings.h"

namespace norva {

namespace {

// The first line of the footer area: the bottom of the page is due once Pline reaches it.
int Footstart() {
    return Pagelen + 1 - Footmarg;
}

// The first line of the text area. Continuous rendering keeps Pline there after each line, so
// that the page never ends and a need is measured against a whole text area.
int16_t Texttop() {
    return static_cast<int16_t>(Headmarg > 0 ? Headmarg + 1 : 2);
}

void Newline() {
    Putchr('\n');
    ++Pline;
}

// The footnote area: lines set at the foot of the page, above the footer area, the text area
// ending that much higher. Lines that do not fit wait for the next page.
struct Footnotes {
    std::vector<std::string> placed; // the lines of this page, its separator first
    std::deque<std::string> carried; // the lines for the pages after it
    std::string separator;           // the line above the first footnote of a page
};
Footnotes Notes;

// The first line below the text area: the footnote area, or the footer area without one. The
// one long page of continuous rendering sets its footnotes at the end and keeps its text area.
int Textend() {
    if (Continuous != 0) return Footstart();
    return Footstart() - static_cast<int>(Notes.placed.size());
}

// Moves up to n lines of the carried ones to this page, the separator before the first.
void Place(std::size_t n) {
    if (n == 0) return;
    if (Notes.placed.empty() && !Notes.separator.empty()) Notes.placed.push_back(Notes.separator);
    for (std::size_t i = 0; i < n && !Notes.carried.empty(); ++i) {
        Notes.placed.push_back(std::move(Notes.carried.front()));
        Notes.carried.pop_front();
    }
}

// The room for footnote lines on this page when the next text line is written at line from:
// that line stays in the text area, and a first footnote brings its separator.
std::size_t Footroom(int from) {
    const bool first = Notes.placed.empty() && !Notes.separator.empty();
    const int room = Textend() - from - 1 - (first ? 1 : 0);
    return room > 0 ? static_cast<std::size_t>(room) : 0;
}

// At the top of a page the carried lines come first; at least one, so that a footnote longer
// than any page still ends. Footnotes added before the top was written have taken this page.
void Placecarried() {
    if (Notes.carried.empty() || !Notes.placed.empty()) return;
    Place(std::max<std::size_t>(1, Footroom(Texttop())));
}

void Putfootnotes() {
    for (const std::string& line : Notes.placed) {
        Putstr(line.data(), static_cast<int>(line.size()));
        Newline();
    }
    Notes.placed.clear();
}

// The left, centre and right part with the page number, spread over the whole line length.
void Hfline(const char* left, const char* centre, const char* right) {
    const int wl = Putpart(left, Pageno, 0, nullptr);
    const int wc = Putpart(centre, Pageno, 0, nullptr);
    const int wr = Putpart(right, Pageno, 0, nullptr);
    // The extended language spreads them over the title length, as .tl does.
    const int length = Extended ? Ttllen : Linelen;
    const int w = wl + wc + wr + 2;
    int g1 = (length - w - Pageoff) / 2 + 1;
    int g2 = length - Pageoff - w - g1 + 2;
    if (Extended) {
        // The centre part centred on the line, as a title line sets it, with at least one
        // blank on either side.
        const int width = length - Pageoff;
        g1 = std::max(1, (width - wc + 1) / 2 - wl);
        g2 = std::max(1, width - wr - (wl + g1 + wc));
    }
    // The extended language writes no blanks that nothing follows.
    const bool hascentre = !Extended || wc > 0;
    const bool hasright = !Extended || wr > 0;
    const bool hasleft = !Extended || wl > 0;
    if (hasleft || hascentre || hasright) Putblanks(Pageoff);
    Putpart(left, Pageno, 1, nullptr);
    if (hascentre || hasright) Putblanks(g1);
    Putpart(centre, Pageno, 1, nullptr);
    if (hasright) Putblanks(g2);
    Putpart(right, Pageno, 1, nullptr);
    Newline();
}

} // namespace

int Devicewidth(const char* bytes, std::size_t n) {
    int width = 0;
    for (std::size_t i = 0; i < n;) {
        if (Devtype != 0) {
            bool escape = false;
            for (const auto& [str, len] :
                 {std::pair{Boldstr.get(), Boldlen}, std::pair{Itstr.get(), Itlen},
                  std::pair{Romstr.get(), Romlen}}) {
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
        if (byte == '\b') {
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
std::size_t Partwidth(const char* bytes, std::size_t n) {
    if (!Extended) return n;
    const int width = Devicewidth(bytes, n);
    return width > 0 ? static_cast<std::size_t>(width) : 0;
}

} // namespace

int16_t Putpart(const char* part, int16_t pageno, int16_t put, char** dest) {
    if (part == nullptr) return 0;
    const char* percent = std::strchr(part, '%');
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
        auto emit = [dest](const char* bytes, std::size_t n) {
            if (dest == nullptr) {
                for (std::size_t i = 0; i < n; ++i) Putchr(bytes[i]);
            } else {
                std::memcpy(*dest, bytes, n);
                *dest += n;
            }
        };
        emit(part, head);
        emit(digits.data(), static_cast<std::size_t>(ndigits));
        emit(tail, taillen);
    }
    return static_cast<int16_t>(Partwidth(part, head) + static_cast<std::size_t>(ndigits) +
                                Partwidth(tail, taillen));
}

void Pagetop() {
    int16_t wasfirst = Firstpg;
    Prtpage = Isselpage(Pageno);
    if (Prtpage != 0) {
        if (Firstpg == 0) Putchr('\f');
        Firstpg = 0;
    }
    for (int i = 0; i < (Headmarg - 1) / 2; ++i) Newline();
    if (Fph != 0 || wasfirst == 0) {
        Hfline(LH.get(), CH.get(), RH.get());
    } else {
        Newline();
    }
    while (Pline <= Headmarg) Newline();
    Placecarried();
}

// The footer area from its first line: the footer line between blank lines, up to the last line
// of the page, which is not written; then a new page begins.
void Footarea() {
    for (int i = 0; i < (Footmarg - 1) / 2; ++i) Newline();
    Hfline(LF.get(), CF.get(), RF.get());
    while (Pline < Pagelen) Newline();
    Pline = 1;
    ++Pageno;
    Nospace = 1;
    Adjdir = 1;
}

void Pagebottom() {
    if (Continuous != 0) {
        Pline = Texttop();
        return;
    }
    if (Pline < Textend()) return;
    Putfootnotes();
    Footarea();
}

void Finishpages() {
    if (Continuous == 0) {
        // Footnotes carried past the last line of text get pages of their own.
        while (!Notes.carried.empty()) {
            if (Pline == 1) Pagetop();
            Pagefill();
            Pagebottom();
        }
        return;
    }
    if (Pline == 1) Pagetop();
    Place(Notes.carried.size());
    Putfootnotes();
    Pline = static_cast<int16_t>(Footstart());
    Footarea();
}

void Addfootnote(const std::string& name, std::string_view separator) {
    const Diversion* diversion = Finddiversion(name);
    if (diversion == nullptr || diversion->lines.empty()) return;
    Notes.separator = separator;
    // Behind lines already carried, a footnote waits too: the order stays that of the text.
    const bool waiting = !Notes.carried.empty();
    for (const Divertedline& line : diversion->lines) Notes.carried.push_back(line.bytes);
    if (waiting) return;
    if (Continuous != 0) {
        Place(Notes.carried.size());
        return;
    }
    Place(Footroom(std::max<int>(Pline, Texttop())));
}

void Resetfootnotes() {
    Notes = Footnotes{};
}

bool Needfits(int16_t n) {
    return Pline + n < Textend();
}

void Pagefill() {
    if (Continuous != 0) return;
    while (Pline < Textend()) Newline();
}

void Puttitle(const char* title) {
    if (title) Putstr(title, static_cast<int>(std::strlen(title)));
    Newline();
}

void Setpart(PagePart part, const char* text) {
    const std::array<Strptr*, 6> parts{&LH, &CH, &RH, &LF, &CF, &RF}; // in the order of PagePart
    Strptr& stored = *parts[static_cast<std::size_t>(part)];
    Freestr(stored);
    if (text) stored = Newstr(text);
}

} // namespace norva
