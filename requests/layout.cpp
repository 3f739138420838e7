// Break, fill, adjust, centring, spacing, suppression and terminal-message requests.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/report.h"
#include "base/state.h"
#include "output/divert.h"
#include "output/pass3.h"
#include "requests/requests.h"
#include "stores/interpolate.h"
#include "stores/lex.h"
#include "stores/read.h"
#include "stores/strings.h"
#include "text/numbers.h"

namespace norva {

// The adjustment modes of the extended language, as \n(.j numbers them.
constexpr int16_t Adjustleft = 0, Adjustboth = 2, Adjustcentre = 3, Adjustright = 5;

// .ad with a mode: l, r, c, b or n, or the number \n(.j gives (0, 1, 3, 5); without one it
// resumes the mode before .na. The mode stays with the environment.
void Doad(Formatter& f, const char* line, Break) {
    if (!f.language.Extended) {
        sendCommand(f, Command::both, Break::no);
        return;
    }
    const char* mode = Field(f, 2, line, 0);
    int16_t adjust = f.env.adjust_mode;
    switch (mode != nullptr ? mode[0] : '\0') {
    case '\0': break;
    case 'l': adjust = Adjustleft; break;
    case 'c': adjust = Adjustcentre; break;
    case 'r': adjust = Adjustright; break;
    case 'b':
    case 'n': adjust = Adjustboth; break;
    default: {
        double value = 0;
        const char* p = mode;
        if (!Evalexpr(f, p, f.text.Scaleu, value)) return;
        const int number = static_cast<int>(value);
        adjust = number == 0 || number == 2 || number == 4 ? Adjustleft
                 : number == 3                             ? Adjustcentre
                 : number == 5                             ? Adjustright
                                                           : Adjustboth;
        break;
    }
    }
    f.env.adjust_mode = adjust;
    sendCommand(f, Command::adjust, Break::no, nullptr, adjust);
}

void Dobp(Formatter& f, const char*, Break brk) {
    sendCommand(f, Command::need, brk, nullptr, 999);
}

void Dobr(Formatter& f, const char*, Break brk) {
    sendCommand(f, Command::flush, brk);
}

void Dobrp(Formatter& f, const char*, Break brk) {
    sendCommand(f, Command::spread, brk);
}

// The extended language breaks first, as the peers do, and has .rj: the lines go to the right
// margin; each of the two ends the lines of the other.
void Doce(Formatter& f, const char* line, Break brk) {
    const char* count = Field(f, 2, line, 0);
    if (!f.language.Extended) {
        f.env.Cecount = count ? Atoi16(count) : int16_t(1);
        return;
    }
    sendCommand(f, Command::flush, brk);
    const bool right = line[1] == 'r';
    const int16_t lines =
        count ? Toint16(Numberword(f, std::string_view(count, std::strcspn(count, " \t")), 1))
              : int16_t{1};
    f.env.Cecount = right ? int16_t{0} : lines;
    f.env.Rjcount = right ? lines : int16_t{0};
}

// The break comes first, so that the line collected before it is written under the old state.
// The extended language collects the output lines under the name given (da: after those it
// has) and ends the innermost diversion without one.
void Dodi(Formatter& f, const char* line, Break) {
    if (!f.language.Extended) {
        sendCommand(f, Command::flush, Break::yes);
        f.page.Suppress = f.page.Suppress == 0 ? 1 : 0;
        return;
    }
    const char* name = Field(f, 2, line, 1);
    if (name == nullptr) {
        Enddiversion(f);
        return;
    }
    const std::string_view request(line + 1);
    Begindiversion(f, name, request.starts_with("da") || request.starts_with("boxa"));
}

// ^o name: the lines of a diversion set again (the body of the macro a diversion defines).
void Dooutput(Formatter& f, const char* line, Break) {
    const char* name = Field(f, 2, line, 1);
    const Diversion* diversion = name != nullptr ? Finddiversion(f, name) : nullptr;
    if (diversion == nullptr) return;
    for (const DivertedLine& out : std::vector<DivertedLine>(diversion->lines))
        sendCommand(f, Command::rawout, Break::yes, out.bytes.c_str(),
                    static_cast<int16_t>(out.width));
}

// ^n name [separator]: the lines of a diversion set at the foot of the page, the separator (the
// rest of the line) above the first footnote of each page.
void Dofootnote(Formatter& f, const char* line, Break) {
    std::string_view rest(line);
    auto skip = [&rest](bool blanks) {
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t') == blanks)
            rest.remove_prefix(1);
    };
    rest.remove_prefix(std::min<std::size_t>(3, rest.size()));
    skip(true);
    const std::string_view name = rest;
    skip(false);
    const std::string diversion(name.substr(0, name.size() - rest.size()));
    skip(true);
    if (!diversion.empty()) Addfootnote(f, diversion, rest);
}

void Dofi(Formatter& f, const char*, Break brk) {
    f.env.Fill = 1;
    sendCommand(f, Command::flush, brk);
}

void Dofl(Formatter& f, const char*, Break brk) {
    sendCommand(f, Command::flush, brk);
}

void Dona(Formatter& f, const char*, Break) {
    sendCommand(f, Command::left, Break::no);
}

void Donf(Formatter& f, const char*, Break brk) {
    f.env.Fill = 0;
    sendCommand(f, Command::flush, brk);
}

void Dons(Formatter& f, const char*, Break) {
    f.page.nospace_mode = true;
    sendCommand(f, Command::nospace, Break::no);
}

void Dors(Formatter& f, const char*, Break) {
    f.page.nospace_mode = false;
    sendCommand(f, Command::yesspace, Break::no);
}

namespace {

// The numeric argument of a request (basic units unless defscale says otherwise), relative to
// current when it has a sign; false when there is none or it can't be read.
bool Numberargument(Formatter& f, const char* line, double defscale, double current,
                    double& value) {
    const char* p = Field(f, 2, line, 0);
    if (p == nullptr) return false;
    const char sign = *p == '+' || *p == '-' ? *p++ : '\0';
    if (!Evalexpr(f, p, defscale, value)) return false;
    if (sign == '+') value = current + value;
    if (sign == '-') value = current - value;
    return true;
}

} // namespace

// .pn n: the number of the next page.
void Dopn(Formatter& f, const char* line, Break) {
    const int16_t next =
        f.page.next_pageno != 0 ? f.page.next_pageno : static_cast<int16_t>(f.page.Pageno + 1);
    if (double value = 0; Numberargument(f, line, f.text.Scaleu, next, value))
        f.page.next_pageno = Toint16(value);
}

// .vpt n: the traps of the page on (the default) or off; a terminal page keeps its layout and
// only reports the setting.
void Dovpt(Formatter& f, const char* line, Break) {
    double value = 1;
    Numberargument(f, line, f.text.Scaleu, 0, value);
    f.page.traps_enabled = value > 0;
}

// .warn n: the warnings asked for, as groff numbers them (all of them without an argument).
void Dowarn(Formatter& f, const char* line, Break) {
    double value = 0;
    f.text.warnings = Numberargument(f, line, f.text.Scaleu, f.text.warnings, value)
                          ? static_cast<int>(value)
                          : 4194303;
}

// .ss word [sentence]: the spaces in twelfths of an em; on the grid a word space is as many
// whole columns as it holds, the space after a sentence (the two together) likewise.
void Doss(Formatter& f, const char* line, Break) {
    const char* p = Field(f, 2, line, 0);
    double value = 0;
    if (p == nullptr || !Evalexpr(f, p, f.text.Scaleu, value)) return;
    f.env.word_space = std::max(0, static_cast<int>(value));
    p = Skipblanks(p);
    if (*p != '\0' && Evalexpr(f, p, f.text.Scaleu, value))
        f.env.sentence_space = std::max(0, static_cast<int>(value));
    f.env.word_columns = static_cast<int16_t>(std::min(f.env.word_space / 12, 100));
    f.env.sentence_columns =
        static_cast<int16_t>(std::min((f.env.word_space + f.env.sentence_space) / 12, 100));
}

// The message starts after the request name and one blank.
void Dotm(Formatter& f, const char* line, Break) {
    const char* text = line;
    for (int i = 0; i < 3 && *text != '\0'; ++i) ++text;
    if (*text == ' ') ++text;
    if (f.language.Extended) {
        // The extended language writes the message alone, its strings and registers
        // interpolated, as groff does.
        while (*text == ' ' || *text == '\t') ++text;
        reportText(f, Interpolate(f, text).c_str(), true);
        return;
    }
    sendMessage(f, f.input.Curfile.get(), text, static_cast<int16_t>(f.input.Lineno));
}

void Donothing(Formatter&, const char*, Break) {}

} // namespace norva
