#include "output/divert.h"

#include <map>

#include "base/state.h"
#include "output/page.h"
#include "stores/macros.h"
#include "stores/registers.h"

namespace norva {

namespace {

std::map<std::string, Diversion> Diversions;

struct Open {
    std::string name;
    Diversion* diversion;
    std::string line; // the line being written
};
std::vector<Open> Stack;
std::vector<Diversion> Private; // the formatter's own diversions, innermost last

} // namespace

int Divertlevel = 0;

void Begindiversion(const std::string& name, bool append) {
    Diversion& diversion = Diversions[name];
    if (!append) diversion = Diversion{};
    Stack.push_back({name, &diversion, {}});
    Divertlevel = static_cast<int>(Stack.size());
}

void Enddiversion() {
    if (Stack.empty() || Stack.back().diversion == nullptr) return;
    Open open = std::move(Stack.back());
    Stack.pop_back();
    Divertlevel = static_cast<int>(Stack.size());
    if (!open.line.empty()) Divertbyte('\n');
    const Diversion& diversion = *open.diversion;
    Looknum("dn", static_cast<int>(diversion.lines.size() * static_cast<std::size_t>(Scalev)), 1);
    Looknum("dl", static_cast<int>(diversion.widest * Scalen), 1);
    // Calling the name sets the lines again.
    const int row = Lookmacro(open.name.c_str(), 1);
    const std::string body = ".^o " + open.name;
    Addmline(row, body.c_str());
}

void Beginprivate() {
    Private.emplace_back();
    Stack.push_back({std::string(), nullptr, {}});
    Divertlevel = static_cast<int>(Stack.size());
}

Diversion Takediversion() {
    if (Stack.empty() || Stack.back().diversion != nullptr || Private.empty()) return {};
    if (!Stack.back().line.empty()) Divertbyte('\n');
    Stack.pop_back();
    Divertlevel = static_cast<int>(Stack.size());
    Diversion taken = std::move(Private.back());
    Private.pop_back();
    return taken;
}

const Diversion* Finddiversion(const std::string& name) {
    const auto found = Diversions.find(name);
    return found != Diversions.end() ? &found->second : nullptr;
}

void Divertbytes(const char* bytes, int n) {
    if (Stack.empty() || n <= 0) return;
    Stack.back().line.append(bytes, static_cast<std::size_t>(n));
}

void Divertbyte(char c) {
    if (Stack.empty()) return;
    Open& open = Stack.back();
    if (c != '\n') {
        open.line += c;
        return;
    }
    Diversion& to = open.diversion != nullptr ? *open.diversion : Private.back();
    const int width = Devicewidth(open.line.data(), open.line.size());
    to.lines.push_back({std::move(open.line), width});
    to.widest = std::max(to.widest, width);
    open.line.clear();
}

void Resetdiversions() {
    Diversions.clear();
    Stack.clear();
    Divertlevel = 0;
    Private.clear();
}

} // namespace norva
