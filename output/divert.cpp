/*
 * Collects output lines in a stack of open diversions, of which the top one receives what is
 * written. Bytes gather in its unfinished line until a newline moves that line, with its width and
 * embedded input, into the Diversion being filled. A named entry points at its Diversion in the
 * formatter's table; a private one holds a null pointer and fills the last of private_diversions,
 * so those two stacks grow and shrink together. Ending a named diversion sets dn and dl and gives
 * its name a macro line that refers to the stored lines.
 */
#include "output/divert.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "base/report.h"
#include "output/page.h"
#include "stores/macros.h"
#include "stores/registers.h"

namespace norva {

namespace {

// Diverting tests Divertlevel, not the stack, so this must follow every push and pop.
void Setlevel(OutputState& output) {
    output.Divertlevel = static_cast<int>(output.open_diversions.size());
}

} // namespace

void Begindiversion(Formatter& f, const std::string& name, bool append) {
    Diversion& diversion = f.output.diversions[name];
    if (!append) diversion = Diversion{};
    // A diversion has a no-space mode of its own: space at its start is kept, and the page's
    // mode comes back at its end.
    f.output.open_diversions.push_back({name, &diversion, {}, {}, 0, f.page.Nospace, {}, 0, {}});
    f.page.Nospace = 0;
    if (warnsOf(f, WarningKind::block)) {
        f.output.open_diversions.back().begun_file = f.input.Curfile ? f.input.Curfile.get() : "";
        f.output.open_diversions.back().begun_line = f.input.Lineno;
    }
    Setlevel(f.output);
}

void Enddiversion(Formatter& f) {
    auto& stack = f.output.open_diversions;
    // A private diversion on top is left open, since Takediversion has to end it.
    if (stack.empty() || stack.back().diversion == nullptr) return;
    OpenDiversion open = std::move(stack.back());
    stack.pop_back();
    Setlevel(f.output);
    f.page.Nospace = open.page_nospace;
    if (!open.line.empty() || !open.input.empty()) {
        // The line left open ends in the diversion being closed.
        stack.push_back(std::move(open));
        // Divertbyte works on the top entry, so the entry goes back for this one call. Embedded
        // input without text gets an empty line to carry it.
        Setlevel(f.output);
        Divertbyte(f, '\n');
        open = std::move(stack.back());
        stack.pop_back();
        Setlevel(f.output);
    }
    const Diversion& diversion = *open.diversion;
    // Lines held before a .da count too: 3 lines at a Scalev of 40 give a dn of 120.
    Looknum(f, "dn",
            static_cast<int>(diversion.lines.size() * static_cast<std::size_t>(f.text.Scalev)), 1);
    Looknum(f, "dl", static_cast<int>(diversion.widest * f.text.Scalen), 1);
    // Calling the name sets the lines again.
    const int row = Lookmacro(f, open.name.c_str(), 1);
    const std::string body = ".^o " + open.name;
    Addmline(f, row, body.c_str());
}

void warnOpenDiversions(Formatter& f) {
    if (!warnsOf(f, WarningKind::block)) return;
    for (const OpenDiversion& open : f.output.open_diversions)
        if (open.diversion != nullptr)
            reportWarningAt(f, WarningKind::block, open.begun_file, open.begun_line,
                            "diversion not ended by .di at the end of the input: ", open.name);
}

void Beginprivate(Formatter& f) {
    f.output.private_diversions.emplace_back();
    f.output.open_diversions.push_back({std::string(), nullptr, {}, {}, 0, 0, {}, 0, {}});
    Setlevel(f.output);
}

Diversion Takediversion(Formatter& f) {
    auto& stack = f.output.open_diversions;
    if (stack.empty() || stack.back().diversion != nullptr || f.output.private_diversions.empty())
        return {};
    // This must come before the pop, or the unfinished line would end in the diversion below.
    if (!stack.back().line.empty()) Divertbyte(f, '\n');
    stack.pop_back();
    Setlevel(f.output);
    Diversion taken = std::move(f.output.private_diversions.back());
    f.output.private_diversions.pop_back();
    return taken;
}

// A diversion still open is found too, with the lines finished so far.
const Diversion* Finddiversion(const Formatter& f, const std::string& name) {
    const auto found = f.output.diversions.find(name);
    return found != f.output.diversions.end() ? &found->second : nullptr;
}

// The bytes are not searched for newlines; a line ends through Divertbyte.
void Divertbytes(Formatter& f, const char* bytes, int n) {
    if (f.output.open_diversions.empty() || n <= 0) return;
    f.output.open_diversions.back().line.append(bytes, static_cast<std::size_t>(n));
}

void Divertbyte(Formatter& f, char c) {
    if (f.output.open_diversions.empty()) return;
    OpenDiversion& open = f.output.open_diversions.back();
    if (c != '\n') {
        open.line += c;
        return;
    }
    Diversion& to =
        open.diversion != nullptr ? *open.diversion : f.output.private_diversions.back();
    // A line is counted with the room it takes besides its bytes.
    Accountdiverted(f, static_cast<long>(open.line.size() + sizeof(DivertedLine)));
    // Size and width are taken before the line is moved away.
    const int width = Devicewidth(f.device, open.line.data(), open.line.size());
    to.lines.push_back({std::move(open.line), width, std::move(open.input)});
    to.widest = std::max(to.widest, width);
    open.line.clear();
    open.input.clear();
    // The diversion's trap (.dt) springs at its line; the router calls it.
    if (!open.trap_macro.empty() && open.diversion != nullptr && f.page.traps_enabled &&
        static_cast<int>(to.lines.size()) == open.trap_position) {
        f.page.sprung.push_back(open.trap_macro);
        ++f.page.sprung_count;
    }
}

void Divertinput(Formatter& f, std::string_view text) {
    if (f.output.open_diversions.empty()) return;
    // Counted here because Divertbyte counts the line's own bytes but not its input.
    Accountdiverted(f, static_cast<long>(text.size()));
    f.output.open_diversions.back().input.append(text);
}

void Accountdiverted(Formatter& f, long bytes) {
    // A diversion that never ends (text diverted in a loop) would take all memory: a run ends
    // at Maxdivertedbytes.
    f.output.diverted_bytes += bytes;
    // A total of exactly Maxdivertedbytes still passes.
    if (f.output.diverted_bytes > Maxdivertedbytes) {
        char text[64];
        std::snprintf(text, sizeof text, " diversions hold more than %ld bytes", Maxdivertedbytes);
        Report(f, Fatal, Positioned, text, nullptr);
    }
}

} // namespace norva
