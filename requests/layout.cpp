// Break, fill, adjust, centring, spacing, suppression and terminal-message requests.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/chars.h"
#include "base/report.h"
#include "base/state.h"
#include "output/divert.h"
#include "output/pass3.h"
#include "requests/requests.h"
#include "stores/interpolate.h"
#include "stores/lex.h"
#include "stores/read.h"
#include "stores/registers.h"
#include "stores/strings.h"
#include "text/numbers.h"
#include "text/pass2.h"
#include "text/piece.h"

namespace norva {

// The adjustment modes of the extended language, as \n(.j numbers them.
constexpr int16_t Adjustleft = 0, Adjustboth = 2, Adjustcentre = 3, Adjustright = 5;

void Doad(Formatter& f, const char*, Break) {
    sendCommand(f, Command::both, Break::no);
}

// The extended language's .ad takes a mode: l, c, r, or b (both margins).
namespace {

// The word a field begins with, for a message.
std::string_view Firstword(const char* field) {
    return {field, std::strcspn(field, " \t")};
}

} // namespace

// .ad with a mode: l, r, c, b or n, or the number \n(.j gives (0, 1, 3, 5); without one it
// resumes the mode before .na. The mode stays with the environment.
void Doadext(Formatter& f, const char* line, Break) {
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
        // A number is a mode as \n[.j] gives it back; any other word is no mode.
        double value = 0;
        const char* p = mode;
        if (!isDigit(mode[0]) || !Evalexpr(f, p, f.text.Scaleu, value)) {
            reportWarning(f, WarningKind::argument, "bad argument to .ad: ", Firstword(mode));
            return;
        }
        const int number = saturatedInt(value);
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
    sendCommand(f, Command::need, brk, nullptr, Ejectlines);
}

void Dobr(Formatter& f, const char*, Break brk) {
    sendCommand(f, Command::flush, brk);
}

void Dobrp(Formatter& f, const char*, Break brk) {
    sendCommand(f, Command::spread, brk);
}

// The extended language breaks first, as the peers do, and has .rj: the lines go to the right
// margin; each of the two ends the lines of the other.
namespace {

int16_t Linecount(Formatter& f, const char* line) {
    const char* count = Field(f, 2, line, 0);
    if (count != nullptr && !isDigit(count[0]) && count[0] != '-' && count[0] != '+')
        reportWarning(f, WarningKind::argument,
                      "bad argument, not a number of lines: ", Firstword(count));
    return count ? Atoi16(count) : int16_t(1);
}

// The same, an expression in the extended language (.ce \n(xx): one that is none is reported
// as such, and the count is 1, as in groff.
int16_t Linecountext(Formatter& f, const char* line) {
    const char* count = Field(f, 2, line, 0);
    if (count == nullptr) return 1;
    return Toint16(Numberword(f, Firstword(count), 1));
}

} // namespace

void Doce(Formatter& f, const char* line, Break) {
    f.env.Cecount = Linecount(f, line);
}

void Doceext(Formatter& f, const char* line, Break brk) {
    const int16_t lines = Linecountext(f, line);
    sendCommand(f, Command::flush, brk);
    const bool right = line[1] == 'r';
    f.env.Cecount = right ? int16_t{0} : lines;
    f.env.Rjcount = right ? lines : int16_t{0};
}

// The break comes first, so that the line collected before it is written under the old state.
void Dodi(Formatter& f, const char*, Break) {
    sendCommand(f, Command::flush, Break::yes);
    f.page.Suppress = f.page.Suppress == 0 ? 1 : 0;
}

// The extended language collects the output lines under the name given (da: after those it
// has) and ends the innermost diversion without one. No break, as in groff: the line being
// collected goes into the diversion when it is set, and one still collected when the diversion
// ends is set on the page.
void Dodiext(Formatter& f, const char* line, Break) {
    // A space already asked for stays where it was asked for (in groff it is made at once).
    if (Blankpending(f)) sendCommand(f, Command::flush, Break::yes);
    const char* name = Field(f, 2, line, 1);
    if (name == nullptr) {
        Enddiversion(f);
        return;
    }
    const std::string_view request(line + 1);
    Begindiversion(f, name, request.starts_with("da") || request.starts_with("boxa"));
}

void Setdiverted(Formatter& f, const std::string& name) {
    const Diversion* diversion = Finddiversion(f, name);
    if (diversion == nullptr) return;
    for (const DivertedLine& out : std::vector<DivertedLine>(diversion->lines)) {
        if (out.input.empty()) {
            sendCommand(f, Command::rawout, Break::yes, out.bytes.c_str(),
                        static_cast<int16_t>(out.width));
            continue;
        }
        // A line with text embedded after it: the line's text goes on the line being collected
        // as one word, the text is read as input after it, and the line ends unless that text
        // joins it to what follows (\c).
        const std::size_t start = std::min(out.bytes.find_first_not_of(' '), out.bytes.size());
        const auto width = static_cast<int16_t>(std::max(0, out.width - static_cast<int>(start)));
        if (start < out.bytes.size())
            sendWord(f, out.bytes.c_str() + start, static_cast<int16_t>(out.bytes.size() - start),
                     width);
        Pass2(f, out.input.c_str());
        if (f.env.Joinnext == 0) sendCommand(f, Command::flush, Break::yes);
    }
}

// ^o name: the lines of a diversion set again (the body of the macro a diversion defines).
void Dooutput(Formatter& f, const char* line, Break) {
    const char* name = Field(f, 2, line, 1);
    if (name != nullptr) Setdiverted(f, name);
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

// .tc [c], .lc [c]: the character that fills the room of a tab or a leader; none fills it
// with blanks.
namespace {

void Setfill(Formatter& f, const char* line, TabFill& fill) {
    const char* arg = Field(f, 2, line, 1);
    fill = {};
    if (arg == nullptr || arg[0] == '\0') return;
    const Piece piece = Formatpiece(f, Interpolate(f, arg), 'R');
    if (piece.width <= 0) return;
    fill = {piece.bytes, static_cast<int16_t>(piece.width)};
}

} // namespace

void Dotc(Formatter& f, const char* line, Break) {
    Setfill(f, line, f.env.tab_fill);
}

void Dolc(Formatter& f, const char* line, Break) {
    Setfill(f, line, f.env.leader_fill);
}

// .mk [register]: marks the place on the page, in the register as a vertical position (as
// \n[nl] gives it) or for .rt alone; on the page of roff without a package the page is held from
// here, so that .rt and .sp -N can go back up over it, as on groff's terminal page.
void Domk(Formatter& f, const char* line, Break) {
    const char* name = Field(f, 2, line, 1);
    if (name != nullptr && name[0] != '\0') {
        const double v = f.text.Scalev > 0 ? f.text.Scalev : 1;
        Looknum(f, Interpolate(f, name).c_str(), saturatedInt((f.page.Pline - 1) * v), 1);
    } else {
        f.page.mark_line = f.page.Pline;
    }
    sendCommand(f, Command::mark, Break::no);
}

// .rt [N]: back up the page to the place .mk marked, or to the vertical position N (in lines
// unless scaled) from the page's top; never down.
void Dort(Formatter& f, const char* line, Break) {
    const char* arg = Field(f, 2, line, 1);
    int target = f.page.mark_line;
    if (arg != nullptr && arg[0] != '\0') {
        const std::string text = Interpolate(f, arg);
        const char* p = text.c_str();
        double value = 0;
        const double v = f.text.Scalev > 0 ? f.text.Scalev : 1;
        if (!Evalexpr(f, p, v, value)) return;
        target = saturatedInt(std::round(value / v)) + 1;
    }
    sendCommand(f, Command::back, Break::no, nullptr, Toint16(target));
}

// .fc [delimiter [padding]]: the character that opens and closes a field on a text line and the
// one that marks where the field is padded to the next tab stop (a blank unless given); none: no
// fields. A character that a text line gives its own meaning (a blank, a hyphen, a backslash,
// a tab) is not a delimiter.
void Dofc(Formatter& f, const char* line, Break) {
    const char* p = line + 1;
    while (*p != '\0' && !isBlank(*p)) ++p;
    p = Skipblanks(p);
    f.text.field_delimiter = 0;
    f.text.field_padding = ' ';
    const auto plain = [](char c) {
        return static_cast<unsigned char>(c) > ' ' && static_cast<unsigned char>(c) < 0x7f &&
               c != '-' && c != '\\';
    };
    if (!plain(*p)) return;
    f.text.field_delimiter = *p;
    p = Skipblanks(p + 1);
    if (plain(*p) && *p != f.text.field_delimiter) f.text.field_padding = *p;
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
        f.page.next_number_set ? f.page.next_number : static_cast<int16_t>(f.page.Pageno + 1);
    if (double value = 0; Numberargument(f, line, f.text.Scaleu, next, value)) {
        f.page.next_number_set = true;
        f.page.next_number = Toint16(value);
    }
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
                          ? saturatedInt(value)
                          : 4194303;
}

// .ss word [sentence]: the spaces in twelfths of an em; on the grid a word space is as many
// whole columns as it holds, the space after a sentence (the two together) likewise.
void Doss(Formatter& f, const char* line, Break) {
    const char* p = Field(f, 2, line, 0);
    double value = 0;
    if (p == nullptr || !Evalexpr(f, p, f.text.Scaleu, value)) return;
    f.env.word_space = std::max(0, saturatedInt(value));
    // Without a second argument the sentence space is the word space, as in groff.
    p = Skipblanks(p);
    f.env.sentence_space = f.env.word_space;
    if (*p != '\0' && Evalexpr(f, p, f.text.Scaleu, value))
        f.env.sentence_space = std::max(0, saturatedInt(value));
    // Each space is whole columns on a terminal: the sentence space is added to the word space
    // after both are cut down to them.
    f.env.word_columns = static_cast<int16_t>(std::min(f.env.word_space / 12, 100));
    f.env.sentence_columns =
        static_cast<int16_t>(std::min(f.env.word_space / 12 + f.env.sentence_space / 12, 100));
}

// The message starts after the request name and one blank.
namespace {

const char* Messagetext(const char* line) {
    const char* text = line;
    for (int i = 0; i < 3 && *text != '\0'; ++i) ++text;
    if (*text == ' ') ++text;
    return text;
}

} // namespace

void Dotm(Formatter& f, const char* line, Break) {
    sendMessage(f, f.input.Curfile.get(), Messagetext(line), static_cast<int16_t>(f.input.Lineno));
}

// The extended language writes the message alone, its strings and registers interpolated, as
// groff does.
void Dotmext(Formatter& f, const char* line, Break) {
    const char* text = Messagetext(line);
    while (*text == ' ' || *text == '\t') ++text;
    // Blanks left in front by an argument of no macro go too (.tm \$1 text).
    const std::string message = norva::Messagetext(f, text);
    reportText(f, message.c_str() + std::min(message.find_first_not_of(" \t"), message.size()),
               true);
}

// .nm [start [step [space [indent]]]]: the output lines of text are numbered (off without
// arguments; a start with a sign is relative to the next number, a missing argument keeps its
// value); .nn [n]: the next n lines (1) are not.
void Donm(Formatter& f, const char* line, Break) {
    OutputState::Numbering& n = f.output.numbering;
    if (line[2] == 'n') {
        const char* p = Field(f, 2, line, 0);
        n.skip = p != nullptr ? std::max(0, static_cast<int>(Numberword(f, Firstword(p), 1))) : 1;
        return;
    }
    const char* p = Field(f, 2, line, 0);
    if (p == nullptr) {
        n.on = false;
        return;
    }
    n.on = true;
    const char sign = *p == '+' || *p == '-' ? *p : '\0';
    const int start = Numberword(f, Firstword(sign != '\0' ? p + 1 : p), 0);
    n.next = std::max(0, sign == '+' ? n.next + start : sign == '-' ? n.next - start : start);
    int* const rest[] = {&n.step, &n.space, &n.indent};
    for (int i = 0; i < 3; ++i) {
        const char* arg = Field(f, 3 + i, line, 0);
        if (arg == nullptr) break;
        *rest[i] = std::max(i == 0 ? 1 : 0, static_cast<int>(Numberword(f, Firstword(arg), 0)));
    }
}

// .vs n: the vertical spacing (points by default), whole lines of the device, half a line down
// (18p is a line, 20p two), at least one; without n the one before. 1v is that much.
void Dovsext(Formatter& f, const char* line, Break) {
    int16_t lines = f.env.previous_vertical_lines;
    double points = 0;
    for (int i = 0; f.text.Scale[i].indicator != '\0'; ++i)
        if (f.text.Scale[i].indicator == 'p') points = f.text.Scale[i].value;
    const double current = f.env.vertical_lines * f.text.Scalev;
    if (double value = 0; Numberargument(f, line, points, current, value) && f.text.Scalev > 0)
        lines = static_cast<int16_t>(
            std::clamp((value + f.text.Scalev / 2 - 1) / f.text.Scalev, 1.0, 100.0));
    else if (Field(f, 2, line, 0) != nullptr)
        return;
    f.env.previous_vertical_lines = f.env.vertical_lines;
    f.env.vertical_lines = lines;
    Setvertical(f);
}

// The scale of v: the vertical spacing of the environment.
void Setvertical(Formatter& f) {
    for (int i = 0; f.text.Scale[i].indicator != '\0'; ++i)
        if (f.text.Scale[i].indicator == 'v')
            f.text.Scale[i].value = f.env.vertical_lines * f.text.Scalev;
}

// .blm name, .lsm name: the macro called for an empty input line, for the leading blanks of a
// text line (none without a name).
void Doblm(Formatter& f, const char* line, Break) {
    const char* p = line + 1;
    Readword(p);
    std::string name(Readword(p));
    (line[1] == 'b' ? f.text.blank_line_macro : f.text.space_line_macro) = std::move(name);
}

void Donothing(Formatter&, const char*, Break) {}

} // namespace norva
