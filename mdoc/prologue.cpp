// The prologue: Dd (the date), Dt (title, section, architecture) and Os (the system), which
// make the page header "TITLE(S)  volume  TITLE(S)" and footer "system  date  TITLE(S)".
#include <sys/utsname.h>

#include <cstdio>
#include <memory>

#include "base/date.h"
#include "mdoc/context.h"
#include "mdoc/names.h"

namespace norva::mdoc {

namespace {

// The arguments from c.pos joined by blanks, as plain text.
std::string Joined(Context& c) {
    // Uses up the arguments: c.pos is at c.end afterwards.
    std::string text;
    for (; c.pos < c.end; ++c.pos) {
        if (!text.empty()) text += ' ';
        Appendplain(text, c.args[c.pos].text);
    }
    return text;
}

// "$Mdocdate: May 3 2021 $" becomes "May 3, 2021"; "$Mdocdate$" alone is today.
std::string Datetext(const std::string& text) {
    constexpr std::string_view Key = "$Mdocdate";
    // Text without the key is a date already written out and is returned as it stands.
    if (text.compare(0, Key.size(), Key) != 0) return text;
    std::string_view rest = std::string_view(text).substr(Key.size());
    if (!rest.empty() && rest[0] == ':') rest.remove_prefix(1);
    if (!rest.empty() && rest.back() == '$') rest.remove_suffix(1);
    std::string words[3];
    int n = 0;
    while (!rest.empty() && n < 3) {
        std::size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        std::size_t stop = rest.find(' ');
        // Runs of blanks separate words, and whatever follows the third is ignored.
        words[n++] = rest.substr(0, stop);
        rest.remove_prefix(stop == std::string_view::npos ? rest.size() : stop);
    }
    if (n == 0) return Datestring();
    // With one or two words there is no full date to rearrange, so the text comes back with its
    // key.
    if (n < 3) return text;
    return words[0] + " " + words[1] + ", " + words[2];
}

// The next line of the file without its line end; false at the end.
bool Readline(std::FILE* file, std::string& line) {
    line.clear();
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
        line += buffer;
        if (line.back() == '\n') {
            line.pop_back();
            return true;
        }
    }
    return !line.empty();
}

// The name of the system, for Os without an argument, as mandoc names it: the first word of the
// distribution's name (NAME in os-release: "Debian" for "Debian GNU/Linux"), else the kernel's.
std::string Systemname() {
    // Read with stdio: the C++ streams would bring their locales into every run's start-up.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "r"),
                                                                   std::fclose);
        if (!file) continue;
        std::string line;
        for (int n = 0; n < 100 && Readline(file.get(), line); ++n) {
            if (line.rfind("NAME=", 0) != 0) continue;
            std::string_view name = std::string_view(line).substr(5);
            if (!name.empty() && (name.front() == '"' || name.front() == '\''))
                name.remove_prefix(1);
            name = name.substr(0, name.find_first_of(" \t\"'"));
            if (!name.empty()) return std::string(name);
        }
    }
    struct utsname names;
    if (uname(&names) != 0) return "";
    return names.sysname;
}

void Settitles(Context& c) {
    std::string head = c.title.empty() ? std::string("UNTITLED") : c.title;
    if (!c.section.empty()) head += "(" + c.section + ")";
    std::string volume = c.volume.empty() ? std::string("LOCAL") : c.volume;
    c.out.Host().Titles(head, volume, head, c.system, c.date, head);
}

} // namespace

void Prologue(Context& c, Mac mac) {
    const uint8_t bit = mac == Mac::Dd ? 1 : mac == Mac::Dt ? 2 : 4;
    if ((c.prologueseen & bit) && !(mac == Mac::Dt && c.started)) {
        std::string message(Info(mac).name);
        message += " given again: the last one counts";
        c.Warn(message);
    }
    c.prologueseen |= bit;
    switch (mac) {
    case Mac::Dd: c.date = Datetext(Joined(c)); break;
    case Mac::Dt: {
        if (c.started) { // the header is set: as with mandoc, a late Dt is left out
            c.Warn("Dt after the body began: it is left out");
            c.pos = c.end;
            return;
        }
        c.title.clear();
        c.section.clear();
        std::string arch;
        if (c.More()) Appendplain(c.title, c.args[c.pos++].text);
        if (c.More()) Appendplain(c.section, c.args[c.pos++].text);
        if (c.More()) Appendplain(arch, c.args[c.pos++].text);
        c.Excess(mac);
        c.volume = Volumename(c.section);
        if (!arch.empty()) c.volume += " (" + arch + ")";
        c.haveprologue = true;
        if (c.system.empty()) c.system = Systemname();
        break;
    }
    case Mac::Os: {
        c.system = Joined(c);
        if (c.system.empty()) c.system = Systemname();
        break;
    }
    default: return;
    }
    if (c.inbody) c.Warn("prologue macro after the first section");
    Settitles(c);
}

void Checkprologue(Context& c) {
    if (!(c.prologueseen & 8)) { // the first line of the body
        c.prologueseen |= 8;
        if ((c.prologueseen & 1) == 0 && c.haveprologue) c.Warn("missing Dd: the date is empty");
    }
    if (c.haveprologue) return;
    c.haveprologue = true;
    if (!c.warnedprologue) c.Warn("missing prologue: a document begins with Dd, Dt and Os");
    c.warnedprologue = true;
    if (c.system.empty()) c.system = Systemname();
    Settitles(c);
}

} // namespace norva::mdoc
