// Environments of the extended language (.ev, .evc): each has its own line being collected and
// its own settings of fill, adjustment, indent, line length, fonts and tab stops, so that a
// footnote or a keep can be set while a paragraph waits. A new one starts from the defaults, as
// in groff; .evc copies the settings of another.
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/report.h"
#include "base/state.h"
#include "output/pass3.h"
#include "requests/requests.h"
#include "stores/read.h"
#include "stores/strings.h"
#include "text/numbers.h"

namespace norva {

namespace {

constexpr std::size_t Maxevdepth = 100; // environments switched to and not yet left

// The settings a text block of a table takes from the text around it: the fonts, fill, tab stops,
// layout parameters, adjustment, indent, line and title lengths, spacing and hyphenation, with
// no line begun and a blank between words.
Environment Carried(Formatter& f, const Environment& from) {
    Environment env;
    env.Font = from.Font;
    env.Lastfont = from.Lastfont;
    env.Fill = from.Fill;
    env.Tabs = from.Tabs;
    env.Tabtypes = from.Tabtypes;
    env.Ntabs = from.Ntabs;
    env.tab_repeat = from.tab_repeat;
    env.tab_period = from.tab_period;
    env.Parmtab = from.Parmtab;
    env.Adjust = from.Adjust;
    env.adjust_mode = from.adjust_mode;
    env.word_space = from.word_space;
    env.sentence_space = from.sentence_space;
    env.word_columns = from.word_columns;
    env.sentence_columns = from.sentence_columns;
    env.Indent = from.Indent;
    env.Linelen = from.Linelen;
    env.Ttllen = from.Ttllen;
    env.Vspace = from.Vspace;
    env.Hymode = from.Hymode;
    env.Hlm = from.Hlm;
    env.Hym = from.Hym;
    env.Hys = from.Hys;
    env.Hychar = from.Hychar;
    env.Hylang = from.Hylang;
    env.Sepstr = Newstr(f, " ");
    env.Seplen = 1;
    return env;
}

// The settings of an environment that .evc copies, as groff's: those above and the vertical
// spacing, the characters that fill tabs and leaders, and the margin character.
Environment Settings(Formatter& f, const Environment& from) {
    Environment env = Carried(f, from);
    env.vertical_lines = from.vertical_lines;
    env.previous_vertical_lines = from.previous_vertical_lines;
    env.tab_fill = from.tab_fill;
    env.leader_fill = from.leader_fill;
    env.margin_char = from.margin_char;
    env.margin_distance = from.margin_distance;
    return env;
}

// A new environment, as groff begins one: not a copy of the one in force (that is .evc) but the
// defaults of a document: roman, filled and adjusted to both margins, no indent, lines and titles
// 6.5 inches long, tab stops every half inch, single spacing, hyphenation of mode 1, no line
// begun and a blank between words. The page offset and length are not the environment's and
// stay as they are.
Environment Fresh(Formatter& f, const Environment& in_force) {
    Environment env;
    env.Font = 'R';
    env.Lastfont = 'R';
    env.Fill = 1;
    const double column = f.text.Scalen > 0 ? f.text.Scalen : 1;
    const double inch = f.text.Scale[static_cast<std::size_t>(Lookscale(f, 'i', 0, 0))].value;
    const int16_t length = Toint16(std::round(6.5 * inch / column));
    const double half_inch = inch / 2;
    for (int i = 0; i < Maxtabs; ++i)
        env.Tabs[i] = Toint16(std::round((i + 1) * half_inch / column));
    env.Ntabs = Maxtabs;
    env.tab_repeat = 0;
    env.tab_period = 1;
    env.Parmtab = in_force.Parmtab;
    for (Parmrow& row : env.Parmtab) {
        const std::string_view name(row.name);
        if (name == "in" || name == "ti")
            row.value = 0;
        else if (name == "ll" || name == "lt")
            row.value = length;
        else if (name == "ls")
            row.value = 1;
        else
            continue;
        row.previous = row.value;
    }
    const int offset = f.page.lengths_from_offset ? f.page.Pageoff : 0;
    env.Linelen = Toint16(length + offset);
    env.Ttllen = env.Linelen;
    env.Hymode = 1;
    env.Sepstr = Newstr(f, " ");
    env.Seplen = 1;
    return env;
}

// Puts the named environment in force and keeps the one in force under its name.
void Switch(Formatter& f, const std::string& name, NewEnvironment start) {
    if (name == f.environments.current) return;
    Environment& in_force = f.env;
    auto kept = f.environments.saved.extract(name);
    Environment next = !kept.empty()                       ? std::move(kept.mapped())
                       : start == NewEnvironment::defaults ? Fresh(f, in_force)
                                                           : Carried(f, in_force);
    f.environments.saved.insert_or_assign(f.environments.current, std::move(in_force));
    in_force = std::move(next);
    f.environments.current = name;
}

} // namespace

void Pushenvironment(Formatter& f, const std::string& name, NewEnvironment start) {
    if (f.environments.previous.size() == Maxevdepth) {
        Report(f, Warning, Positioned, " environments nested too deep", nullptr);
        return;
    }
    f.environments.previous.push_back(f.environments.current);
    Switch(f, name, start);
}

void Popenvironment(Formatter& f) {
    if (f.environments.previous.empty()) return;
    const std::string back = std::move(f.environments.previous.back());
    f.environments.previous.pop_back();
    Switch(f, back, NewEnvironment::defaults);
}

// .evc name: the settings of the environment name, not its line, in the one in force.
void Doevc(Formatter& f, const char* line, Break) {
    const char* p = line + 1;
    Readword(p);
    const std::string name(Readword(p));
    const auto found = f.environments.saved.find(name);
    if (name.empty() || name == f.environments.current || found == f.environments.saved.end())
        return;
    Environment copy = Settings(f, found->second);
    // The line being collected stays, and so do the lines still to be centred, set to the right
    // or underlined.
    copy.Cecount = f.env.Cecount;
    copy.Rjcount = f.env.Rjcount;
    copy.Ulcount = f.env.Ulcount;
    copy.Joinnext = f.env.Joinnext;
    copy.Outbuf = std::move(f.env.Outbuf);
    copy.Outlen = f.env.Outlen;
    copy.Outwid = f.env.Outwid;
    copy.Gaps = std::move(f.env.Gaps);
    copy.Ngaps = f.env.Ngaps;
    copy.Wbuf = std::move(f.env.Wbuf);
    copy.Wlen = f.env.Wlen;
    copy.Wwid = f.env.Wwid;
    copy.Wfont = f.env.Wfont;
    copy.tab_field = f.env.tab_field;
    f.env = std::move(copy);
    Setvertical(f);
}

void Doev(Formatter& f, const char* line, Break) {
    // A space already asked for is made before the switch (in groff it is made at once).
    if (Blankpending(f)) sendCommand(f, Command::flush, Break::yes);
    const char* p = line + 1;
    Readword(p);
    const std::string name(Readword(p));
    if (name.empty() && f.environments.previous.empty())
        Report(f, Warning, Positioned, " environment stack underflow", nullptr);
    else if (name.empty())
        Popenvironment(f);
    else
        Pushenvironment(f, name, NewEnvironment::defaults);
    Setvertical(f);
}

} // namespace norva
