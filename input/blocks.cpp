#include "input/blocks.h"

#include <cstdio>
#include <vector>

#include "base/report.h"
#include "base/state.h"
#include "input/condition.h"
#include "input/expand.h"
#include "input/route.h"
#include "stores/lex.h"
#include "stores/read.h"

namespace norva {

namespace {

// Iterations of one loop; beyond them the loop is taken to run away.
constexpr int Maxiterations = 100000;

int Skipdepth = 0;           // open blocks of a false condition
std::vector<bool> Ieresults; // results of .ie still waiting for their .el
std::string Loopcondition;   // the loop being collected
std::vector<std::string> Loopbody;
int Loopdepth = 0;     // open blocks of the loop being collected; 0 when none
bool Loopfirst = true; // the first round's answer of the loop being collected
int Running = 0;       // loops running, innermost last
bool Stopbody = false; // .break or .continue: the body stops
bool Breaking = false; // .break: the loop stops too

struct Loop {
    std::string condition;
    std::vector<std::string> body;
    bool first = true; // the answer of the first round
};

int Net(const char* text) {
    const Braces braces = Countbraces(text);
    return braces.open - braces.close;
}

void Runloop(Formatter& f, const Loop& loop) {
    Callsrunnow calls;
    ++Running;
    for (int n = 0; !Returning; ++n) {
        if (n == Maxiterations) {
            Report(f, Warning, Positioned, " while loop runs away", nullptr);
            break;
        }
        const char* p = loop.condition.c_str();
        if (!(n == 0 ? loop.first : Condition(f, p))) break;
        bool spent = false;
        for (const std::string& line : loop.body) {
            if (!Spendline(f)) {
                spent = true;
                break;
            }
            Route(f, line.c_str());
            if (Stopbody || Returning) break;
        }
        Stopbody = false;
        if (Breaking || Returning || spent) break;
    }
    Breaking = false;
    --Running;
}

} // namespace

void Skipbody(const char* body) {
    const int net = Net(body);
    if (net > 0) Skipdepth += net;
}

bool Skipping() {
    return Skipdepth > 0;
}

void Skipline(const char* line) {
    Skipdepth += Net(line);
    if (Skipdepth < 0) Skipdepth = 0;
}

void Pushie(bool result) {
    Ieresults.push_back(result);
}

bool Popie() {
    if (Ieresults.empty()) return true; // an .el without its .ie is skipped
    const bool result = Ieresults.back();
    Ieresults.pop_back();
    return result;
}

void Beginloop(Formatter& f, const char* condition, const char* body, bool first) {
    std::string cond(condition, static_cast<std::size_t>(body - condition));
    const int net = Net(body);
    if (net <= 0) {
        if (body[0] == '\\' && body[1] == '{') body = Skipblanks(body + 2);
        Runloop(f, Loop{std::move(cond), {std::string(body)}, first});
        return;
    }
    Loopcondition = std::move(cond);
    Loopfirst = first;
    // The block's first line follows its \{.
    if (body[0] == '\\' && body[1] == '{') body = Skipblanks(body + 2);
    Loopbody.assign(1, body);
    Loopdepth = net;
}

bool Collecting() {
    return Loopdepth > 0;
}

void Collectline(Formatter& f, const char* line) {
    Loopbody.emplace_back(line);
    Loopdepth += Net(line);
    if (Loopdepth > 0) return;
    Loopdepth = 0;
    Loop loop{std::move(Loopcondition), std::move(Loopbody), Loopfirst};
    Loopbody.clear();
    Runloop(f, loop);
}

void Breakloop() {
    if (Running == 0) return;
    Stopbody = true;
    Breaking = true;
}

void Continueloop() {
    if (Running == 0) return;
    Stopbody = true;
}

bool Loopstopped() {
    return Stopbody || Returning;
}

void Resetblocks() {
    Skipdepth = 0;
    Ieresults.clear();
    Loopcondition.clear();
    Loopbody.clear();
    Loopdepth = 0;
    Loopfirst = true;
    Running = 0;
    Stopbody = false;
    Breaking = false;
}

} // namespace norva
