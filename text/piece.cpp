#include "text/piece.h"

#include <cstring>
#include <vector>

#include "base/state.h"
#include "output/pass3.h"
#include "text/scan.h"

namespace norva {

namespace {

// The piece being collected, with what goes before its next word.
struct Collector {
    Piece piece;
    std::string separator;
    int separatorwidth = 0;
    bool started = false;
};

Collector* Current = nullptr;

// The text pass's state around one word, saved while a piece is set.
struct Wordstate {
    char font = Font, lastfont = Lastfont, wfont = Wfont;
    int16_t joinnext = Joinnext, hyphsent = Hyphsent, wlen = Wlen, wwid = Wwid, cecount = Cecount,
            rjcount = Rjcount;
    int16_t fill = Fill;
    int ulcount = Ulcount, trapcount = Trapcount;
    std::vector<char> wbuf = Wbuf;

    void Restore() {
        Font = font;
        Lastfont = lastfont;
        Wfont = wfont;
        Joinnext = joinnext;
        Hyphsent = hyphsent;
        Wlen = wlen;
        Wwid = wwid;
        Cecount = cecount;
        Rjcount = rjcount;
        Fill = fill;
        Ulcount = ulcount;
        Trapcount = trapcount;
        Wbuf = std::move(wbuf);
    }
};

void Word(Collector& c, const char* word, int16_t wlen, int16_t width) {
    if (c.started) {
        c.piece.bytes += c.separator;
        c.piece.width += c.separatorwidth;
    }
    c.piece.bytes.append(word, wlen > 0 ? static_cast<std::size_t>(wlen) : 0);
    c.piece.width += width;
    c.started = true;
    c.separator.assign(1, ' ');
    c.separatorwidth = 1;
}

// Pass 3's calls while a piece is set.
void Collect(int16_t len, const char* word, int16_t wlen, const char* sarg, int16_t narg) {
    Collector& c = *Current;
    if (len >= 0) {
        Word(c, word != nullptr ? word : "", wlen, len);
        return;
    }
    if (word == nullptr) return;
    if (std::strcmp(word, "gap") == 0 && narg > 1 && c.started) {
        c.separator.append(static_cast<std::size_t>(narg - 1), ' ');
        c.separatorwidth += narg - 1;
    } else if (std::strcmp(word, "tabto") == 0) {
        c.separator += ' ';
        c.separatorwidth += 1;
        c.started = true;
    } else if (std::strcmp(word, "userhyphen") == 0 || std::strcmp(word, "hyphen") == 0) {
        c.separator = sarg != nullptr ? sarg : "";
        c.separatorwidth = sarg != nullptr ? narg : 0;
    }
}

} // namespace

Piece Formatpiece(std::string_view text, char font) {
    Wordstate saved;
    Collector collector;
    Collector* outer = Current;
    Current = &collector;
    auto* sink = Pass3sink;
    Pass3sink = Collect;
    Strptr traps = std::move(Traplist);
    Joinnext = 0;
    Wlen = 0;
    Wwid = 0;
    Cecount = 0;
    Rjcount = 0;
    Fill = 1;
    Ulcount = 0;
    Trapcount = 0;
    if (font != 0) Font = font;
    // A line that a blank begins would break first: the text is set as a word sequence.
    std::string line(text);
    while (!line.empty() && (line[0] == ' ' || line[0] == '\t')) line.erase(0, 1);
    if (!line.empty() && (line[0] == '.' || line[0] == '\'')) line.insert(0, "\\&");
    if (!line.empty()) Scanpath(line.c_str());
    Current = outer;
    Pass3sink = sink;
    Traplist = std::move(traps);
    saved.Restore();
    return std::move(collector.piece);
}

void resetPieces() {
    Current = nullptr;
    Pass3sink = nullptr;
}

} // namespace norva
