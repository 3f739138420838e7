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

void Endtext(Formatter& f, bool sentence) {
    // The end of the line stands for a blank, or for the space after a sentence (.ss).
    const int16_t columns = sentence ? f.env.sentence_columns : f.env.word_columns;
    if (columns != 1) sendCommand(f, Command::gap, Break::no, nullptr, columns);
    if (f.env.Cecount > 0) {
        sendCommand(f, Command::center, Break::yes);
        f.env.Cecount = int16_t(f.env.Cecount - 1);
    } else if (f.env.Rjcount > 0) {
        sendCommand(f, Command::right, Break::yes);
        f.env.Rjcount = int16_t(f.env.Rjcount - 1);
    } else if (f.env.Fill == 0) {
        sendCommand(f, Command::flush, Break::yes);
    }
}

// Whether the text ends with \c, font changes after it aside.
bool endsJoined(const char* line) {
    bool joined = false;
    for (const char* p = std::strchr(line, '\\'); p != nullptr; p = std::strchr(p, '\\')) {
        const char* next = Skipescape(p);
        if (p[1] == 'c')
            joined = true;
        else if (p[1] != 'f')
            joined = false;
        if (*next == '\0') return joined;
        if (*next != '\\') joined = false;
        p = next;
    }
    return false;
}

// The tag of a tagged paragraph goes on to the next text line when its line ends with \c, as the
// peers read it (the extended language; text after the \c ends the tag).
bool tagContinues(const Formatter& f, const char* line) {
    return f.env.Joinnext == Joinatbreak && Hastrapname(f.text.Traplist.get(), "tP") &&
           !Hastrapname(f.text.Traplist.get(), "fP") && endsJoined(line);
}

// Carries out the pending input trap after a text line of the scan path.
void Inputtrap(Formatter& f) {
    switch (f.run.Macpkg) {
    case 1:
        if (Hastrapname(f.text.Traplist.get(), "fP")) f.env.Font = f.env.Lastfont;
        if (Hastrapname(f.text.Traplist.get(), "tP")) sendCommand(f, Command::toindent, Break::yes);
        Freestr(f.text.Traplist);
        break;
    case 2:
    case 3:
        if (Hastrapname(f.text.Traplist.get(), "tP")) sendCommand(f, Command::toindent, Break::yes);
        Freestr(f.text.Traplist);
        break;
    default: Report(f, Warning, Positioned, " failed .it: ", f.text.Traplist.get()); break;
    }
}

// ---------------------------------------------------------------------------------------------
// The scan path, one character at a time.

void Sendword(Formatter& f) {
    f.text.input_position += f.env.Wwid;
    Endword(f);
    if (f.env.Wkeep) sendCommand(f, Command::wholeword, Break::no);
    sendWord(f, f.env.Wbuf.data(), f.env.Wlen, f.env.Wwid);
    if (f.env.Hyphsent) sendCommand(f, Command::nohyphen, Break::no);
}

// The blanks before a word: each a word space (.ss), the first two after the end of a sentence
// one sentence space; 1 column is the single blank the output pass puts between words.
void Blanks(Formatter& f, Scan& s) {
    if (s.spaces == 0) return;
    int columns = s.spaces * f.env.word_columns;
    if (s.after_sentence && s.spaces >= 2)
        columns = f.env.sentence_columns + (s.spaces - 2) * f.env.word_columns;
    if (columns != 1)
        sendCommand(f, Command::gap, Break::no, nullptr, static_cast<int16_t>(columns));
}

void Startword(Formatter& f, Scan& s) {
    if (!f.env.Joinnext) {
        f.env.Wlen = 0;
        f.env.Wwid = 0;
        f.env.Hyphsent = 0;
        f.env.word_link = false;
        f.env.Wkeep = 0;
    }
    if (!f.env.link.empty()) [[unlikely]]
        openWordLink(f);
    f.env.Joinnext = 0;
    s.inword = true;
    s.unbroken = false;
    if (s.spaces > 1 || f.env.word_columns != 1) Blanks(f, s);
}

// The extended language breaks after a hyphen only between two letters, as the peers do: not
// in "1-2", "4-series" or "--option". Font changes after the hyphen are looked through.
bool Betweenletters(Formatter& f, const Scan& s) {
    const char* next = s.p;
    while (next[0] == '\\' && next[1] == 'f') next = Skipescape(next);
    return f.env.Wlen > 0 && isLetter(f.env.Wbuf[f.env.Wlen - 1]) && isLetter(*next);
}

// A "-" inside a word is a point where the line may break; at the start of a word, or after a
// word that is just "-", it is an ordinary character.
Step Hyphen(Formatter& f, Scan& s) {
    bool onlydash = f.env.Wwid == 1 && f.env.Wlen > 0 && f.env.Wbuf[f.env.Wlen - 1] == '-';
    if (f.env.Wwid <= 0 || onlydash ||
        (f.language.rules.peer_layout && (s.unbroken || !Betweenletters(f, s))))
        return Appendchar(f, s, '-');
    int16_t row = Lookhyph(f, nullptr, 0, 0);
    if (row < 0) {
        const char font[2] = {f.env.Font, 0};
        Report(f, Warning, Positioned, " no hyphen for font ", font);
        return Step::Stop;
    }
    Sendhyphenated(f, Command::userhyphen, f.stores.Hytab[row].str.get(),
                   f.stores.Hytab[row].width);
    s.mark = 0;
    return Step::Go;
}

// Whether a byte goes into a word as it is: no blank, tab, hyphen, escape or (where bytes from
// 0x80 on are characters of the input's encoding) such a byte. A table for either reading,
// since every byte of a text line is asked.
constexpr std::array<std::array<bool, 256>, 2> Plainbytes = [] {
    std::array<std::array<bool, 256>, 2> plain{};
    for (int extended = 0; extended < 2; ++extended) {
        for (int c = 0; c < 256; ++c)
            plain[extended][c] = c != '\0' && c != ' ' && c != '\t' && c != '-' && c != '\\' &&
                                 (extended == 0 || c < 0x80);
    }
    return plain;
}();

// Whether the ordinary character c, as .tr translates it, is defined with .char.
bool Userbyte(Formatter& f, char c) {
    const unsigned char shown = f.text.Xltab[static_cast<unsigned char>(c)];
    return shown < 0x80 && f.text.user_bytes[shown];
}

// An ordinary character defined with .char (after .tr): its text.
Step Definedbyte(Formatter& f, Scan& s, char c) {
    const char shown = static_cast<char>(f.text.Xltab[static_cast<unsigned char>(c)]);
    return Namedcharacter(f, s, std::string(1, shown), s.p + 1);
}

// Whether c is the delimiter of a field, or its padding character while one is open (.fc).
bool Fieldbyte(const Formatter& f, const Scan& s, char c) {
    return f.text.field_delimiter != 0 &&
           (c == f.text.field_delimiter || (s.field_open && c == f.text.field_padding));
}

// A place where the open field is padded, between two characters set in roman.
void Fieldpad(Formatter& f, Scan& s) {
    if (f.env.Wfont != 'R') Endfont(f);
    if (s.field_pad_count < Maxfieldpads) s.field_pads[s.field_pad_count++] = f.env.Wlen;
}

// The end of a field: its text is padded at its padding places (at its end when it has none)
// out to the first tab stop after its start, the room shared out evenly and what is left over
// given to the last places, as groff pads it. With no stop after it the field has no width
// (a message, as in groff) and its padding characters print as themselves; a field already
// wider than its room is not padded.
Step Closefield(Formatter& f, Scan& s) {
    s.field_open = false;
    // Places left behind by a part of the word sent on its own (broken at a hyphen) are gone.
    int places = s.field_pad_count;
    while (places > 0 && s.field_pads[places - 1] > f.env.Wlen) --places;
    const int shift = f.page.tabs_from_indent ? f.env.Tempind : 0;
    const int count = f.env.Ntabs < Maxtabs ? f.env.Ntabs : Maxtabs;
    int stop = -1;
    for (int i = 0; i < count && stop < 0; ++i)
        if (f.env.Tabs[i] - shift > s.field_start) stop = f.env.Tabs[i] - shift;
    std::array<int16_t, Maxfieldpads> counts;
    if (stop < 0) {
        Report(f, Warning, Positioned, " zero field width", nullptr);
        counts.fill(1);
        return Padword(f, s.field_pads.data(), counts.data(), places, f.text.field_padding) != 0
                   ? Step::Stop
                   : Step::Go;
    }
    const int room = stop - f.text.input_position - f.env.Wwid;
    if (room <= 0) return Step::Go;
    if (places == 0) s.field_pads[places++] = f.env.Wlen;
    for (int k = 0; k < places; ++k)
        counts[k] = static_cast<int16_t>(room / places + (k >= places - room % places ? 1 : 0));
    return Padword(f, s.field_pads.data(), counts.data(), places, ' ') != 0 ? Step::Stop : Step::Go;
}

// A tab moves the position on the input line to the next stop after it, when that stop sets the
// text after it to its right (as \h'|N', \n[hp] and the fields of .fc see it).
void Tabposition(Formatter& f) {
    const int shift = f.page.tabs_from_indent ? f.env.Tempind : 0;
    const int count = f.env.Ntabs < Maxtabs ? f.env.Ntabs : Maxtabs;
    for (int i = 0; i < count; ++i) {
        if (f.env.Tabs[i] - shift <= f.text.input_position) continue;
        if (f.env.Tabtypes[i] == 'L') f.text.input_position = f.env.Tabs[i] - shift;
        return;
    }
}

// A field's delimiter or padding character.
Step Fieldmark(Formatter& f, Scan& s, char c) {
    ++s.p;
    if (s.field_open && c == f.text.field_padding) {
        Fieldpad(f, s);
        return Step::Go;
    }
    if (s.field_open) return Closefield(f, s);
    s.field_open = true;
    s.field_start = f.text.input_position + f.env.Wwid;
    s.field_pad_count = 0;
    f.env.Wkeep = 1; // a field is set whole
    return Step::Go;
}

// A run of plain characters: at once when the word has room for it in the current font, else
// one by one.
Step Appendrun(Formatter& f, Scan& s) {
    const std::array<bool, 256>& plain = Plainbytes[f.language.rules.encoded_input ? 1 : 0];
    const char* end = s.p + 1;
    if ((f.text.user_byte_count | f.text.field_delimiter) == 0) {
        while (plain[static_cast<unsigned char>(*end)]) ++end;
    } else { // a character defined with .char is its text, and a field's marks (.fc) mark it:
             // either ends the run
        if (Fieldbyte(f, s, *s.p)) return Fieldmark(f, s, *s.p);
        if (Userbyte(f, *s.p)) return Definedbyte(f, s, *s.p);
        while (plain[static_cast<unsigned char>(*end)] && !Userbyte(f, *end) &&
               !Fieldbyte(f, s, *end))
            ++end;
    }
    const int n = static_cast<int>(end - s.p);
    if (n > 1 && Fitsatonce(f, n)) {
        Addword(f, s.p, n);
        f.env.Wwid = int16_t(f.env.Wwid + n);
        // Only the last character that is not a closing one can change the mark.
        const char* last = end;
        while (last > s.p && Isclosing(last[-1])) --last;
        if (last > s.p) Sentencemark(f, s, last[-1]);
        s.p = end;
        return Step::Go;
    }
    for (; s.p < end; ++s.p) {
        if (Appendchar(f, s, *s.p) == Step::Stop) {
            ++s.p;
            return Step::Stop;
        }
    }
    return Step::Go;
}

// One character of the line; leaves s.p at the next one.
Step Character(Formatter& f, Scan& s, char c) {
    switch (c) {
    case ' ':
        s.spaces = int16_t(s.spaces + 1);
        f.text.input_position += f.env.word_columns;
        if (s.spaces == 1) s.after_sentence = s.mark == '.';
        s.mark = 0;
        ++s.p;
        return Step::Go;
    case '\t':
        sendCommand(f, Command::tabto, Break::no,
                    f.env.tab_fill.bytes.empty() ? nullptr : f.env.tab_fill.bytes.c_str(),
                    f.env.tab_fill.width);
        Tabposition(f);
        s.spaces = 0;
        s.mark = 0;
        ++s.p;
        return Step::Go;
    case '-':
        if (f.text.user_byte_count > 0 && Userbyte(f, c)) return Definedbyte(f, s, c);
        ++s.p;
        return Hyphen(f, s);
    case '\\': ++s.p; return Escape(f, s);
    default:
        if (f.language.rules.encoded_input && static_cast<unsigned char>(c) >= 0x80)
            return Inputcharacter(f, s);
        return Appendrun(f, s);
    }
}

// ---------------------------------------------------------------------------------------------
// Request lines.

// lF: the left footer part is made of the strings "by" and "nb".
void Footer(Formatter& f) {
    std::string by = Lookstr(f, "by", nullptr, 0);
    const char* nb = Lookstr(f, "nb", nullptr, 0);
    if (!by.empty() && nb[0] != '\0') by += "; ";
    by += nb;
    sendPart(f, PagePart::LF, by.c_str());
}

// nH: counts a heading of the given level and sets "Nh" to its number ("2.3.").
void Numhead(Formatter& f, const char* line) {
    const char* field = Field(f, 2, line, 0);
    int index = field ? Atoi16(field) - 1 : 0;
    if (index < 0) {
        f.text.Nhcnt.fill(0);
        index = 0;
    }
    if (index >= Maxnh) {
        char message[32];
        std::snprintf(message, sizeof message, " over NH limit (%d)", Maxnh);
        Report(f, Warning, Positioned, message, nullptr);
        return;
    }
    f.text.Nhcnt[index] = int16_t(f.text.Nhcnt[index] + 1);
    for (int i = index + 1; i < Maxnh; ++i) f.text.Nhcnt[i] = 0;
    std::array<char, Maxnh * 8 + 1> number{}; // "-32768." per level at most
    int used = 0;
    for (int i = 0; i <= index; ++i)
        used += std::snprintf(number.data() + used, number.size() - used, "%d.", f.text.Nhcnt[i]);
    Lookstr(f, "Nh", number.data(), 1);
}

// Whether the request name of line is the two characters first and second: a prefix of the
// name in the specified language, the whole name in the extended one.
bool Isnamed(Formatter& f, const char* line, char first, char second) {
    if (line[1] != first || line[2] != second) return false;
    return !f.language.rules.long_names || line[3] == '\0' || line[3] == ' ' || line[3] == '\t';
}

void Specifiedtext(Formatter& f, const char* line) {
    if (Fastpathok(f, line))
        Fastpath(f, line);
    else
        Scanpath(f, line);
}

// The line with the hyphenation character of .hc written as \%.
std::string Hyphenationcharacters(Formatter& f, const char* line) {
    std::string marked;
    for (const char* p = line; *p != '\0'; ++p) {
        if (*p == '\\' && p[1] != '\0') {
            marked += *p++;
            marked += *p;
        } else if (*p == f.env.Hychar) {
            marked += "\\%";
        } else {
            marked += *p;
        }
    }
    return marked;
}

// A text line of the extended language: .ul lines in italic, then the input trap.
[[gnu::always_inline]] inline void Settext(Formatter& f, const char* line) {
    const bool underline = f.env.Ulcount > 0;
    const char font = f.env.Font;
    if (underline) f.env.Font = 'I';
    if (Fastpathok(f, line))
        Fastpath(f, line);
    else
        Scanpath(f, line);
    if (underline) {
        f.env.Font = font;
        --f.env.Ulcount;
    }
    // .it counts every text line, .itc not those continued with \c, as in groff.
    if (f.text.Trapcount <= 0 || (f.env.Joinnext && f.text.Trapcontinued)) return;
    if (--f.text.Trapcount > 0) return;
    const std::string call = "." + f.text.Trapmacro;
    Route(f, call.c_str());
}

// A line that holds the character of .hc: set with it written as \%.
[[gnu::noinline]] void Markedtext(Formatter& f, const char* line) {
    const std::string marked = Hyphenationcharacters(f, line);
    Settext(f, marked.c_str());
}

void Extendedtext(Formatter& f, const char* line) {
    if (line[0] == ' ') f.text.leading_spaces = static_cast<int>(std::strspn(line, " "));
    if (f.env.Hychar != 0 && std::strchr(line, f.env.Hychar) != nullptr) {
        Markedtext(f, line);
        return;
    }
    Settext(f, line);
}

void Requestline(Formatter& f, const char* line) {
    if (f.run.Macpkg == 1 && Isnamed(f, line, 'l', 'F')) {
        Footer(f);
        return;
    }
    if ((f.run.Macpkg == 2 || f.run.Macpkg == 3) && Isnamed(f, line, 'n', 'H')) {
        Numhead(f, line);
        return;
    }
    const Break brk = line[0] == '.' ? Break::yes : Break::no;
    // Names of two characters: the numeric requests are told by their prefix (.ll3 is .ll 3).
    if (!f.language.rules.long_names && Isnumericrequest(line + 1)) {
        Numreq(f, line, brk);
        return;
    }
    Dispatch(f, line, brk);
}

} // namespace

// ---------------------------------------------------------------------------------------------

Step Appendchar(Formatter& f, Scan& s, char c) {
    if (Addword(f, &c, 1) != 0) return Step::Stop;
    f.env.Wwid = int16_t(f.env.Wwid + 1);
    Sentencemark(f, s, c);
    return Step::Go;
}

void Sentencemark(Formatter& f, Scan& s, char c) {
    // A colon ends a sentence in the specified language only, as in the peers' documents.
    if (c == '.' || c == '!' || c == '?' || (c == ':' && !f.language.rules.peer_layout)) {
        s.mark = '.';
    } else if (s.mark == '.') {
        if (!Isclosing(c)) s.mark = 0;
    }
}

void Sendhyphenated(Formatter& f, Command command, const char* hyphen, int16_t width) {
    f.text.input_position += f.env.Wwid + (command == Command::userhyphen ? width : 0);
    Endword(f);
    if (f.env.Wkeep) sendCommand(f, Command::wholeword, Break::no);
    sendWord(f, f.env.Wbuf.data(), f.env.Wlen, f.env.Wwid, width);
    HyphenForm form;
    sendCommand(f, command, Break::no, fontedHyphen(f, hyphen, form), width);
    f.env.Wlen = 0;
    f.env.Wwid = 0;
    f.env.Hyphsent = 1;
    f.env.word_link = false;
    if (!f.env.link.empty()) [[unlikely]]
        openWordLink(f);
}

// A line longer than the word buffer could hold a word that the fast path's work area cannot
// take; such lines go through the scan path, which refuses an over-long word.
bool Fastpathok(Formatter& f, const char* line) {
    // (.ss, .char of an ordinary character, a link and fields take the scan path.)
    if (f.env.Font != 'R' || f.env.Joinnext != 0 || f.text.Traplist || !f.env.link.empty() ||
        ((f.env.word_columns - 1) | f.text.user_byte_count | f.text.field_delimiter) != 0)
        return false;
    // Bytes from 0x80 on read as characters of the input's encoding take the scan path.
    const char* end = Plainend(line, f.language.rules.encoded_input);
    return end != nullptr && end - line < Wbufsize;
}

void Fastpath(Formatter& f, const char* line) {
    std::array<char, Wbufsize> word;
    const char* p = line;
    for (;;) {
        while (*p == ' ') ++p;
        if (*p == '\0') break;
        int16_t n = 0;
        while (*p != '\0' && *p != ' ')
            word[n++] = char(f.text.Xltab[static_cast<unsigned char>(*p++)]);
        word[n] = '\0';
        sendWord(f, word.data(), n, n);
    }
    Endtext(f, f.language.rules.peer_layout ? Extendedsentenceend(line) : Endssentence(line));
}

void Scanpath(Formatter& f, const char* line) {
    Scan s;
    s.p = line;
    f.text.input_position = 0;
    for (;;) {
        char c = *s.p;
        // The leader escape ends the word before it as a tab does.
        const bool tab = c == '\t' || (f.language.rules.tab_escapes && c == '\\' && s.p[1] == 'a');
        if (c == '\0' || c == ' ' || tab) {
            if (s.field_open) [[unlikely]] {
                // A blank inside a field is its padding, or part of its text; a tab or the
                // line's end closes it.
                if (c == ' ') {
                    if (f.text.field_padding == ' ') {
                        Fieldpad(f, s);
                    } else if (Addblanks(f, 1) != 0) {
                        return;
                    }
                    ++s.p;
                    continue;
                }
                if (Closefield(f, s) == Step::Stop) return;
            }
            if (s.inword) {
                if (!f.env.Joinnext) Sendword(f);
                ++s.words;
                if (f.text.spread_pending && f.env.Wlen > 0) {
                    sendCommand(f, Command::spread, Break::yes);
                    f.text.spread_pending = false;
                }
                s.inword = false;
                s.spaces = 0;
            }
            if (c == '\0') break;
        } else if (!s.inword) {
            Startword(f, s);
        }
        if (Character(f, s, c) == Step::Stop) return;
    }
    if (!f.env.Joinnext) Endtext(f, s.mark == '.');
    if (f.text.Traplist && !tagContinues(f, line)) Inputtrap(f);
}

void Pass2(Formatter& f, const char* line) {
    if (f.text.pass2_tap && f.text.pass2_tap(line)) return;
    if (line == nullptr) {
        // The page of roff without a package is ejected at the end of the run (Finishpages),
        // its traps sprung.
        if (f.page.roff_page)
            sendCommand(f, Command::flush, Break::yes);
        else
            sendCommand(f, Command::need, Break::yes, nullptr, Ejectlines);
        return;
    }
    if (Isblankline(line) || (line[0] == '\\' && line[1] == '"')) {
        // .blm: the macro instead of the space, for a line that is empty.
        if (!f.text.blank_line_macro.empty() && Isblankline(line)) [[unlikely]] {
            Route(f, ("." + f.text.blank_line_macro).c_str());
            return;
        }
        for (int16_t i = 0; i < f.env.vertical_lines; ++i)
            sendCommand(f, Command::space, Break::yes);
        return;
    }
    if (line[0] == '.' || line[0] == '\'') {
        Requestline(f, line);
        return;
    }
    if (line[0] == ' ' && !f.text.space_line_macro.empty()) [[unlikely]] {
        // .lsm: the blanks go, counted in \n[lsn], the macro is called instead of the break and
        // the rest of the line is set after it.
        f.text.leading_spaces = static_cast<int>(std::strspn(line, " "));
        Route(f, ("." + f.text.space_line_macro).c_str());
        line += f.text.leading_spaces;
        if (*line != '\0') Extendedtext(f, line);
        return;
    }
    if (line[0] == ' ' || line[0] == '\t') {
        sendCommand(f, Command::flush, Break::yes);
        sendWord(f, "", 0, 0);
    }
    constexpr std::array<void (*)(Formatter&, const char*), 2> textlines{Specifiedtext,
                                                                         Extendedtext};
    textlines[dialectIndex(f.language.rules.dialect)](f, line);
}

} // namespace norva
