// Environments of the extended language (.ev, .evc): each has its own line being collected and
// its own settings of fill, adjustment, indent, line length, fonts and tab stops, so that a
// footnote or a keep can be set while a paragraph waits.
#include <map>
#include <string>
#include <vector>

#include "driver/report.h"
#include "driver/state.h"
#include "input/strings.h"
#include "names/read.h"
#include "requests/requests.h"

namespace norva {

namespace {

constexpr std::size_t Maxevdepth = 100; // environments switched to and not yet left

struct Environment {
    char font = 'R', lastfont = 'R', wfont = 'R';
    int16_t fill = 1, cecount = 0, rjcount = 0, joinnext = 0, wlen = 0, wwid = 0, hyphsent = 0;
    int ulcount = 0;
    std::vector<char> wbuf = std::vector<char>(Wbufsize);
    std::array<int16_t, Maxtabs> tabs{};
    int16_t ntabs = 0;
    std::array<Parmrow, 8> parms{};
    std::vector<char> outbuf = std::vector<char>(Outbufsize);
    std::vector<int16_t> gaps = std::vector<int16_t>(Outbufsize);
    int16_t outlen = 0, outwid = -1, ngaps = 0, seplen = 1, hylen = 0;
    Strptr sepstr = Newstr(" ");
    Strptr hystr;
    int16_t adjust = 2, adjdir = 0, indent = 0, tempind = 0, linelen = 78, ttllen = 78, vspace = 1;
};

// Moves the state in force into env.
void Save(Environment& env) {
    env.font = Font;
    env.lastfont = Lastfont;
    env.wfont = Wfont;
    env.fill = Fill;
    env.cecount = Cecount;
    env.rjcount = Rjcount;
    env.joinnext = Joinnext;
    env.wlen = Wlen;
    env.wwid = Wwid;
    env.hyphsent = Hyphsent;
    env.ulcount = Ulcount;
    env.wbuf.swap(Wbuf);
    env.tabs = Tabs;
    env.ntabs = Ntabs;
    env.parms = Parmtab;
    env.outbuf.swap(Outbuf);
    env.gaps.swap(Gaps);
    env.outlen = Outlen;
    env.outwid = Outwid;
    env.ngaps = Ngaps;
    env.seplen = Seplen;
    env.sepstr = std::move(Sepstr);
    env.hylen = Hylen;
    env.hystr = std::move(Hystr);
    env.adjust = Adjust;
    env.adjdir = Adjdir;
    env.indent = Indent;
    env.tempind = Tempind;
    env.linelen = Linelen;
    env.ttllen = Ttllen;
    env.vspace = Vspace;
}

// Puts env in force (its contents are taken).
void Load(Environment& env) {
    Font = env.font;
    Lastfont = env.lastfont;
    Wfont = env.wfont;
    Fill = env.fill;
    Cecount = env.cecount;
    Rjcount = env.rjcount;
    Joinnext = env.joinnext;
    Wlen = env.wlen;
    Wwid = env.wwid;
    Hyphsent = env.hyphsent;
    Ulcount = env.ulcount;
    Wbuf.swap(env.wbuf);
    Tabs = env.tabs;
    Ntabs = env.ntabs;
    Parmtab = env.parms;
    Outbuf.swap(env.outbuf);
    Gaps.swap(env.gaps);
    Outlen = env.outlen;
    Outwid = env.outwid;
    Ngaps = env.ngaps;
    Seplen = env.seplen;
    Sepstr = std::move(env.sepstr);
    Hylen = env.hylen;
    Hystr = std::move(env.hystr);
    Adjust = env.adjust;
    Adjdir = env.adjdir;
    Indent = env.indent;
    Tempind = env.tempind;
    Linelen = env.linelen;
    Ttllen = env.ttllen;
    Vspace = env.vspace;
}

// A new environment: the settings in force, with no line begun.
Environment Fresh() {
    Environment env;
    env.font = Font;
    env.lastfont = Lastfont;
    env.fill = Fill;
    env.tabs = Tabs;
    env.ntabs = Ntabs;
    env.parms = Parmtab;
    env.adjust = Adjust;
    env.indent = Indent;
    env.linelen = Linelen;
    env.ttllen = Ttllen;
    env.vspace = Vspace;
    return env;
}

std::map<std::string, Environment> Saved; // environments not in force
std::string Current = "0";
std::vector<std::string> Previous;

void Switch(const std::string& name) {
    if (name == Current) return;
    Environment& out = Saved[Current];
    Save(out);
    auto found = Saved.find(name);
    if (found == Saved.end()) found = Saved.emplace(name, Fresh()).first;
    Load(found->second);
    Saved.erase(found);
    Current = name;
}

} // namespace

void Pushenvironment(const std::string& name) {
    if (Previous.size() == Maxevdepth) {
        Report(Warning, Positioned, " environments nested too deep", nullptr);
        return;
    }
    Previous.push_back(Current);
    Switch(name);
}

void Popenvironment() {
    if (Previous.empty()) return;
    const std::string back = std::move(Previous.back());
    Previous.pop_back();
    Switch(back);
}

int16_t Doev(const char* line, Break) {
    const char* p = line + 1;
    Readword(p);
    const std::string name(Readword(p));
    if (name.empty())
        Popenvironment();
    else
        Pushenvironment(name);
    return 0;
}

void Resetenvironments() {
    Saved.clear();
    Current.assign(1, '0');
    Previous.clear();
}

} // namespace norva
