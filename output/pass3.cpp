#include "output/pass3.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/chars.h"
#include "base/formatter.h"
#include "base/report.h"
#include "output/divert.h"
#include "output/grid.h"
#include "output/hyphenate.h"
#include "output/page.h"
#include "stores/strings.h"

namespace norva {

namespace {

// One call of the output pass: a word, a command or a title (its line in sarg).
enum class Kind : std::uint8_t { word, command, title };
struct Call {
    Kind kind = Kind::word;
    Command command = Command::flush; // of a command
    Break brk = Break::no;            // of a command
    const char* word = nullptr;       // of a word: its bytes, their count and its width
    int16_t wlen = 0;
    int16_t len = 0;
    const char* sarg = nullptr;
    int16_t narg = 0;
};

bool isCommand(const Call& c, Command command) {
    return c.kind == Kind::command && c.command == command;
}

// The command, sent so that it breaks first.
bool breaksWith(const Call& c, Command command) {
    return isCommand(c, command) && c.brk == Break::yes;
}

// The command word that the trace line names a command by.
const char* commandWord(Command command) {
    switch (command) {
    case Command::adjust: return "adjust";
    case Command::back: return "back";
    case Command::both: return "both";
    case Command::center: return "center";
    case Command::continuous: return "continuous";
    case Command::flush: return "flush";
    case Command::extra: return "extra";
    case Command::fph: return "fph";
    case Command::gap: return "gap";
    case Command::hyphen: return "hyphen";
    case Command::indent: return "indent";
    case Command::left: return "left";
    case Command::linelen: return "linelen";
    case Command::mark: return "mark";
    case Command::need: return "need";
    case Command::nohyphen: return "nohyphen";
    case Command::nospace: return "nospace";
    case Command::pagelen: return "pagelen";
    case Command::pageoffset: return "pageoffset";
    case Command::rawline: return "rline"; // the two raw lines go by short words
    case Command::rawout: return "rout";
    case Command::right: return "right";
    case Command::space: return "space";
    case Command::spread: return "spread";
    case Command::tabto: return "tabto";
    case Command::tempindent: return "tempindent";
    case Command::toindent: return "toindent";
    case Command::ttllen: return "ttllen";
    case Command::userhyphen: return "userhyphen";
    case Command::vspace: return "vspace";
    case Command::wholeword: return "wholeword";
    case Command::yesspace: return "yesspace";
    }
    return "";
}

// Bytes of Outbuf that may be used: 511, or as far as the extended language's guard.
int Maxline(const Formatter& f) {
    return Guard(f, Outbufsize, Extoutbufsize) - 1;
}

// Grows Outbuf and Gaps to hold need bytes (kept apart from Reserve, which then inlines).
[[gnu::noinline]] void Growout(Formatter& f, std::size_t need) {
    const std::size_t size = std::max(need, f.env.Outbuf.size() * 2);
    f.env.Outbuf.resize(size);
    f.env.Gaps.resize(size);
}

// Room in Outbuf and Gaps for n more bytes; only the extended language grows past 511.
inline void Reserve(Formatter& f, int n) {
    const auto need = static_cast<std::size_t>(f.env.Outlen + n + 1);
    if (need > f.env.Outbuf.size()) Growout(f, need);
}

// The trace line names the call as it always has: a word by its width and bytes, a command by
// -1 (-2 when it breaks first) and its word, a title by -4 and "title3".
void Toobig(Formatter& f, const Call& c) {
    if (f.language.rules.runaway_guards) {
        if (f.output.too_big_reported) {
            f.run.Status = 1;
            return;
        }
        f.output.too_big_reported = true;
    }
    switch (c.kind) {
    case Kind::word: reportTooBig(f, c.len, c.word, c.sarg, c.narg); return;
    case Kind::command:
        reportTooBig(f, c.brk == Break::yes ? -2 : -1, commandWord(c.command), c.sarg, c.narg);
        return;
    case Kind::title: reportTooBig(f, -4, "title3", c.sarg, c.narg); return;
    }
}

int Effindent(const Formatter& f) {
    return f.page.Pageoff + f.env.Indent + f.env.Tempind;
}

bool Plainsep(const Formatter& f) {
    return f.env.Seplen == 1 && f.env.Sepstr && f.env.Sepstr[0] == ' ' && f.env.Sepstr[1] == '\0';
}

void Setsep(Formatter& f, const char* text, int16_t width) {
    Freestr(f.env.Sepstr);
    if (text) f.env.Sepstr = Newstr(f, text);
    f.env.Seplen = width;
}

void Appendblanks(Formatter& f, int n) {
    Reserve(f, n);
    std::memset(f.env.Outbuf.data() + f.env.Outlen, ' ', static_cast<std::size_t>(n));
    f.env.Outlen = static_cast<int16_t>(f.env.Outlen + n);
}

void Append(Formatter& f, const char* bytes, int n) {
    if (n <= 0) return;
    Reserve(f, n);
    std::memcpy(f.env.Outbuf.data() + f.env.Outlen, bytes, static_cast<std::size_t>(n));
    f.env.Outlen = static_cast<int16_t>(f.env.Outlen + n);
}

// After a word the separator is a single blank again and no break hyphen is pending.
void Wordtail(Formatter& f) {
    if (!Plainsep(f)) Setsep(f, " ", 1);
    if (f.env.Hylen > 0) {
        Freestr(f.env.Hystr);
        f.env.Hylen = 0;
    }
}

// The number of bytes of the word to copy.
int Wordlen(const Call& c) {
    return c.word != nullptr && c.wlen > 0 ? c.wlen : 0;
}

// Whether the word moves back over the line (a negative \h, \z, \Z).
bool Movesback(const Formatter& f, const Call& c) {
    return f.output.motions_seen && Wordlen(c) > 0 &&
           std::memchr(c.word, Backmotion, static_cast<std::size_t>(Wordlen(c))) != nullptr;
}

// -w: a word that starts a filled line and is wider than the room: the line can't be broken
// (groff's "can't break line"). A line not filled is as long as its writer made it.
void Warnwide(Formatter& f, int columns) {
    const int width = Effindent(f) + columns;
    if (width <= f.env.Linelen || f.env.Fill == 0) return;
    // A table's text block is set at the end of the table, far from the line of its text.
    for (const OpenDiversion& open : f.output.open_diversions)
        if (open.diversion == nullptr) return;
    const std::string text = "a word makes an output line of " + std::to_string(width) +
                             " columns, longer than the line length of " +
                             std::to_string(f.env.Linelen);
    reportWarning(f, WarningKind::fit, text, "");
}

// Opens a new line with the word; false when its bytes cannot be held at all.
[[gnu::always_inline]] inline bool Openline(Formatter& f, const Call& c) {
    if (warnsOf(f, WarningKind::fit)) [[unlikely]]
        Warnwide(f, c.len);
    int n = Wordlen(c);
    if (n > Maxline(f)) {
        Toobig(f, c);
        return false;
    }
    f.env.Outlen = 0;
    Append(f, c.word, n);
    f.env.Outwid = c.len;
    f.env.Ngaps = 0;
    f.output.blanks_only = n == 0;
    return true;
}

// The separator's length in bytes; mostly a single blank.
int Sepbytes(const Formatter& f) {
    const char* sep = f.env.Sepstr.get();
    if (sep == nullptr || sep[0] == '\0') return 0;
    return sep[1] == '\0' ? 1 : static_cast<int>(std::strlen(sep));
}

// n columns of the fill at the end of the line: blanks, or the fill's character repeated so
// that the last one ends the room, the columns left over as blanks before the first. The bytes
// go into out (resized); returns false when they would not fit in a line.
bool Fillbytes(const Formatter& f, const TabFill& fill, int n, std::vector<char>& out) {
    out.clear();
    if (fill.bytes.empty() || fill.width <= 0) {
        out.assign(static_cast<std::size_t>(n), ' ');
    } else {
        const int count = n / fill.width;
        out.assign(static_cast<std::size_t>(n - count * fill.width), ' ');
        if (static_cast<long>(count) * static_cast<long>(fill.bytes.size()) > Maxline(f))
            return false;
        for (int i = 0; i < count; ++i) out.insert(out.end(), fill.bytes.begin(), fill.bytes.end());
    }
    return static_cast<long>(f.env.Outlen) + static_cast<long>(out.size()) <= Maxline(f);
}

// Moves the text after a right or centred stop so that it ends at the stop or is centred on it,
// the room before it filled as the tab or leader asked.
void Closefield(Formatter& f) {
    TabField& field = f.env.tab_field;
    if (!field.open) return;
    field.open = false;
    if (f.env.Outwid < field.start_width || f.env.Outlen < field.start_length) return;
    const int width = f.env.Outwid - field.start_width;
    const int target = field.type == 'R' ? field.stop - width : field.stop - width / 2;
    const int pad = target - field.start_width;
    if (pad <= 0) return;
    std::vector<char>& room = f.output.fill_room;
    if (!Fillbytes(f, f.output.field_fill, pad, room)) return;
    const auto bytes = static_cast<int>(room.size());
    Reserve(f, bytes);
    char* at = f.env.Outbuf.data() + field.start_length;
    std::memmove(at + bytes, at, static_cast<std::size_t>(f.env.Outlen - field.start_length));
    std::memcpy(at, room.data(), room.size());
    f.env.Outlen = static_cast<int16_t>(f.env.Outlen + bytes);
    f.env.Outwid = static_cast<int16_t>(f.env.Outwid + pad);
    for (int g = 0; g < f.env.Ngaps; ++g)
        if (f.env.Gaps[g] >= field.start_length)
            f.env.Gaps[g] = static_cast<int16_t>(f.env.Gaps[g] + bytes);
}

void Unopen(Formatter& f) {
    if (f.env.pending_linelen >= 0) [[unlikely]] {
        f.env.Linelen = f.env.pending_linelen;
        f.env.pending_linelen = -1;
    }
    f.env.tab_field.open = false;
    f.env.Outwid = -1;
    f.env.Outlen = 0;
    f.env.Ngaps = 0;
    f.output.too_big_reported = false;
}

void Stripblanks(Formatter& f) {
    while (f.env.Outlen > 0 && f.env.Outbuf[f.env.Outlen - 1] == ' ') {
        if (f.env.Ngaps > 0 && f.env.Gaps[f.env.Ngaps - 1] == f.env.Outlen - 1) --f.env.Ngaps;
        --f.env.Outlen;
        --f.env.Outwid;
    }
}

// The text of a line, set on the character grid when it moves back over itself.
void Putline(Formatter& f, const char* bytes, int n) {
    if (!f.output.motions_seen ||
        std::memchr(bytes, Backmotion, static_cast<std::size_t>(std::max(n, 0))) == nullptr) {
        Putstr(f, bytes, n);
        return;
    }
    Setongrid(f.device, std::string_view(bytes, static_cast<std::size_t>(n)), f.output.grid_line);
    Putstr(f, f.output.grid_line.data(), static_cast<int>(f.output.grid_line.size()));
}

// The margin character of .mc after a line of text that ends at column end: at its distance
// after the line length, or a blank after a longer line.
void Margin(Formatter& f, int end) {
    if (f.env.margin_char.empty()) return;
    Putblanks(f, std::max(1, f.env.Linelen + f.env.margin_distance - end));
    Putstr(f, f.env.margin_char.data(), static_cast<int>(f.env.margin_char.size()));
}

// The line with its gaps widened to the line length, written at once.
void Writeadjusted(Formatter& f) {
    std::vector<char>& line = f.output.adjusted_line;
    const int extra = f.env.Linelen - Effindent(f) - f.env.Outwid;
    const int q = extra / f.env.Ngaps;
    const int r = extra - q * f.env.Ngaps;
    int16_t& side = f.output.adjust_alternates ? f.output.adjust_side : f.env.Adjdir;
    line.resize(std::max(line.size(), static_cast<std::size_t>(f.env.Outlen + std::max(extra, 0))));
    char* out = line.data();
    int pos = 0;
    for (int g = 0; g < f.env.Ngaps; ++g) {
        const int start = pos;
        pos = std::max(pos, std::min<int>(f.env.Outlen, f.env.Gaps[g] + 1));
        std::memcpy(out, f.env.Outbuf.data() + start, static_cast<std::size_t>(pos - start));
        out += pos - start;
        if (pos >= f.env.Outlen) break;
        const bool more = side == 0 ? g < r : g >= f.env.Ngaps - r;
        for (int blanks = q + (more ? 1 : 0); blanks > 0; --blanks) *out++ = ' ';
    }
    std::memcpy(out, f.env.Outbuf.data() + pos, static_cast<std::size_t>(f.env.Outlen - pos));
    out += f.env.Outlen - pos;
    Putblanks(f, Effindent(f));
    Putline(f, line.data(), static_cast<int>(out - line.data()));
    Margin(f, Effindent(f) + f.env.Outwid + std::max(extra, 0));
    Putchr(f, '\n');
    side = side == 0 ? 1 : 0;
}

// The number in front of a line of text (.nm), or the blanks of its place; none for a line
// that .nn passes over.
[[gnu::noinline]] void Putnumber(Formatter& f) {
    OutputState::Numbering& n = f.output.numbering;
    if (n.skip > 0) {
        --n.skip;
        return;
    }
    Putblanks(f, n.indent);
    std::array<char, 16> digits{};
    const int shown = n.step <= 1 || n.next % n.step == 0
                          ? std::snprintf(digits.data(), digits.size(), "%3d", n.next)
                          : std::snprintf(digits.data(), digits.size(), "%3s", "");
    Putstr(f, digits.data(), shown);
    Putblanks(f, n.space);
    n.last = n.next++;
}

void Writeline(Formatter& f, const Call& c) {
    if (f.env.Outlen == 0) {
        Putchr(f, '\n');
        return;
    }
    if (f.output.numbering.on) [[unlikely]]
        Putnumber(f);
    f.output.last_line_width = f.env.Outwid;
    // Centred lines; the extended language centres them between the indent and the line length
    // as the peers do, and also sets the lines of .rj, and filled lines centred (ad c: 3) or at
    // the right margin (ad r: 5).
    const bool right = breaksWith(c, Command::right);
    int lead = Effindent(f); // the blanks before the text
    if (breaksWith(c, Command::center) || (!right && f.env.Adjust == 3 && f.env.Fill != 0)) {
        int n = (f.env.Linelen - (f.language.rules.peer_layout ? Effindent(f) : f.page.Pageoff) -
                 f.env.Outwid) /
                2;
        lead = Effindent(f) + (n > 0 ? n : 0);
        Putblanks(f, lead);
    } else if (right || (f.env.Adjust == 5 && f.env.Fill != 0)) {
        int n = f.env.Linelen - Effindent(f) - f.env.Outwid;
        lead = Effindent(f) + (n > 0 ? n : 0);
        Putblanks(f, lead);
    } else if (f.env.Adjust == 2 && (c.kind == Kind::word || breaksWith(c, Command::spread)) &&
               f.env.Ngaps > 0) {
        Writeadjusted(f);
        return;
    } else {
        // A full line with nothing to spread still takes its turn in the alternation.
        if (f.env.Adjust == 2 && c.kind == Kind::word && f.output.adjust_alternates)
            f.output.adjust_side = f.output.adjust_side == 0 ? 1 : 0;
        Putblanks(f, Effindent(f));
    }
    Putline(f, f.env.Outbuf.data(), f.env.Outlen);
    Margin(f, lead + f.env.Outwid);
    Putchr(f, '\n');
}

// The line just written goes down the page (a diverted line stays off the page).
void Advance(Formatter& f) {
    if (Diverting(f)) return;
    ++f.page.Pline;
    Pagebottom(f);
}

// Whether the tag of a tagged paragraph is being set: its input trap is still to come.
bool Tagpending(const Formatter& f) {
    return f.text.Traplist && std::strstr(f.text.Traplist.get(), "tP") != nullptr;
}

// One output line of the break; false when the line cannot take its break hyphen.
bool Spacingpass(Formatter& f, const Call& c, bool first) {
    if (f.page.Pline == 1 && !Diverting(f)) Pagetop(f);
    if (c.kind == Kind::title) {
        if (first) {
            Puttitle(f, c.sarg);
        } else {
            Putchr(f, '\n');
            ++f.page.Pline;
        }
        Pagebottom(f);
        return true;
    }
    // Lines ending in a hyphen of hyphenation follow each other (.hlm): automatic ones and the
    // hidden hyphens of \%, not the hyphens of the text. Counted while hyphenation is on.
    if (first && f.env.Hymode != 0) {
        const bool hidden = f.env.Hylen > 0 && f.env.Seplen == 0 && f.env.Hystr;
        const bool hyphenated = std::exchange(f.output.line_hyphenated, false) || hidden;
        f.env.Hlc = hyphenated ? static_cast<int16_t>(f.env.Hlc + 1) : int16_t{0};
    }
    if (first && f.env.Hylen > 0 && f.env.Hystr) {
        int n = static_cast<int>(std::strlen(f.env.Hystr.get()));
        if (f.env.Outlen + n > Maxline(f)) {
            Toobig(f, c);
            return false;
        }
        Append(f, f.env.Hystr.get(), n);
        f.env.Outwid = static_cast<int16_t>(f.env.Outwid + f.env.Hylen);
    }
    Closefield(f);
    Stripblanks(f);
    Writeline(f, c);
    if (!Diverting(f)) ++f.page.Pline;
    Unopen(f);
    // In the extended language a tag that wraps before its trap (tP) is carried out keeps its
    // indent on every line, as the peers set a long tag.
    if (!(f.language.rules.peer_layout && !isCommand(c, Command::toindent) && Tagpending(f)))
        f.env.Tempind = 0;
    f.page.Nospace = 0;
    if (Diverting(f)) return true;
    if (f.output.need_fills && breaksWith(c, Command::need)) Pagefill(f, c.narg);
    Pagebottom(f);
    return true;
}

// A line set elsewhere, after the line being collected: a table's at the current indent, a
// diversion's with its own indent and page offset, moved right by the current indent.
void Writeraw(Formatter& f, const Call& c, bool indented) {
    if (f.page.Pline == 1 && !Diverting(f)) Pagetop(f);
    // An indented line starts narg columns right of the indent (left of it when negative, but
    // never left of the page offset); a diverted line keeps its own indent, set at the current
    // one.
    if (indented)
        Putblanks(f, std::max<int>(f.page.Pageoff, Effindent(f) + c.narg));
    else
        Putblanks(f, f.env.Indent + f.env.Tempind);
    if (c.sarg != nullptr) Putstr(f, c.sarg, static_cast<int>(std::strlen(c.sarg)));
    Putchr(f, '\n');
    f.env.Tempind = 0;
    f.page.Nospace = 0;
    Advance(f);
}

enum class Next { Command, Done };

// An empty line written before the line being collected, which stays as it is (the pass leaves
// the bytes of Outbuf alone, so keeping the counts is enough).
void Blankbefore(Formatter& f, const Call& c) {
    const int16_t outlen = f.env.Outlen, outwid = f.env.Outwid, ngaps = f.env.Ngaps,
                  tempind = f.env.Tempind;
    f.env.Outlen = 0;
    f.env.Ngaps = 0;
    f.env.Outwid = static_cast<int16_t>(f.env.Linelen - 1);
    Spacingpass(f, c, false);
    f.env.Outlen = outlen;
    f.env.Outwid = outwid;
    f.env.Ngaps = ngaps;
    f.env.Tempind = tempind;
}

// The break: writes the collected line Vspace times over. Done when the call ends here.
Next Breakstep(Formatter& f, const Call& c) {
    // A need is met on the page; a diversion has no page to leave.
    if (breaksWith(c, Command::need) && (Diverting(f) || Needfits(f, c.narg))) return Next::Command;
    // The blanks after a tag (a sentence's end) take no room before the indent.
    if (isCommand(c, Command::toindent) && f.language.rules.peer_layout) Stripblanks(f);
    if (breaksWith(c, Command::toindent) && f.env.Tempind + f.env.Outwid < 0) {
        int n = -(f.env.Tempind + f.env.Outwid);
        if (f.env.Outlen + n > Maxline(f)) {
            Toobig(f, c);
            return Next::Done;
        }
        f.env.Outwid = static_cast<int16_t>(f.env.Outwid + n);
        Appendblanks(f, n);
        f.env.Ngaps = 0;
        Setsep(f, nullptr, 0);
        return Next::Command;
    }
    // A need that does not fit ejects the page, with an empty line when none is collected; on
    // the one long page of continuous rendering it is only a break.
    bool goeson = (breaksWith(c, Command::need) && f.page.Continuous == 0) || c.kind == Kind::title;
    if (f.env.Outwid < 0 && !goeson) return Next::Command;
    // A vertical spacing of more than a line (.vs) comes before the line, as groff sets a line
    // that far below the one before; the line spacing (.ls) after it.
    // A space (.sp, an empty line) is counted in lines already.
    if (f.env.Outlen > 0)
        for (int16_t i = 1; i < f.env.vertical_lines; ++i) Blankbefore(f, c);
    int passes =
        1 + ((f.env.Vspace < 1 ? 1 : f.env.Vspace) - 1) * f.env.vertical_lines + f.env.Extralines;
    f.env.Extralines = 0;
    // A need that does not fit ejects the page after the line and its spacing in the peers'
    // layout (after the line in the specified one); once, whatever the spacing, with no line.
    const bool peerneed = breaksWith(c, Command::need) && f.language.rules.peer_layout;
    if (peerneed && f.env.Outwid < 0) passes = 1;
    for (int p = 0; p < passes; ++p) {
        f.output.need_fills = peerneed ? p == passes - 1 : p == 0;
        const bool written = Spacingpass(f, c, p == 0);
        f.output.need_fills = false;
        if (!written) return Next::Done;
    }
    return c.kind == Kind::title ? Next::Done : Next::Command;
}

// The columns a line may take from the indent to the line length.
int Room(const Formatter& f) {
    return f.env.Linelen - Effindent(f);
}

// Whether the line being collected may end in a hyphen of hyphenation: no more than .hlm lines
// in a row, not the last line of the page in mode 2, and not when the line without the word
// leaves no more than .hym free (.hys a gap, when both margins are adjusted).
bool Hyphenationallowed(const Formatter& f) {
    if (f.env.Hlm >= 0 && f.env.Hlc >= f.env.Hlm) return false;
    if ((f.env.Hymode & 2) != 0 && Lastline(f)) return false;
    if (f.env.Outwid < 0) return true;
    const int free = Room(f) - f.env.Outwid;
    if (f.env.Adjust == 2) return free > f.env.Hys * f.env.Ngaps;
    return free > f.env.Hym;
}

// Appends a word that fits to the line being collected (inlined: the path of nearly every
// word).
[[gnu::always_inline]] inline void Appendword(Formatter& f, const Call& c) {
    // Nearly every word follows a single blank: that is asked once. A word that moves back
    // over the line may take no room of its own, and is set all the same.
    const bool plain = Plainsep(f);
    const bool shown = c.len > 0 || Movesback(f, c);
    if (f.env.Seplen + c.len > 0 || shown) {
        int seplen = plain ? 1 : Sepbytes(f);
        int wlen = Wordlen(c);
        if (f.env.Outlen + seplen + wlen > Maxline(f)) {
            Toobig(f, c);
            return;
        }
        if (plain) {
            if (!(f.language.rules.peer_layout && f.output.blanks_only))
                f.env.Gaps[f.env.Ngaps++] = f.env.Outlen;
            Appendblanks(f, 1);
        } else if (f.env.Seplen > 0 && f.env.Sepstr) {
            Append(f, f.env.Sepstr.get(), seplen);
        }
        if (shown) Append(f, c.word, wlen);
    }
    if (shown) f.output.blanks_only = false;
    f.env.Outwid = static_cast<int16_t>(f.env.Outwid + f.env.Seplen + c.len);
    if (plain && f.env.Hylen == 0) return; // what Wordtail would leave as it is
    Wordtail(f);
}

// A word that does not fit the line (or a line of its own) in fill mode, hyphenated at the last
// point that fits, as groff does, and again as long as its rest is wider than a line. False when
// it is not broken at all.
bool Hyphenateword(Formatter& f, const Call& c) {
    if (f.env.Fill == 0 || f.env.Cecount > 0 || f.output.whole_word) return false;
    if (!Hyphenationallowed(f) || !Findhyphens(f, c.word, c.wlen, c.len)) return false;
    int from = 0;
    for (;;) {
        const bool open = f.env.Outwid >= 0;
        int to = Lasthyphen(f, from, Room(f) - (open ? f.env.Outwid + f.env.Seplen : 0));
        // On a line of its own a word breaks at its first point when none fits, as in groff:
        // the line is too long, but less so.
        if (to < 0 && !open) to = Firsthyphen(f, from);
        if (to < 0) break;
        const WordPiece head = Hyphenhead(f, from, to);
        const Call piece{.word = head.bytes, .wlen = head.wlen, .len = head.width};
        if (open) {
            Appendword(f, piece);
        } else if (Openline(f, piece)) {
            Wordtail(f);
        }
        f.output.line_hyphenated = true;
        from = to;
        if (Breakstep(f, piece) == Next::Done) return true;
        if (Restwidth(f, from) + c.narg <= Room(f) || !Hyphenationallowed(f)) break;
    }
    if (from == 0) return false;
    const WordPiece rest = Hyphentail(f, from);
    const Call tail{.word = rest.bytes, .wlen = rest.wlen, .len = rest.width, .narg = c.narg};
    if (Openline(f, tail)) Wordtail(f);
    return true;
}

// A word that starts a line, hyphenated when it is wider than the line; true when it has been
// placed so.
[[gnu::noinline]] bool Hyphenatestart(Formatter& f, const Call& c) {
    return c.len + c.narg > Room(f) && Hyphenateword(f, c);
}

// A word that starts a line.
[[gnu::always_inline]] inline void Openword(Formatter& f, const Call& c) {
    if (f.env.Hymode != 0 && Hyphenatestart(f, c)) return;
    if (Openline(f, c)) Wordtail(f);
}

void Placeword(Formatter& f, const Call& c) {
    if (f.env.Outwid < 0) {
        Openword(f, c);
        return;
    }
    // A line of no-fill text in the extended language runs past the line length, unbroken (a
    // blank line waiting to be written holds no bytes, and still breaks; centred lines break).
    const bool unbroken =
        f.language.rules.peer_layout && f.env.Fill == 0 && f.env.Outlen > 0 && f.env.Cecount == 0;
    if (!unbroken && f.env.Outwid + f.env.Seplen + c.len + c.narg > Room(f)) {
        if (f.env.Hymode != 0 && Hyphenateword(f, c)) return;
        if (Breakstep(f, c) == Next::Done) return;
        Openword(f, c);
        return;
    }
    Appendword(f, c);
}

// narg - 1 more blanks before the next word; none at all when narg is 0 (.ss).
void Gap(Formatter& f, const Call& c) {
    if (c.narg == 0 && f.env.Outwid >= 0) {
        Setsep(f, nullptr, 0);
        return;
    }
    int n = c.narg - 1;
    if (f.env.Outwid < 0 || n <= 0) return;
    if (f.env.Outlen + n > Maxline(f)) {
        Toobig(f, c);
        return;
    }
    Appendblanks(f, n);
    f.env.Outwid = static_cast<int16_t>(f.env.Outwid + n);
}

// To the next tab stop right of the line's end: the room filled with the fill the call carries
// (blanks without one), or, at a right or centred stop, a field whose text moves when it ends.
void Tabto(Formatter& f, const Call& c) {
    Closefield(f);
    if (f.env.Outwid < 0) f.env.Outwid = 0;
    const TabFill fill{c.sarg != nullptr ? c.sarg : "", c.narg};
    int count = f.env.Ntabs < Maxtabs ? f.env.Ntabs : Maxtabs;
    // The stops count from the line's start, or from the indent as groff counts them (.^p
    // tabsfromindent), a temporary indent moving the line's start but not the stops.
    const int shift = f.page.tabs_from_indent ? f.env.Tempind : 0;
    for (int i = 0; i < count; ++i) {
        const int stop = f.env.Tabs[i] - shift;
        int n = stop - f.env.Outwid;
        if (n <= 0) continue;
        if (f.env.Tabtypes[i] != 'L') {
            TabField& field = f.env.tab_field;
            field.open = true;
            field.type = f.env.Tabtypes[i];
            field.stop = stop;
            field.start_length = f.env.Outlen;
            field.start_width = f.env.Outwid;
            f.output.field_fill = fill;
            Setsep(f, nullptr, 0);
            f.env.Ngaps = 0;
            return;
        }
        std::vector<char>& room = f.output.fill_room;
        if (!Fillbytes(f, fill, n, room)) {
            Toobig(f, c);
            return;
        }
        f.env.Outwid = static_cast<int16_t>(f.env.Outwid + n);
        Append(f, room.data(), static_cast<int>(room.size()));
        Setsep(f, nullptr, 0);
        f.env.Ngaps = 0;
        return;
    }
    // Past the last stop a tab moves nowhere, and in the peers' layout the next word follows at
    // once, as in groff.
    if (f.language.rules.peer_layout) {
        Setsep(f, nullptr, 0);
        f.env.Ngaps = 0;
    }
}

void Tempindent(Formatter& f, const Call& c) {
    bool absolute = (c.sarg == nullptr || c.sarg[0] == '\0') && c.narg >= 0;
    if (absolute) {
        f.env.Tempind = static_cast<int16_t>(c.narg - f.env.Indent);
    } else {
        f.env.Tempind = f.env.Indent + c.narg < 0 ? static_cast<int16_t>(-f.env.Indent) : c.narg;
    }
}

void Makeblankpending(Formatter& f) {
    f.env.Outlen = 0;
    f.env.Ngaps = 0;
    f.env.Outwid = static_cast<int16_t>(f.env.Linelen - 1);
}

// A blank line made pending stays one when the line length grows under it (.ll does not break).
void Keepblankpending(Formatter& f, int16_t oldlength) {
    if (f.env.Outlen == 0 && f.env.Ngaps == 0 && f.env.Outwid == oldlength - 1)
        f.env.Outwid = static_cast<int16_t>(f.env.Linelen - 1);
}

void Space(Formatter& f, const Call& c) {
    if (f.page.Nospace != 0) return;
    if (c.brk == Break::yes) {
        Makeblankpending(f);
        return;
    }
    // Without a break: one empty line, then the line being collected goes on as it was. The
    // pass leaves the bytes of Outbuf alone, so keeping the counts is enough.
    int16_t outlen = f.env.Outlen, outwid = f.env.Outwid, ngaps = f.env.Ngaps,
            tempind = f.env.Tempind;
    Makeblankpending(f);
    Spacingpass(f, c, false);
    f.env.Outlen = outlen;
    f.env.Outwid = outwid;
    f.env.Ngaps = ngaps;
    f.env.Tempind = tempind;
}

// The page offset; when line lengths count from it (.^p fromoffset), the right margins of every
// environment move with it.
void Setpageoffset(Formatter& f, int16_t offset) {
    if (f.page.lengths_from_offset) {
        const int shift = offset - f.page.Pageoff;
        auto move = [shift](Environment& env) {
            env.Linelen = static_cast<int16_t>(env.Linelen + shift);
            env.Ttllen = static_cast<int16_t>(env.Ttllen + shift);
            if (env.pending_linelen >= 0)
                env.pending_linelen = static_cast<int16_t>(env.pending_linelen + shift);
        };
        const int16_t oldlength = f.env.Linelen;
        move(f.env);
        Keepblankpending(f, oldlength);
        for (auto& [name, env] : f.environments.saved) move(env);
    }
    f.page.Pageoff = offset;
}

// A new page for a need, the line being collected kept for it.
void Needeject(Formatter& f, const Call& c) {
    const int16_t outlen = f.env.Outlen, outwid = f.env.Outwid, ngaps = f.env.Ngaps,
                  tempind = f.env.Tempind;
    f.env.Outlen = 0;
    f.env.Ngaps = 0;
    f.env.Outwid = -1;
    Pagefill(f, c.narg);
    Pagebottom(f);
    f.env.Outlen = outlen;
    f.env.Outwid = outwid;
    f.env.Ngaps = ngaps;
    f.env.Tempind = tempind;
}

void Commandstep(Formatter& f, const Call& c) {
    if (c.brk == Break::yes && !f.output.adjust_alternates) f.env.Adjdir = 1;
    switch (c.command) {
    case Command::nohyphen: Wordtail(f); return;
    case Command::wholeword: f.output.whole_word = true; return;
    case Command::adjust: f.env.Adjust = c.narg; return;
    case Command::both: f.env.Adjust = 2; return;
    case Command::mark: Holdfrommark(f); return;
    case Command::back: Backup(f, c.narg); return;
    case Command::left: f.env.Adjust = 0; return;
    case Command::center:
    case Command::right:
    case Command::spread:
    case Command::flush:
    case Command::toindent: return;
    case Command::need:
        // In the peers' layout .ne does not break: a need that does not fit ejects the page
        // and the line being collected goes on on the next.
        if (c.brk == Break::no && f.language.rules.peer_layout && !Diverting(f) &&
            f.page.Continuous == 0 && f.page.Pline != 1 && !Needfits(f, c.narg))
            Needeject(f, c);
        return;
    case Command::fph: f.page.Fph = c.narg; return;
    case Command::extra: f.env.Extralines = std::max(f.env.Extralines, c.narg); return;
    case Command::continuous: f.page.Continuous = c.narg != 0 ? 1 : 0; return;
    case Command::gap: Gap(f, c); return;
    case Command::hyphen:
        Setsep(f, nullptr, 0);
        Freestr(f.env.Hystr);
        if (c.sarg) f.env.Hystr = Newstr(f, c.sarg);
        f.env.Hylen = c.narg;
        return;
    case Command::userhyphen:
        Setsep(f, c.sarg, c.narg);
        Freestr(f.env.Hystr);
        if (c.sarg) f.env.Hystr = Newstr(f, c.sarg);
        f.env.Hylen = c.narg;
        return;
    case Command::indent: f.env.Indent = c.narg; return;
    case Command::rawline: Writeraw(f, c, true); return;
    case Command::rawout: Writeraw(f, c, false); return;
    case Command::linelen: {
        const int16_t oldlength = f.env.Linelen;
        const auto length =
            static_cast<int16_t>(c.narg + (f.page.lengths_from_offset ? f.page.Pageoff : 0));
        // A line being collected keeps its length (.ll does not break in the peers' layout),
        // but for 'll (the call's sign ').
        const bool now = c.sarg != nullptr && c.sarg[0] == '\'';
        if (f.env.Outwid >= 0 && f.env.Outlen > 0 && f.language.rules.peer_layout && !now) {
            f.env.pending_linelen = length;
            return;
        }
        f.env.pending_linelen = -1;
        f.env.Linelen = length;
        Keepblankpending(f, oldlength);
        return;
    }
    case Command::nospace: f.page.Nospace = 1; return;
    case Command::yesspace: f.page.Nospace = 0; return;
    case Command::pagelen: f.page.Pagelen = c.narg; return;
    case Command::pageoffset: Setpageoffset(f, c.narg); return;
    case Command::ttllen:
        f.env.Ttllen =
            static_cast<int16_t>(c.narg + (f.page.lengths_from_offset ? f.page.Pageoff : 0));
        return;
    case Command::vspace: f.env.Vspace = c.narg != 0 ? c.narg : int16_t{1}; return;
    case Command::tempindent: Tempindent(f, c); return;
    case Command::tabto: Tabto(f, c); return;
    case Command::space: Space(f, c); return;
    }
}

// A command on the page of roff without a package: what writes on the page begins it first
// (its top traps called before), and a need moves to the next trap or ejects the page (.bp);
// .ne does not break there, as in groff. True when the command is done.
bool Roffcommand(Formatter& f, const Call& c) {
    switch (c.command) {
    case Command::space:
    case Command::rawline:
    case Command::rawout: Beginpage(f); return false;
    case Command::need:
        if (c.narg >= Ejectlines) {
            if (c.brk == Break::yes)
                Breakstep(f, Call{.kind = Kind::command, .command = Command::flush, .brk = c.brk});
            Ejectpage(f);
        } else {
            Spacetotrap(f, c.narg);
        }
        return true;
    default: return false;
    }
}

// The word that waits for the next text line to continue it (\c) goes on the line before a
// break, in roman again: the break ends the waiting.
void placeJoined(Formatter& f) {
    Environment& env = f.env;
    env.Joinnext = 0;
    if (env.Wlen == 0) return;
    const std::size_t roman = env.Wfont != 'R' && f.device.Romstr ? f.device.Romlen : 0;
    if (static_cast<std::size_t>(env.Wlen) + roman < env.Wbuf.size()) {
        if (roman > 0) std::memcpy(env.Wbuf.data() + env.Wlen, f.device.Romstr.get(), roman);
        env.Wlen = static_cast<int16_t>(env.Wlen + roman);
    }
    env.Wfont = 'R';
    env.Wbuf[static_cast<std::size_t>(env.Wlen)] = '\0';
    Placeword(f, Call{.word = env.Wbuf.data(), .wlen = env.Wlen, .len = env.Wwid});
    env.Wlen = 0;
    env.Wwid = 0;
}

} // namespace

SinkScope::SinkScope(Formatter& f, OutputSink& sink)
    : output_(f.output), previous_(f.output.installed_sink) {
    output_.installed_sink = &sink;
}

SinkScope::~SinkScope() {
    output_.installed_sink = previous_;
}

// A word goes straight to its place on the line.
void sendWord(Formatter& f, const char* word, int16_t wlen, int16_t len, int16_t narg) {
    if (OutputSink* sink = f.output.installed_sink) return sink->word(word, wlen, len, narg);
    Placeword(f, Call{.word = word, .wlen = wlen, .len = len, .narg = narg});
    f.output.whole_word = false;
}

void sendCommand(Formatter& f, Command command, Break brk, const char* sarg, int16_t narg) {
    if (OutputSink* sink = f.output.installed_sink) return sink->command(command, brk, sarg, narg);
    if (brk == Break::yes && f.env.Joinnext == Joinatbreak) placeJoined(f);
    const Call c{.kind = Kind::command, .command = command, .brk = brk, .sarg = sarg, .narg = narg};
    if (f.page.roff_page && !Diverting(f)) [[unlikely]]
        if (Roffcommand(f, c)) return;
    if (brk == Break::yes && Breakstep(f, c) == Next::Done) return;
    Commandstep(f, c);
}

void sendMessage(Formatter& f, const char* file, const char* text, int16_t line) {
    if (OutputSink* sink = f.output.installed_sink) return sink->message(file, text, line);
    reportMessage(f, file, text, line);
}

// A title is written at once, in front of the words collected, which stay collected.
void sendTitle(Formatter& f, const char* line) {
    if (OutputSink* sink = f.output.installed_sink) return sink->title(line);
    if (f.page.roff_page) Beginpage(f);
    Breakstep(f, Call{.kind = Kind::title, .sarg = line});
}

void sendPart(Formatter& f, PagePart part, const char* text) {
    if (OutputSink* sink = f.output.installed_sink) return sink->part(part, text);
    Setpart(f, part, text);
}

bool Blankpending(const Formatter& f) {
    return f.env.Outlen == 0 && f.env.Outwid == f.env.Linelen - 1;
}

void Flushoutput(Formatter& f) {
    if (f.output.gathered_length > 0)
        std::fwrite(f.output.gathered.data(), 1, f.output.gathered_length, f.output.Outstream);
    f.output.gathered_length = 0;
}

void Putstr(Formatter& f, const char* bytes, int n) {
    if (Diverting(f)) return Divertbytes(f, bytes, n);
    if (f.output.columns.holding && n > 0) return Holdbytes(f, bytes, static_cast<std::size_t>(n));
    if (f.page.Suppress != 0 || f.page.Prtpage == 0 || n <= 0) return;
    const auto len = static_cast<std::size_t>(n);
    if (f.output.gathered_length + len > f.output.gathered.size()) {
        Flushoutput(f);
        if (len > f.output.gathered.size()) {
            std::fwrite(bytes, 1, len, f.output.Outstream);
            return;
        }
    }
    std::memcpy(f.output.gathered.data() + f.output.gathered_length, bytes, len);
    f.output.gathered_length += len;
}

void Putchr(Formatter& f, char c) {
    if (Diverting(f)) return Divertbyte(f, c);
    if (f.output.columns.holding) return Holdbytes(f, &c, 1);
    if (f.page.Suppress != 0 || f.page.Prtpage == 0) return;
    if (f.output.gathered_length == f.output.gathered.size()) Flushoutput(f);
    f.output.gathered[f.output.gathered_length++] = c;
}

void Putblanks(Formatter& f, int n) {
    if (Diverting(f)) {
        for (int i = 0; i < n; ++i) Divertbyte(f, ' ');
        return;
    }
    if (f.output.columns.holding) {
        for (int i = 0; i < n; ++i) Holdbytes(f, " ", 1);
        return;
    }
    if (f.page.Suppress != 0 || f.page.Prtpage == 0 || n <= 0) return;
    while (n > 0) {
        if (f.output.gathered_length == f.output.gathered.size()) Flushoutput(f);
        const auto len = std::min(static_cast<std::size_t>(n),
                                  f.output.gathered.size() - f.output.gathered_length);
        std::memset(f.output.gathered.data() + f.output.gathered_length, ' ', len);
        f.output.gathered_length += len;
        n -= static_cast<int>(len);
    }
}

} // namespace norva
