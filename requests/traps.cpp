// The traps of the page and of diversions (.wh, .ch, .dt): macros called when the text reaches
// a place. The page springs them (output/page.cpp) on the page of roff without a package; the
// router calls their macros (input/route.cpp).
#include <algorithm>
#include <cmath>
#include <string>

#include "base/state.h"
#include "requests/requests.h"
#include "stores/interpolate.h"
#include "stores/strings.h"
#include "text/numbers.h"

namespace norva {

namespace {

constexpr int Maxtraps = 256;        // page traps planted at once
constexpr double Maxplace = 30000.0; // the farthest place of a trap, in lines

// Field n of the line as a word (strings and registers interpolated).
std::string Argword(Formatter& f, int16_t n, const char* line) {
    const char* field = Field(f, n, line, 1);
    return field != nullptr ? Interpolate(f, field) : std::string();
}

// The place of field n in lines (v by default; negative from the foot of the page): a place
// between two lines is reached by the line below it, as groff springs a trap once the text has
// passed it. False when the field is missing or no expression.
bool Trapplace(Formatter& f, int16_t n, const char* line, int& lines) {
    const std::string text = Argword(f, n, line);
    if (text.empty()) return false;
    const char* p = text.c_str();
    double value = 0;
    if (!Evalexpr(f, p, f.text.Scalev, value)) return false;
    const double v = f.text.Scalev > 0 ? f.text.Scalev : 1;
    const double place = std::clamp(value / v, -Maxplace, Maxplace);
    constexpr double slack = 1e-6;
    lines = place >= 0 ? static_cast<int>(std::ceil(place - slack))
                       : -static_cast<int>(std::floor(-place + slack));
    return true;
}

// The diversion being written into, or null when text goes to the page.
OpenDiversion* Innermost(Formatter& f) {
    auto& open = f.output.open_diversions;
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (it->diversion != nullptr) return &*it;
    return nullptr;
}

} // namespace

// .wh N [macro]: the trap at N calls macro; without a macro, the trap at N is removed. One trap
// holds a place: a new one replaces the old, as in groff.
void Dowh(Formatter& f, const char* line, Break) {
    int at = 0;
    if (!Trapplace(f, 2, line, at)) return;
    const std::string macro = Argword(f, 3, line);
    auto& traps = f.page.traps;
    std::erase_if(traps, [at](const PageTrap& trap) { return trap.position == at; });
    if (!macro.empty() && traps.size() < Maxtraps) traps.push_back({at, macro});
}

// .ch macro [N]: the first trap of the macro moves to N; without N it is removed.
void Doch(Formatter& f, const char* line, Break) {
    const std::string macro = Argword(f, 2, line);
    auto& traps = f.page.traps;
    const auto found = std::find_if(traps.begin(), traps.end(),
                                    [&macro](const PageTrap& trap) { return trap.macro == macro; });
    if (macro.empty() || found == traps.end()) return;
    int at = 0;
    if (!Trapplace(f, 3, line, at)) {
        traps.erase(found);
        return;
    }
    // The trap that held the place gives it up.
    traps.erase(found);
    std::erase_if(traps, [at](const PageTrap& trap) { return trap.position == at; });
    traps.push_back({at, macro});
}

// .dt N macro: the trap of the current diversion at N lines of it; without arguments, none.
void Dodt(Formatter& f, const char* line, Break) {
    OpenDiversion* open = Innermost(f);
    if (open == nullptr) return;
    int at = 0;
    const std::string macro = Argword(f, 3, line);
    if (!Trapplace(f, 2, line, at) || macro.empty()) {
        open->trap_macro.clear();
        return;
    }
    open->trap_position = at;
    open->trap_macro = macro;
}

} // namespace norva
