#include "mdoc/route.h"

#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "base/report.h"
#include "base/state.h"
#include "mdoc/host.h"
#include "mdoc/mdoc.h"
#include "stores/interpolate.h"
#include "stores/macros.h"
#include "text/pass2.h"

namespace norva {

namespace {

// The stage's part of the formatter.
struct MdocRun final : StageState {
    bool on = false;
    std::unique_ptr<Mdoc> document;
    bool ended = false;     // a document has ended in this run
    bool from_call = false; // switched on by the document's first line: off again at its end
    std::string joined;     // the parts of a line continued with a backslash at the end
    std::string held;       // the whole continued line
    // The calls into the document under way: its lines write roff, which may route lines into
    // it again (an input trap's macro), and those must not end it under the outer call.
    int calls = 0;
    std::deque<std::string> pending; // lines routed while a call was under way, in order
};

// One call into the document, counted while it lasts.
class Documentcall {
  public:
    explicit Documentcall(MdocRun& run) : run_(run) { ++run_.calls; }
    ~Documentcall() { --run_.calls; }
    Documentcall(const Documentcall&) = delete;
    Documentcall& operator=(const Documentcall&) = delete;

  private:
    MdocRun& run_;
};

MdocRun& mdocRun(Formatter& f) {
    return stagePart<MdocRun>(f.stages.mdoc);
}

Mdoc& Current(Formatter& f) {
    MdocRun& run = mdocRun(f);
    if (run.document) return *run.document;
    run.document = std::make_unique<Mdoc>();
    if (run.ended) Pass2(f, ".bp"); // a later document begins on a page of its own
    return *run.document;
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

// A line that names neither a macro of the language, nor a macro the page or a library file
// defined, nor a request: request names are lower case, so a name with a capital letter first
// is none. As with mandoc, it is left out with a message (the writers' warnings, -w, name every
// unknown name themselves).
void Warnunknown(Formatter& f, std::string_view line) {
    if (warnsOf(f, WarningKind::name)) return;
    std::size_t at = line.find_first_not_of(" \t", 1);
    if (at == std::string_view::npos || line[at] < 'A' || line[at] > 'Z') return;
    std::size_t end = line.find_first_of(" \t", at);
    std::string name(line.substr(at, end == std::string_view::npos ? end : end - at));
    if (name.find('\\') != std::string::npos || Lookmacro(f, name.c_str(), 0) >= 0) return;
    for (std::string_view table : {"TS", "TE", "T&", "EQ", "EN"}) // the preprocessors' lines
        if (name == table) return;
    name.insert(0, " unknown macro ");
    name += ": the line is left out";
    Report(f, Warning, Positioned, name.c_str(), nullptr);
}

// Whether a line names a string or a register (most macro lines hold no backslash at all).
bool Interpolates(std::string_view line) {
    for (std::size_t at = line.find('\\'); at != std::string_view::npos && at + 1 < line.size();
         at = line.find('\\', at + 2))
        if (line[at + 1] == '*' || line[at + 1] == 'n') return true;
    return false;
}

} // namespace

void Mdocswitch(Formatter& f, int on) {
    MdocRun& run = mdocRun(f);
    run.on = on != 0;
    run.from_call = on == 2;
    if (!run.from_call) return;
    Formatterhost host(f);
    const Documentcall call(run);
    const std::string line = f.input.Inbuf.data(); // the buffer is read again by nested lines
    Current(f).Line(line, host);
}

// Ends the document: only from outside any call into it, which would go on with it.
void Enddocument(Formatter& f, MdocRun& run) {
    Formatterhost host(f);
    {
        const Documentcall call(run);
        run.document->End(host);
    }
    run.document.reset();
    run.ended = true;
}

// An input line that ends in an escaped newline goes on with the next one.
bool Continues(std::string_view line) {
    std::size_t backslashes = 0;
    while (backslashes < line.size() && line[line.size() - 1 - backslashes] == '\\') ++backslashes;
    return backslashes % 2 == 1;
}

bool Mdocroute(Formatter& f, const char* text) {
    MdocRun& run = mdocRun(f);
    if (!run.on) return false;
    // The end of a file is the reader's line: one that a macro writes ends nothing.
    if (f.stores.Macdepth >= 0 && std::string_view(text) == ".^e") return true;
    if (run.calls > 0) {
        run.pending.emplace_back(text);
        return true;
    }
    Formatterhost host(f);
    const Documentcall call(run);
    std::string_view line(text);
    std::string whole; // the line, where it is not the caller's: the run's may change meanwhile
    bool own = !Iscontrol(line) || Mdoc::Ismacroline(line);
    if (!run.joined.empty() || (Continues(line) && own)) {
        run.joined += line;
        if (Continues(line)) {
            run.joined.pop_back();
            return true;
        }
        run.held = std::move(run.joined);
        run.joined.clear();
        whole = run.held;
        line = whole;
    }
    if (line == ".^e") {
        if (f.input.Sodepth == 0 && run.calls == 1) {
            if (run.document) Enddocument(f, run);
            if (run.from_call) run.on = false;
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
        // Strings and registers are read before the arguments, as with mandoc: a width or a
        // list type may come from a string, and a string may hold several arguments.
        if (Interpolates(line)) {
            run.held = Interpolate(f, line);
            whole = run.held;
            line = whole;
        }
        Current(f).Line(line, host);
        return true;
    }
    Current(f).Flush(host);
    Warnunknown(f, line);
    return false;
}

bool Mdocpending(Formatter& f, std::string& line) {
    if (!Mdocstarted(f)) return false;
    MdocRun& run = mdocRun(f);
    if (run.calls > 0 || run.pending.empty()) return false;
    line = std::move(run.pending.front());
    run.pending.pop_front();
    return true;
}

// The questions below make no state for a stage that was never on: it holds nothing.
bool Mdocon(Formatter& f) {
    return Mdocstarted(f) && mdocRun(f).on;
}

bool Mdocatrest(Formatter& f) {
    if (!Mdocstarted(f)) return true;
    const MdocRun& run = mdocRun(f);
    return !run.document && !run.ended && !run.from_call && run.joined.empty() &&
           run.held.empty() && run.pending.empty();
}

void Mdocend(Formatter& f) {
    if (!Mdocstarted(f)) return;
    MdocRun& run = mdocRun(f);
    if (run.document && run.calls == 0) Enddocument(f, run);
}

} // namespace norva
