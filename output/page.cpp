#include "output/page.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "driver/pages.h"
#include "driver/patterns.h"
#include "driver/state.h"
#include "input/strings.h"
#include "output/pass3.h"
#include "text/utf8.h"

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

// The left, centre and right part with the page number, spread over the whole line length.
void Hfline(const char* left, const char* centre, const char* right) {
    const int wl = Putpart(left, Pageno, 0, nullptr);
    const int wc = Putpart(centre, Pageno, 0, nullptr);
    const int wr = Putpart(right, Pageno, 0, nullptr);
    int w = wl + wc + wr + 2;
    int g1 = (Linelen - w - Pageoff) / 2 + 1;
    int g2 = Linelen - Pageoff - w - g1 + 2;
    if (Extended) {
        // The centre part centred on the line, as a title line sets it, with at least one
        // blank on either side.
        const int width = Linelen - Pageoff;
        g1 = std::max(1, (width - wc + 1) / 2 - wl);
        g2 = std::max(1, width - wr - (wl + g1 + wc));
    }
    Putblanks(Pageoff);
    Putpart(left, Pageno, 1, nullptr);
    Putblanks(g1);
    Putpart(centre, Pageno, 1, nullptr);
    Putblanks(g2);
    Putpart(right, Pageno, 1, nullptr);
    Newline();
}

struct Partrow {
    const char* name;
    Strptr* part;
};

const std::array<Partrow, 6> Parts{{
    {"LH", &LH},
    {"CH", &CH},
    {"RH", &RH},
    {"LF", &LF},
    {"CF", &CF},
    {"RF", &RF},
}};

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
    if (Pline >= Footstart()) Footarea();
}

void Finishpages() {
    if (Continuous == 0) return;
    if (Pline == 1) Pagetop();
    Pline = static_cast<int16_t>(Footstart());
    Footarea();
}

bool Needfits(int16_t n) {
    return Pline + n < Footstart();
}

void Pagefill() {
    if (Continuous != 0) return;
    while (Pline < Footstart()) Newline();
}

void Puttitle(const char* title) {
    if (title) Putstr(title, static_cast<int>(std::strlen(title)));
    Newline();
}

bool Setpart(const char* word, const char* text) {
    if (Matchpat(Phfpart, word) == 0) return false;
    for (const Partrow& row : Parts) {
        if (std::strcmp(word, row.name) != 0) continue;
        Freestr(*row.part);
        if (text) *row.part = Newstr(text);
        return true;
    }
    return false;
}

} // namespace norva
