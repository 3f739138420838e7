// Break, fill, adjust, centring, spacing, suppression and terminal-message requests.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/state.h"
#include "output/divert.h"
#include "output/pass3.h"
#include "requests/requests.h"
#include "stores/interpolate.h"
#include "stores/strings.h"

namespace norva {

// The adjustment modes of the extended language, as \n(.j numbers them.
constexpr int16_t Adjustleft = 0, Adjustboth = 2, Adjustcentre = 3, Adjustright = 5;

void Doad(const char* line, Break) {
    if (!Extended) {
        sendCommand(the_formatter, Command::both, Break::no);
        return;
    }
    const char* mode = Field(2, line, 0);
    int16_t adjust = Adjustboth;
    switch (mode != nullptr ? mode[0] : 'b') {
    case 'l': adjust = Adjustleft; break;
    case 'c': adjust = Adjustcentre; break;
    case 'r': adjust = Adjustright; break;
    default: break;
    }
    sendCommand(the_formatter, Command::adjust, Break::no, nullptr, adjust);
}

void Dobp(const char*, Break brk) {
    sendCommand(the_formatter, Command::need, brk, nullptr, 999);
}

void Dobr(const char*, Break brk) {
    sendCommand(the_formatter, Command::flush, brk);
}

// The extended language breaks first, as the peers do, and has .rj: the lines go to the right
// margin; each of the two ends the lines of the other.
void Doce(const char* line, Break brk) {
    const char* count = Field(2, line, 0);
    const int16_t lines = count ? Atoi16(count) : int16_t(1);
    if (!Extended) {
        Cecount = lines;
        return;
    }
    sendCommand(the_formatter, Command::flush, brk);
    const bool right = line[1] == 'r';
    Cecount = right ? int16_t{0} : lines;
    Rjcount = right ? lines : int16_t{0};
}

// The break comes first, so that the line collected before it is written under the old state.
// The extended language collects the output lines under the name given (da: after those it
// has) and ends the innermost diversion without one.
void Dodi(const char* line, Break) {
    sendCommand(the_formatter, Command::flush, Break::yes);
    if (!Extended) {
        Suppress = Suppress == 0 ? 1 : 0;
        return;
    }
    const char* name = Field(2, line, 1);
    if (name == nullptr) {
        Enddiversion(the_formatter);
        return;
    }
    Begindiversion(the_formatter, name, line[1] == 'd' && line[2] == 'a');
}

// ^o name: the lines of a diversion set again (the body of the macro a diversion defines).
void Dooutput(const char* line, Break) {
    const char* name = Field(2, line, 1);
    const Diversion* diversion = name != nullptr ? Finddiversion(the_formatter, name) : nullptr;
    if (diversion == nullptr) return;
    for (const DivertedLine& out : std::vector<DivertedLine>(diversion->lines))
        sendCommand(the_formatter, Command::rawout, Break::yes, out.bytes.c_str(),
                    static_cast<int16_t>(out.width));
}

// ^n name [separator]: the lines of a diversion set at the foot of the page, the separator (the
// rest of the line) above the first footnote of each page.
void Dofootnote(const char* line, Break) {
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
    if (!diversion.empty()) Addfootnote(the_formatter, diversion, rest);
}

void Dofi(const char*, Break brk) {
    Fill = 1;
    sendCommand(the_formatter, Command::flush, brk);
}

void Dofl(const char*, Break brk) {
    sendCommand(the_formatter, Command::flush, brk);
}

void Dona(const char*, Break) {
    sendCommand(the_formatter, Command::left, Break::no);
}

void Donf(const char*, Break brk) {
    Fill = 0;
    sendCommand(the_formatter, Command::flush, brk);
}

void Dons(const char*, Break) {
    sendCommand(the_formatter, Command::nospace, Break::no);
}

void Dors(const char*, Break) {
    sendCommand(the_formatter, Command::yesspace, Break::no);
}

// The message starts after the request name and one blank.
void Dotm(const char* line, Break) {
    const char* text = line;
    for (int i = 0; i < 3 && *text != '\0'; ++i) ++text;
    if (*text == ' ') ++text;
    if (Extended) {
        // The extended language interpolates strings and registers in the message.
        const std::string message = Interpolate(text);
        sendMessage(the_formatter, Curfile.get(), message.c_str(), static_cast<int16_t>(Lineno));
        return;
    }
    sendMessage(the_formatter, Curfile.get(), text, static_cast<int16_t>(Lineno));
}

void Donothing(const char*, Break) {}

} // namespace norva
