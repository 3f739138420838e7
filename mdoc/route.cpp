#include "mdoc/route.h"

#include <memory>
#include <string>
#include <string_view>

#include "base/state.h"
#include "mdoc/host.h"
#include "mdoc/mdoc.h"
#include "stores/macros.h"
#include "text/pass2.h"

namespace norva {

namespace {

bool On = false;
std::unique_ptr<Mdoc> Document;
bool Ended = false;    // a document has ended in this run
bool Fromcall = false; // switched on by the document's first line: off again at its end
std::string Joined;    // the parts of a line continued with a backslash at the end
std::string Held;      // the whole continued line

Mdoc& Current(Formatter& f) {
    if (Document) return *Document;
    Document = std::make_unique<Mdoc>();
    if (Ended) Pass2(f, ".bp"); // a later document begins on a page of its own
    return *Document;
}

bool Iscontrol(std::string_view line) {
    return !line.empty() && (line[0] == '.' || line[0] == '\'');
}

// A comment line.
bool Iscomment(std::string_view line) {
    std::size_t at = line.find_first_not_of(" \t", 1);
    return at != std::string_view::npos && line.substr(at, 2) == "\\\"";
}

// A line that names a macro the page or a library file defined.
bool Callsdefined(Formatter& f, std::string_view line) {
    if (line.size() < 2) return false;
    const char name[3] = {line[1], line.size() > 2 && line[2] != ' ' ? line[2] : '\0', '\0'};
    return Lookmacro(f, name, 0) >= 0;
}

} // namespace

void Mdocswitch(Formatter& f, int on) {
    On = on != 0;
    Fromcall = on == 2;
    if (!Fromcall) return;
    Formatterhost host(f);
    Current(f).Line(f.input.Inbuf.data(), host);
}

// An input line that ends in an escaped newline goes on with the next one.
bool Continues(std::string_view line) {
    std::size_t backslashes = 0;
    while (backslashes < line.size() && line[line.size() - 1 - backslashes] == '\\') ++backslashes;
    return backslashes % 2 == 1;
}

bool Mdocroute(Formatter& f, const char* text) {
    if (!On) return false;
    Formatterhost host(f);
    std::string_view line(text);
    bool own = !Iscontrol(line) || Mdoc::Ismacroline(line);
    if (!Joined.empty() || (Continues(line) && own)) {
        Joined += line;
        if (Continues(line)) {
            Joined.pop_back();
            return true;
        }
        Held = std::move(Joined);
        Joined.clear();
        line = Held;
    }
    if (line == ".^e") {
        if (f.input.Sodepth == 0) {
            Mdocend(f);
            if (Fromcall) On = false;
        }
        return false;
    }
    if (!Iscontrol(line)) {
        Current(f).Line(line, host);
        return true;
    }
    // A control character alone, and comments, are nothing.
    if (line.find_first_not_of(" \t", 1) == std::string_view::npos || Iscomment(line)) return true;
    if (Mdoc::Ismacroline(line) && !Callsdefined(f, line)) {
        Current(f).Line(line, host);
        return true;
    }
    Current(f).Flush(host);
    return false;
}

bool Mdocon() {
    return On;
}

void Mdocreset() {
    On = false;
    Ended = false;
    Fromcall = false;
    Document.reset();
    Joined.clear();
}

void Mdocend(Formatter& f) {
    if (!Document) return;
    Formatterhost host(f);
    Document->End(host);
    Document.reset();
    Ended = true;
}

} // namespace norva
