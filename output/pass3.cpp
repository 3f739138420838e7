#include "output/pass3.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "base/report.h"
#include "base/state.h"
#include "output/divert.h"
#include "output/page.h"
#include "stores/strings.h"

namespace norva {

std::FILE* Outstream = stdout;

namespace {

// The sink that receives the calls instead of the output pass, if any.
OutputSink* installed_sink = nullptr;

// Output gathers here and goes to Outstream in large writes. 16 KiB makes few writes and
// touches few pages: a fresh page costs a start-up more than a write does.
std::array<char, 1 << 14> Gathered;
std::size_t Gatheredlen = 0;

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
    case Command::both: return "both";
    case Command::center: return "center";
    case Command::continuous: return "continuous";
    case Command::flush: return "flush";
    case Command::fph: return "fph";
    case Command::gap: return "gap";
    case Command::hyphen: return "hyphen";
    case Command::indent: return "indent";
    case Command::left: return "left";
    case Command::linelen: return "linelen";
    case Command::need: return "need";
    case Command::nohyphen: return "nohyphen";
    case Command::nospace: return "nospace";
    case Command::pagelen: return "pagelen";
    case Command::pageoffset: return "pageoffset";
    case Command::rawline: return "rline"; // the two raw lines go by short words
    case Command::rawout: return "rout";
    case Command::right: return "right";
    case Command::space: return "space";
    case Command::tabto: return "tabto";
    case Command::tempindent: return "tempindent";
    case Command::toindent: return "toindent";
    case Command::ttllen: return "ttllen";
    case Command::userhyphen: return "userhyphen";
    case Command::vspace: return "vspace";
    case Command::yesspace: return "yesspace";
    }
    return "";
}

// Bytes of Outbuf that may be used: 511, or as far as the extended language's guard.
int Maxline() {
    return Guard(Outbufsize, Extoutbufsize) - 1;
}

// Grows Outbuf and Gaps to hold need bytes (kept apart from Reserve, which then inlines).
[[gnu::noinline]] void Growout(std::size_t need) {
    const std::size_t size = std::max(need, Outbuf.size() * 2);
    Outbuf.resize(size);
    Gaps.resize(size);
}

// Room in Outbuf and Gaps for n more bytes; only the extended language grows past 511.
inline void Reserve(int n) {
    const auto need = static_cast<std::size_t>(Outlen + n + 1);
    if (need > Outbuf.size()) Growout(need);
}

// The trace line names the call as it always has: a word by its width and bytes, a command by
// -1 (-2 when it breaks first) and its word, a title by -4 and "title3".
void Toobig(const Call& c) {
    switch (c.kind) {
    case Kind::word: reportTooBig(c.len, c.word, c.sarg, c.narg); return;
    case Kind::command:
        reportTooBig(c.brk == Break::yes ? -2 : -1, commandWord(c.command), c.sarg, c.narg);
        return;
    case Kind::title: reportTooBig(-4, "title3", c.sarg, c.narg); return;
    }
}

int Effindent() {
    return Pageoff + Indent + Tempind;
}

bool Plainsep() {
    return Seplen == 1 && Sepstr && Sepstr[0] == ' ' && Sepstr[1] == '\0';
}

void Setsep(const char* text, int16_t width) {
    Freestr(Sepstr);
    if (text) Sepstr = Newstr(text);
    Seplen = width;
}

void Appendblanks(int n) {
    Reserve(n);
    std::memset(Outbuf.data() + Outlen, ' ', static_cast<std::size_t>(n));
    Outlen = static_cast<int16_t>(Outlen + n);
}

void Append(const char* bytes, int n) {
    if (n <= 0) return;
    Reserve(n);
    std::memcpy(Outbuf.data() + Outlen, bytes, static_cast<std::size_t>(n));
    Outlen = static_cast<int16_t>(Outlen + n);
}

// After a word the separator is a single blank again and no break hyphen is pending.
void Wordtail() {
    if (!Plainsep()) Setsep(" ", 1);
    if (Hylen > 0) {
        Freestr(Hystr);
        Hylen = 0;
    }
}

// The number of bytes of the word to copy.
int Wordlen(const Call& c) {
    return c.word != nullptr && c.wlen > 0 ? c.wlen : 0;
}

// The line holds nothing but the blanks that began its input line: in the extended language
// they are the line's own indentation, which adjusting leaves alone.
bool Blanksonly = false;

// Opens a new line with the word; false when its bytes cannot be held at all.
bool Openline(const Call& c) {
    int n = Wordlen(c);
    if (n > Maxline()) {
        Toobig(c);
        return false;
    }
    Outlen = 0;
    Append(c.word, n);
    Outwid = c.len;
    Ngaps = 0;
    Blanksonly = n == 0;
    return true;
}

// The separator's length in bytes; mostly a single blank.
int Sepbytes() {
    const char* sep = Sepstr.get();
    if (sep == nullptr || sep[0] == '\0') return 0;
    return sep[1] == '\0' ? 1 : static_cast<int>(std::strlen(sep));
}

// The text after a right or centred tab stop, which moves once it is complete.
struct Tabfield {
    bool open = false;
    char type = 'L';
    int stop = 0;
    int16_t startlen = 0;
    int16_t startwid = 0;
};
Tabfield Field;

// Outside this namespace the name Field also means the function of input/strings.h.
void forgetField() {
    Field = {};
}

// Moves the text after a right or centred stop so that it ends at the stop or is centred on it.
void Closefield() {
    if (!Field.open) return;
    Field.open = false;
    if (Outwid < Field.startwid || Outlen < Field.startlen) return;
    const int width = Outwid - Field.startwid;
    const int target = Field.type == 'R' ? Field.stop - width : Field.stop - width / 2;
    const int pad = target - Field.startwid;
    if (pad <= 0 || Outlen + pad > Maxline()) return;
    Reserve(pad);
    char* at = Outbuf.data() + Field.startlen;
    std::memmove(at + pad, at, static_cast<std::size_t>(Outlen - Field.startlen));
    std::memset(at, ' ', static_cast<std::size_t>(pad));
    Outlen = static_cast<int16_t>(Outlen + pad);
    Outwid = static_cast<int16_t>(Outwid + pad);
    for (int g = 0; g < Ngaps; ++g)
        if (Gaps[g] >= Field.startlen) Gaps[g] = static_cast<int16_t>(Gaps[g] + pad);
}

void Unopen() {
    Field.open = false;
    Outwid = -1;
    Outlen = 0;
    Ngaps = 0;
}

void Stripblanks() {
    while (Outlen > 0 && Outbuf[Outlen - 1] == ' ') {
        if (Ngaps > 0 && Gaps[Ngaps - 1] == Outlen - 1) --Ngaps;
        --Outlen;
        --Outwid;
    }
}

// The line with its gaps widened to the line length, written at once.
void Writeadjusted() {
    static std::vector<char> line; // its room is kept from one line to the next
    const int extra = Linelen - Effindent() - Outwid;
    const int q = extra / Ngaps;
    const int r = extra - q * Ngaps;
    line.resize(std::max(line.size(), static_cast<std::size_t>(Outlen + std::max(extra, 0))));
    char* out = line.data();
    int pos = 0;
    for (int g = 0; g < Ngaps; ++g) {
        const int start = pos;
        pos = std::max(pos, std::min<int>(Outlen, Gaps[g] + 1));
        std::memcpy(out, Outbuf.data() + start, static_cast<std::size_t>(pos - start));
        out += pos - start;
        if (pos >= Outlen) break;
        const bool more = Adjdir == 0 ? g < r : g >= Ngaps - r;
        for (int blanks = q + (more ? 1 : 0); blanks > 0; --blanks) *out++ = ' ';
    }
    std::memcpy(out, Outbuf.data() + pos, static_cast<std::size_t>(Outlen - pos));
    out += Outlen - pos;
    Putblanks(Effindent());
    Putstr(line.data(), static_cast<int>(out - line.data()));
    Putchr('\n');
    Adjdir = Adjdir == 0 ? 1 : 0;
}

void Writeline(const Call& c) {
    if (Outlen == 0) {
        Putchr('\n');
        return;
    }
    // Centred lines; the extended language centres them between the indent and the line length
    // as the peers do, and also sets the lines of .rj, and filled lines centred (ad c: 3) or at
    // the right margin (ad r: 5).
    const bool right = breaksWith(c, Command::right);
    if (breaksWith(c, Command::center) || (!right && Adjust == 3 && Fill != 0)) {
        int n = (Linelen - (Extended ? Effindent() : Pageoff) - Outwid) / 2;
        Putblanks(Effindent() + (n > 0 ? n : 0));
    } else if (right || (Adjust == 5 && Fill != 0)) {
        int n = Linelen - Effindent() - Outwid;
        Putblanks(Effindent() + (n > 0 ? n : 0));
    } else if (Adjust == 2 && c.kind == Kind::word && Ngaps > 0) {
        Writeadjusted();
        return;
    } else {
        Putblanks(Effindent());
    }
    Putstr(Outbuf.data(), Outlen);
    Putchr('\n');
}

// The line just written goes down the page (a diverted line stays off the page).
void Advance() {
    if (Diverting()) return;
    ++Pline;
    Pagebottom();
}

// Whether the tag of a tagged paragraph is being set: its input trap is still to come.
bool Tagpending() {
    return Traplist && std::strstr(Traplist.get(), "tP") != nullptr;
}

// One output line of the break; false when the line cannot take its break hyphen.
bool Spacingpass(const Call& c, bool first) {
    if (Pline == 1 && !Diverting()) Pagetop();
    if (c.kind == Kind::title) {
        if (first) {
            Puttitle(c.sarg);
        } else {
            Putchr('\n');
            ++Pline;
        }
        Pagebottom();
        return true;
    }
    if (first && Hylen > 0 && Hystr) {
        int n = static_cast<int>(std::strlen(Hystr.get()));
        if (Outlen + n > Maxline()) {
            Toobig(c);
            return false;
        }
        Append(Hystr.get(), n);
        Outwid = static_cast<int16_t>(Outwid + Hylen);
    }
    Closefield();
    Stripblanks();
    Writeline(c);
    if (!Diverting()) ++Pline;
    Unopen();
    // In the extended language a tag that wraps before its trap (tP) is carried out keeps its
    // indent on every line, as the peers set a long tag.
    if (!(Extended && !isCommand(c, Command::toindent) && Tagpending())) Tempind = 0;
    Nospace = 0;
    if (Diverting()) return true;
    if (first && breaksWith(c, Command::need)) Pagefill();
    Pagebottom();
    return true;
}

// A line set elsewhere, after the line being collected: a table's at the current indent, a
// diversion's with its own indent and page offset, moved right by the current indent.
void Writeraw(const Call& c, bool indented) {
    if (Pline == 1 && !Diverting()) Pagetop();
    // An indented line starts narg columns right of the indent (left of it when negative, but
    // never left of the page offset); a diverted line keeps its own indent, set at the current
    // one.
    if (indented)
        Putblanks(std::max<int>(Pageoff, Effindent() + c.narg));
    else
        Putblanks(Indent + Tempind);
    if (c.sarg != nullptr) Putstr(c.sarg, static_cast<int>(std::strlen(c.sarg)));
    Putchr('\n');
    Tempind = 0;
    Nospace = 0;
    Advance();
}

enum class Next { Command, Done };

// The break: writes the collected line Vspace times over. Done when the call ends here.
Next Breakstep(const Call& c) {
    if (breaksWith(c, Command::need) && Needfits(c.narg)) return Next::Command;
    // The blanks after a tag (a sentence's end) take no room before the indent.
    if (isCommand(c, Command::toindent) && Extended) Stripblanks();
    if (breaksWith(c, Command::toindent) && Tempind + Outwid < 0) {
        int n = -(Tempind + Outwid);
        if (Outlen + n > Maxline()) {
            Toobig(c);
            return Next::Done;
        }
        Outwid = static_cast<int16_t>(Outwid + n);
        Appendblanks(n);
        Ngaps = 0;
        Setsep(nullptr, 0);
        return Next::Command;
    }
    // A need that does not fit ejects the page, with an empty line when none is collected; on
    // the one long page of continuous rendering it is only a break.
    bool goeson = (breaksWith(c, Command::need) && Continuous == 0) || c.kind == Kind::title;
    if (Outwid < 0 && !goeson) return Next::Command;
    int passes = Vspace < 1 ? 1 : Vspace;
    for (int p = 0; p < passes; ++p) {
        if (!Spacingpass(c, p == 0)) return Next::Done;
    }
    return c.kind == Kind::title ? Next::Done : Next::Command;
}

void Placeword(const Call& c) {
    if (Outwid < 0) {
        if (Openline(c)) Wordtail();
        return;
    }
    // A line of no-fill text in the extended language runs past the line length, unbroken (a
    // blank line waiting to be written holds no bytes, and still breaks; centred lines break).
    const bool unbroken = Extended && Fill == 0 && Outlen > 0 && Cecount == 0;
    if (!unbroken && Outwid + Seplen + c.len + c.narg > Linelen - Effindent()) {
        if (Breakstep(c) == Next::Done) return;
        if (Openline(c)) Wordtail();
        return;
    }
    // Nearly every word follows a single blank: that is asked once.
    const bool plain = Plainsep();
    if (Seplen + c.len > 0) {
        int seplen = plain ? 1 : Sepbytes();
        int wlen = Wordlen(c);
        if (Outlen + seplen + wlen > Maxline()) {
            Toobig(c);
            return;
        }
        if (plain) {
            if (!(Extended && Blanksonly)) Gaps[Ngaps++] = Outlen;
            Appendblanks(1);
        } else if (Seplen > 0 && Sepstr) {
            Append(Sepstr.get(), seplen);
        }
        if (c.len > 0) Append(c.word, wlen);
    }
    if (c.len > 0) Blanksonly = false;
    Outwid = static_cast<int16_t>(Outwid + Seplen + c.len);
    if (plain && Hylen == 0) return; // what Wordtail would leave as it is
    Wordtail();
}

void Gap(const Call& c) {
    int n = c.narg - 1;
    if (Outwid < 0 || n <= 0) return;
    if (Outlen + n > Maxline()) {
        Toobig(c);
        return;
    }
    Appendblanks(n);
    Outwid = static_cast<int16_t>(Outwid + n);
}

void Tabto(const Call& c) {
    Closefield();
    if (Outwid < 0) Outwid = 0;
    int count = Ntabs < Maxtabs ? Ntabs : Maxtabs;
    for (int i = 0; i < count; ++i) {
        int n = Tabs[i] - Outwid;
        if (n <= 0) continue;
        if (Tabtypes[i] != 'L') {
            Field = {true, Tabtypes[i], Tabs[i], Outlen, Outwid};
            Setsep(nullptr, 0);
            Ngaps = 0;
            return;
        }
        if (Outlen + n > Maxline()) {
            Toobig(c);
            return;
        }
        Outwid = static_cast<int16_t>(Outwid + n);
        Appendblanks(n);
        Setsep(nullptr, 0);
        Ngaps = 0;
        return;
    }
}

void Tempindent(const Call& c) {
    bool absolute = (c.sarg == nullptr || c.sarg[0] == '\0') && c.narg >= 0;
    if (absolute) {
        Tempind = static_cast<int16_t>(c.narg - Indent);
    } else {
        Tempind = Indent + c.narg < 0 ? static_cast<int16_t>(-Indent) : c.narg;
    }
}

void Makeblankpending() {
    Outlen = 0;
    Ngaps = 0;
    Outwid = static_cast<int16_t>(Linelen - 1);
}

void Space(const Call& c) {
    if (Nospace != 0) return;
    if (c.brk == Break::yes) {
        Makeblankpending();
        return;
    }
    // Without a break: one empty line, then the line being collected goes on as it was. The
    // pass leaves the bytes of Outbuf alone, so keeping the counts is enough.
    int16_t outlen = Outlen, outwid = Outwid, ngaps = Ngaps, tempind = Tempind;
    Makeblankpending();
    Spacingpass(c, false);
    Outlen = outlen;
    Outwid = outwid;
    Ngaps = ngaps;
    Tempind = tempind;
}

void Commandstep(const Call& c) {
    if (c.brk == Break::yes) Adjdir = 1;
    switch (c.command) {
    case Command::nohyphen: Wordtail(); return;
    case Command::adjust: Adjust = c.narg; return;
    case Command::both: Adjust = 2; return;
    case Command::left: Adjust = 0; return;
    case Command::center:
    case Command::right:
    case Command::flush:
    case Command::toindent:
    case Command::need: return;
    case Command::fph: Fph = c.narg; return;
    case Command::continuous: Continuous = c.narg != 0 ? 1 : 0; return;
    case Command::gap: Gap(c); return;
    case Command::hyphen:
        Setsep(nullptr, 0);
        Freestr(Hystr);
        if (c.sarg) Hystr = Newstr(c.sarg);
        Hylen = c.narg;
        return;
    case Command::userhyphen:
        Setsep(c.sarg, c.narg);
        Freestr(Hystr);
        if (c.sarg) Hystr = Newstr(c.sarg);
        Hylen = c.narg;
        return;
    case Command::indent: Indent = c.narg; return;
    case Command::rawline: Writeraw(c, true); return;
    case Command::rawout: Writeraw(c, false); return;
    case Command::linelen: Linelen = c.narg; return;
    case Command::nospace: Nospace = 1; return;
    case Command::yesspace: Nospace = 0; return;
    case Command::pagelen: Pagelen = c.narg; return;
    case Command::pageoffset: Pageoff = c.narg; return;
    case Command::ttllen: Ttllen = c.narg; return;
    case Command::vspace: Vspace = c.narg != 0 ? c.narg : int16_t{1}; return;
    case Command::tempindent: Tempindent(c); return;
    case Command::tabto: Tabto(c); return;
    case Command::space: Space(c); return;
    }
}

} // namespace

SinkScope::SinkScope(OutputSink& sink) : previous_(installed_sink) {
    installed_sink = &sink;
}

SinkScope::~SinkScope() {
    installed_sink = previous_;
}

// A word goes straight to its place on the line.
void sendWord(const char* word, int16_t wlen, int16_t len, int16_t narg) {
    if (installed_sink != nullptr) return installed_sink->word(word, wlen, len, narg);
    Placeword(Call{.word = word, .wlen = wlen, .len = len, .narg = narg});
}

void sendCommand(Command command, Break brk, const char* sarg, int16_t narg) {
    if (installed_sink != nullptr) return installed_sink->command(command, brk, sarg, narg);
    const Call c{.kind = Kind::command, .command = command, .brk = brk, .sarg = sarg, .narg = narg};
    if (brk == Break::yes && Breakstep(c) == Next::Done) return;
    Commandstep(c);
}

void sendMessage(const char* file, const char* text, int16_t line) {
    if (installed_sink != nullptr) return installed_sink->message(file, text, line);
    reportMessage(file, text, line);
}

// A title is written at once, in front of the words collected, which stay collected.
void sendTitle(const char* line) {
    if (installed_sink != nullptr) return installed_sink->title(line);
    Breakstep(Call{.kind = Kind::title, .sarg = line});
}

void sendPart(PagePart part, const char* text) {
    if (installed_sink != nullptr) return installed_sink->part(part, text);
    Setpart(part, text);
}

bool Blankpending() {
    return Outlen == 0 && Outwid == Linelen - 1;
}

void Flushoutput() {
    if (Gatheredlen > 0) std::fwrite(Gathered.data(), 1, Gatheredlen, Outstream);
    Gatheredlen = 0;
}

void resetOutput() {
    Gatheredlen = 0;
    forgetField();
    Blanksonly = false;
}

void Putstr(const char* bytes, int n) {
    if (Diverting()) return Divertbytes(bytes, n);
    if (Suppress != 0 || Prtpage == 0 || n <= 0) return;
    const auto len = static_cast<std::size_t>(n);
    if (Gatheredlen + len > Gathered.size()) {
        Flushoutput();
        if (len > Gathered.size()) {
            std::fwrite(bytes, 1, len, Outstream);
            return;
        }
    }
    std::memcpy(Gathered.data() + Gatheredlen, bytes, len);
    Gatheredlen += len;
}

void Putchr(char c) {
    if (Diverting()) return Divertbyte(c);
    if (Suppress != 0 || Prtpage == 0) return;
    if (Gatheredlen == Gathered.size()) Flushoutput();
    Gathered[Gatheredlen++] = c;
}

void Putblanks(int n) {
    if (Diverting()) {
        for (int i = 0; i < n; ++i) Divertbyte(' ');
        return;
    }
    if (Suppress != 0 || Prtpage == 0 || n <= 0) return;
    while (n > 0) {
        if (Gatheredlen == Gathered.size()) Flushoutput();
        const auto len = std::min(static_cast<std::size_t>(n), Gathered.size() - Gatheredlen);
        std::memset(Gathered.data() + Gatheredlen, ' ', len);
        Gatheredlen += len;
        n -= static_cast<int>(len);
    }
}

} // namespace norva
