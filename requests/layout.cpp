// Break, fill, adjust, centring, spacing, suppression and terminal-message requests.
#include <algorithm>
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
#include "stores/strings.h"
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

void Doadext(Formatter& f, const char* line, Break) {
    const char* mode = Field(f, 2, line, 0);
    int16_t adjust = Adjustboth;
    switch (mode != nullptr ? mode[0] : 'b') {
    case 'l': adjust = Adjustleft; break;
    case 'c': adjust = Adjustcentre; break;
    case 'r': adjust = Adjustright; break;
    case 'b':
    case 'n': break;
    default:
        // A number is a mode as \n[.j] gives it back; any other word is no mode.
        if (!isDigit(mode[0]))
            reportWarning(f, WarningKind::argument, "bad argument to .ad: ", Firstword(mode));
        break;
    }
    sendCommand(f, Command::adjust, Break::no, nullptr, adjust);
}

void Dobp(Formatter& f, const char*, Break brk) {
    sendCommand(f, Command::need, brk, nullptr, 999);
}

void Dobr(Formatter& f, const char*, Break brk) {
    sendCommand(f, Command::flush, brk);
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

} // namespace

void Doce(Formatter& f, const char* line, Break) {
    f.env.Cecount = Linecount(f, line);
}

void Doceext(Formatter& f, const char* line, Break brk) {
    const int16_t lines = Linecount(f, line);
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
// has) and ends the innermost diversion without one.
void Dodiext(Formatter& f, const char* line, Break) {
    sendCommand(f, Command::flush, Break::yes);
    const char* name = Field(f, 2, line, 1);
    if (name == nullptr) {
        Enddiversion(f);
        return;
    }
    Begindiversion(f, name, line[1] == 'd' && line[2] == 'a');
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
    sendCommand(f, Command::nospace, Break::no);
}

void Dors(Formatter& f, const char*, Break) {
    sendCommand(f, Command::yesspace, Break::no);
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

// The extended language interpolates strings and registers in the message.
void Dotmext(Formatter& f, const char* line, Break) {
    const std::string message = Interpolate(f, Messagetext(line));
    sendMessage(f, f.input.Curfile.get(), message.c_str(), static_cast<int16_t>(f.input.Lineno));
}

void Donothing(Formatter&, const char*, Break) {}

} // namespace norva
