// Environments of the extended language (.ev, .evc): each has its own line being collected and
// its own settings of fill, adjustment, indent, line length, fonts and tab stops, so that a
// footnote or a keep can be set while a paragraph waits.
#include <map>
#include <string>
#include <vector>

#include "base/report.h"
#include "base/state.h"
#include "output/pass3.h"
#include "requests/requests.h"
#include "stores/read.h"
#include "stores/strings.h"

namespace norva {

namespace {

constexpr std::size_t Maxevdepth = 100; // environments switched to and not yet left

// A new environment: the fonts, fill, tab stops, layout parameters, adjustment, indent, line and
// title lengths, spacing and hyphenation in force, with no line begun and a blank between words.
Environment Fresh(Formatter& f, const Environment& in_force) {
    Environment env;
    env.Font = in_force.Font;
    env.Lastfont = in_force.Lastfont;
    env.Fill = in_force.Fill;
    env.Tabs = in_force.Tabs;
    env.Ntabs = in_force.Ntabs;
    env.tab_repeat = in_force.tab_repeat;
    env.tab_period = in_force.tab_period;
    env.Parmtab = in_force.Parmtab;
    env.Adjust = in_force.Adjust;
    env.adjust_mode = in_force.adjust_mode;
    env.word_space = in_force.word_space;
    env.sentence_space = in_force.sentence_space;
    env.word_columns = in_force.word_columns;
    env.sentence_columns = in_force.sentence_columns;
    env.Indent = in_force.Indent;
    env.Linelen = in_force.Linelen;
    env.Ttllen = in_force.Ttllen;
    env.Vspace = in_force.Vspace;
    env.Hymode = in_force.Hymode;
    env.Hlm = in_force.Hlm;
    env.Hym = in_force.Hym;
    env.Hys = in_force.Hys;
    env.Hychar = in_force.Hychar;
    env.Hylang = in_force.Hylang;
    env.Sepstr = Newstr(f, " ");
    env.Seplen = 1;
    return env;
}

// Puts the named environment in force and keeps the one in force under its name.
void Switch(Formatter& f, const std::string& name) {
    if (name == f.environments.current) return;
    Environment& in_force = f.env;
    auto kept = f.environments.saved.extract(name);
    Environment next = kept.empty() ? Fresh(f, in_force) : std::move(kept.mapped());
    f.environments.saved.insert_or_assign(f.environments.current, std::move(in_force));
    in_force = std::move(next);
    f.environments.current = name;
}

} // namespace

void Pushenvironment(Formatter& f, const std::string& name) {
    if (f.environments.previous.size() == Maxevdepth) {
        Report(f, Warning, Positioned, " environments nested too deep", nullptr);
        return;
    }
    f.environments.previous.push_back(f.environments.current);
    Switch(f, name);
}

void Popenvironment(Formatter& f) {
    if (f.environments.previous.empty()) return;
    const std::string back = std::move(f.environments.previous.back());
    f.environments.previous.pop_back();
    Switch(f, back);
}

// .evc name: the settings of the environment name, not its line, in the one in force.
void Doevc(Formatter& f, const char* line, Break) {
    const char* p = line + 1;
    Readword(p);
    const std::string name(Readword(p));
    const auto found = f.environments.saved.find(name);
    if (name.empty() || name == f.environments.current || found == f.environments.saved.end())
        return;
    Environment copy = Fresh(f, found->second);
    // The line being collected stays.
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
        Pushenvironment(f, name);
    Setvertical(f);
}

} // namespace norva
