#include "text/pass2.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/chars.h"
#include "base/patterns.h"
#include "base/report.h"
#include "base/state.h"
#include "device/chars.h"
#include "input/route.h"
#include "output/pass3.h"
#include "requests/dispatch.h"
#include "stores/lex.h"
#include "stores/strings.h"
#include "text/characters.h"
#include "text/numbers.h"
#include "text/scan.h"
#include "text/words.h"

namespace norva {

bool (*Pass2tap)(const char* line) = nullptr;

namespace {

// ---------------------------------------------------------------------------------------------
// The end of a text line.

// Whether a line of the extended language ends a sentence: a period, question or exclamation
// mark, then any closing quotes, parentheses, brackets or asterisks.
bool Extendedsentenceend(std::string_view line) {
    std::size_t end = line.size();
    while (end > 0 && std::strchr("])'\"*", line[end - 1]) != nullptr) --end;
    return end > 0 && std::strchr(".!?", line[end - 1]) != nullptr;
}

void Endtext(bool sentence) {
    if (sentence) sendCommand(the_formatter, Command::gap, Break::no, nullptr, 2);
    if (Cecount > 0) {
        sendCommand(the_formatter, Command::center, Break::yes);
        Cecount = int16_t(Cecount - 1);
    } else if (Rjcount > 0) {
        sendCommand(the_formatter, Command::right, Break::yes);
        Rjcount = int16_t(Rjcount - 1);
    } else if (Fill == 0) {
        sendCommand(the_formatter, Command::flush, Break::yes);
    }
}

// Carries out the pending input trap after a text line of the scan path.
void Inputtrap() {
    switch (Macpkg) {
    case 1:
        if (Hastrapname(Traplist.get(), "fP")) Font = Lastfont;
        if (Hastrapname(Traplist.get(), "tP"))
            sendCommand(the_formatter, Command::toindent, Break::yes);
        Freestr(Traplist);
        break;
    case 2:
    case 3:
        if (Hastrapname(Traplist.get(), "tP"))
            sendCommand(the_formatter, Command::toindent, Break::yes);
        Freestr(Traplist);
        break;
    default: Report(Warning, Positioned, " failed .it: ", Traplist.get()); break;
    }
}

// ---------------------------------------------------------------------------------------------
// The scan path, one character at a time.

void Sendword() {
    Endword();
    sendWord(the_formatter, Wbuf.data(), Wlen, Wwid);
    if (Hyphsent) sendCommand(the_formatter, Command::nohyphen, Break::no);
}

void Startword(Scan& s) {
    if (!Joinnext) {
        Wlen = 0;
        Wwid = 0;
        Hyphsent = 0;
    }
    Joinnext = 0;
    s.inword = true;
    s.unbroken = false;
    if (s.spaces >= 2) sendCommand(the_formatter, Command::gap, Break::no, nullptr, s.spaces);
}

// The extended language breaks after a hyphen only between two letters, as the peers do: not
// in "1-2", "4-series" or "--option". Font changes after the hyphen are looked through.
bool Betweenletters(const Scan& s) {
    const char* next = s.p;
    while (next[0] == '\\' && next[1] == 'f') next = Skipescape(next);
    return Wlen > 0 && isLetter(Wbuf[Wlen - 1]) && isLetter(*next);
}

// A "-" inside a word is a point where the line may break; at the start of a word, or after a
// word that is just "-", it is an ordinary character.
Step Hyphen(Scan& s) {
    bool onlydash = Wwid == 1 && Wlen > 0 && Wbuf[Wlen - 1] == '-';
    if (Wwid <= 0 || onlydash || (Extended && (s.unbroken || !Betweenletters(s))))
        return Appendchar(s, '-');
    int16_t row = Lookhyph(nullptr, 0, 0);
    if (row < 0) {
        const char font[2] = {Font, 0};
        Report(Warning, Positioned, " no hyphen for font ", font);
        return Step::Stop;
    }
    Sendhyphenated(Command::userhyphen, Hytab[row].str.get(), Hytab[row].width);
    s.mark = 0;
    return Step::Go;
}

// Whether a byte goes into a word as it is: no blank, tab, hyphen, escape or (in the extended
// language) UTF-8 byte. A table for each language, since every byte of a text line is asked.
constexpr std::array<std::array<bool, 256>, 2> Plainbytes = [] {
    std::array<std::array<bool, 256>, 2> plain{};
    for (int extended = 0; extended < 2; ++extended) {
        for (int c = 0; c < 256; ++c)
            plain[extended][c] = c != '\0' && c != ' ' && c != '\t' && c != '-' && c != '\\' &&
                                 (extended == 0 || c < 0x80);
    }
    return plain;
}();

// A run of plain characters: at once when the word has room for it in the current font, else
// one by one.
Step Appendrun(Scan& s) {
    const std::array<bool, 256>& plain = Plainbytes[Extended ? 1 : 0];
    const char* end = s.p + 1;
    while (plain[static_cast<unsigned char>(*end)]) ++end;
    const int n = static_cast<int>(end - s.p);
    if (n > 1 && Fitsatonce(n)) {
        Addword(s.p, n);
        Wwid = int16_t(Wwid + n);
        // Only the last character that is not a closing one can change the mark.
        const char* last = end;
        while (last > s.p && Isclosing(last[-1])) --last;
        if (last > s.p) Sentencemark(s, last[-1]);
        s.p = end;
        return Step::Go;
    }
    for (; s.p < end; ++s.p) {
        if (Appendchar(s, *s.p) == Step::Stop) {
            ++s.p;
            return Step::Stop;
        }
    }
    return Step::Go;
}

// One character of the line; leaves s.p at the next one.
Step Character(Scan& s, char c) {
    switch (c) {
    case ' ':
        s.spaces = int16_t(s.spaces + 1);
        s.mark = 0;
        ++s.p;
        return Step::Go;
    case '\t':
        sendCommand(the_formatter, Command::tabto, Break::no);
        s.spaces = 0;
        s.mark = 0;
        ++s.p;
        return Step::Go;
    case '-': ++s.p; return Hyphen(s);
    case '\\': ++s.p; return Escape(s);
    default:
        if (Extended && static_cast<unsigned char>(c) >= 0x80) return Inputcharacter(s);
        return Appendrun(s);
    }
}

// ---------------------------------------------------------------------------------------------
// Request lines.

// lF: the left footer part is made of the strings "by" and "nb".
void Footer() {
    std::string by = Lookstr("by", nullptr, 0);
    const char* nb = Lookstr("nb", nullptr, 0);
    if (!by.empty() && nb[0] != '\0') by += "; ";
    by += nb;
    sendPart(the_formatter, PagePart::LF, by.c_str());
}

// nH: counts a heading of the given level and sets "Nh" to its number ("2.3.").
void Numhead(const char* line) {
    const char* field = Field(2, line, 0);
    int index = field ? Atoi16(field) - 1 : 0;
    if (index < 0) {
        Nhcnt.fill(0);
        index = 0;
    }
    if (index >= Maxnh) {
        char message[32];
        std::snprintf(message, sizeof message, " over NH limit (%d)", Maxnh);
        Report(Warning, Positioned, message, nullptr);
        return;
    }
    Nhcnt[index] = int16_t(Nhcnt[index] + 1);
    for (int i = index + 1; i < Maxnh; ++i) Nhcnt[i] = 0;
    std::array<char, Maxnh * 8 + 1> number{}; // "-32768." per level at most
    int used = 0;
    for (int i = 0; i <= index; ++i)
        used += std::snprintf(number.data() + used, number.size() - used, "%d.", Nhcnt[i]);
    Lookstr("Nh", number.data(), 1);
}

// Whether the request name of line is the two characters first and second: a prefix of the
// name in the specified language, the whole name in the extended one.
bool Isnamed(const char* line, char first, char second) {
    if (line[1] != first || line[2] != second) return false;
    return !Extended || line[3] == '\0' || line[3] == ' ' || line[3] == '\t';
}

// A text line of the extended language: .ul lines in italic, then the input trap.
void Extendedtext(const char* line) {
    const bool underline = Ulcount > 0;
    const char font = Font;
    if (underline) Font = 'I';
    if (Fastpathok(line))
        Fastpath(line);
    else
        Scanpath(line);
    if (underline) {
        Font = font;
        --Ulcount;
    }
    if (Trapcount <= 0 || (Joinnext && !Trapcontinued)) return;
    if (--Trapcount > 0) return;
    const std::string call = "." + Trapmacro;
    Route(call.c_str());
}

void Requestline(const char* line) {
    if (Macpkg == 1 && Isnamed(line, 'l', 'F')) {
        Footer();
        return;
    }
    if ((Macpkg == 2 || Macpkg == 3) && Isnamed(line, 'n', 'H')) {
        Numhead(line);
        return;
    }
    const Break brk = line[0] == '.' ? Break::yes : Break::no;
    if (!Extended && Isnumericrequest(line + 1)) {
        Numreq(line, brk);
        return;
    }
    Dispatch(line, brk);
}

} // namespace

// ---------------------------------------------------------------------------------------------

Step Appendchar(Scan& s, char c) {
    if (Addword(&c, 1) != 0) return Step::Stop;
    Wwid = int16_t(Wwid + 1);
    Sentencemark(s, c);
    return Step::Go;
}

void Sentencemark(Scan& s, char c) {
    // A colon ends a sentence in the specified language only, as in the peers' documents.
    if (c == '.' || c == '!' || c == '?' || (c == ':' && !Extended)) {
        s.mark = '.';
    } else if (s.mark == '.') {
        if (!Isclosing(c)) s.mark = 0;
    }
}

void Sendhyphenated(Command command, const char* hyphen, int16_t width) {
    Endword();
    sendWord(the_formatter, Wbuf.data(), Wlen, Wwid, width);
    sendCommand(the_formatter, command, Break::no, hyphen, width);
    Wlen = 0;
    Wwid = 0;
    Hyphsent = 1;
}

// A line longer than the word buffer could hold a word that the fast path's work area cannot
// take; such lines go through the scan path, which refuses an over-long word.
bool Fastpathok(const char* line) {
    if (Font != 'R' || Joinnext != 0 || Traplist) return false;
    // The extended language reads bytes from 0x80 on as UTF-8: those lines take the scan path.
    const char* end = Plainend(line, Extended);
    return end != nullptr && end - line < Wbufsize;
}

void Fastpath(const char* line) {
    std::array<char, Wbufsize> word;
    const char* p = line;
    for (;;) {
        while (*p == ' ') ++p;
        if (*p == '\0') break;
        int16_t n = 0;
        while (*p != '\0' && *p != ' ') word[n++] = char(Xltab[static_cast<unsigned char>(*p++)]);
        word[n] = '\0';
        sendWord(the_formatter, word.data(), n, n);
    }
    Endtext(Extended ? Extendedsentenceend(line) : Endssentence(line));
}

void Scanpath(const char* line) {
    Scan s;
    s.p = line;
    for (;;) {
        char c = *s.p;
        // The tab escapes of the extended language end the word before them as a tab does.
        const bool tab = c == '\t' || (Extended && c == '\\' && (s.p[1] == 't' || s.p[1] == 'a'));
        if (c == '\0' || c == ' ' || tab) {
            if (s.inword) {
                if (!Joinnext) Sendword();
                s.inword = false;
                s.spaces = 0;
            }
            if (c == '\0') break;
        } else if (!s.inword) {
            Startword(s);
        }
        if (Character(s, c) == Step::Stop) return;
    }
    if (!Joinnext) Endtext(s.mark == '.');
    if (Traplist) Inputtrap();
}

void Pass2(const char* line) {
    if (Pass2tap && Pass2tap(line)) return;
    if (line == nullptr) {
        sendCommand(the_formatter, Command::need, Break::yes, nullptr, 999);
        return;
    }
    if (Isblankline(line) || (line[0] == '\\' && line[1] == '"')) {
        sendCommand(the_formatter, Command::space, Break::yes);
        return;
    }
    if (line[0] == '.' || line[0] == '\'') {
        Requestline(line);
        return;
    }
    if (line[0] == ' ' || line[0] == '\t') {
        sendCommand(the_formatter, Command::flush, Break::yes);
        sendWord(the_formatter, "", 0, 0);
    }
    if (Extended) {
        Extendedtext(line);
        return;
    }
    if (Fastpathok(line))
        Fastpath(line);
    else
        Scanpath(line);
}

} // namespace norva
