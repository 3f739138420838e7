/*
 * Carries blocks, .ie results and .while loops from one input line to the next. All of it lives in
 * f.input.blocks, where counts of braces still open tell whether lines are being skipped or
 * collected. When the collecting count reaches zero, Runloop sends the gathered lines through
 * Route, round by round. Breakloop and Continueloop only raise flags, which Runloop reads after
 * each line and lowers itself.
 */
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

struct Loop {
    std::string condition;
    std::vector<std::string> body;
    bool first = true; // the answer of the first round
};

int Net(const char* text) {
    const Braces braces = Countbraces(text);
    return braces.open - braces.close;
}

// The bytes of a loop's body.
long Bodybytes(const Loop& loop) {
    long bytes = 0;
    for (const std::string& line : loop.body) bytes += static_cast<long>(line.size());
    return bytes;
}

void Runloop(Formatter& f, const Loop& loop) {
    // Loops nested on one long line each hold the rest of the line: their bodies are bounded.
    const long bytes = Bodybytes(loop);
    if (f.input.blocks.running_bytes + bytes > Maxloopbytes) {
        char text[64];
        std::snprintf(text, sizeof text, " running loops hold more than %ld bytes", Maxloopbytes);
        Report(f, Warning, Positioned, text, nullptr);
        Spendall(f);
        return;
    }
    f.input.blocks.running_bytes += bytes;
    const CallsRunAtOnce calls(f);
    ++f.input.blocks.running;
    for (int n = 0; !f.input.returning; ++n) {
        if (n == Maxiterations) {
            Report(f, Warning, Positioned, " while loop runs away", nullptr);
            break;
        }
        // Condition moves p forward, so each round starts again from the beginning of the text.
        // Round 0 uses the answer the caller already has, so the condition is not evaluated twice.
        const char* p = loop.condition.c_str();
        if (!(n == 0 ? loop.first : Condition(f, p))) break;
        bool spent = false;
        for (const std::string& line : loop.body) {
            if (!Spendline(f)) {
                spent = true;
                break;
            }
            Route(f, line.c_str());
            if (f.input.blocks.stop_body || f.input.returning) break;
        }
        // Lowered after every round, so .continue ends one round only. breaking is lowered once
        // the loop has ended, so a .break in an inner loop leaves the outer one running, whereas
        // returning stays set and ends both.
        f.input.blocks.stop_body = false;
        if (f.input.blocks.breaking || f.input.returning || spent) break;
    }
    f.input.blocks.breaking = false;
    --f.input.blocks.running;
    f.input.blocks.running_bytes -= bytes;
}

} // namespace

void Skipbody(Formatter& f, const char* body) {
    const int net = Net(body);
    if (net > 0) f.input.blocks.skip_depth += net;
}

bool Skipping(Formatter& f) {
    return f.input.blocks.skip_depth > 0;
}

void Skipline(Formatter& f, const char* line) {
    f.input.blocks.skip_depth += Net(line);
    // Surplus closing braces must not count against a later block: depth 1 and a net of -2 would
    // leave -1, and the next false block would look closed.
    if (f.input.blocks.skip_depth < 0) f.input.blocks.skip_depth = 0;
}

void Pushie(Formatter& f, bool result) {
    f.input.blocks.ie_results.push_back(result);
}

bool Popie(Formatter& f) {
    if (f.input.blocks.ie_results.empty()) return true; // an .el without its .ie is skipped
    const bool result = f.input.blocks.ie_results.back();
    f.input.blocks.ie_results.pop_back();
    return result;
}

void Beginloop(Formatter& f, const char* condition, const char* body, bool first) {
    // body must point into the same text as condition, at or after it, for this length to hold.
    std::string cond(condition, static_cast<std::size_t>(body - condition));
    // Counted before the opening \{ is cut off, or the block would seem closed.
    const int net = Net(body);
    if (net <= 0) {
        if (body[0] == '\\' && body[1] == '{') body = Skipblanks(body + 2);
        Runloop(f, Loop{std::move(cond), {std::string(body)}, first});
        return;
    }
    f.input.blocks.loop_condition = std::move(cond);
    f.input.blocks.loop_first = first;
    // The block's first line follows its \{.
    if (body[0] == '\\' && body[1] == '{') body = Skipblanks(body + 2);
    f.input.blocks.loop_body.assign(1, body);
    f.input.blocks.loop_depth = net;
}

bool Collecting(Formatter& f) {
    return f.input.blocks.loop_depth > 0;
}

void Collectline(Formatter& f, const char* line) {
    f.input.blocks.loop_body.emplace_back(line);
    // Inner blocks raise the count, so their ends do not start the loop: from depth 1, lines with
    // nets of 1, -1 and -1 give 2, 1 and 0, and only the third runs it.
    f.input.blocks.loop_depth += Net(line);
    if (f.input.blocks.loop_depth > 0) return;
    f.input.blocks.loop_depth = 0;
    // Moved out before running, so that a loop met inside this body can be collected in the same
    // fields.
    Loop loop{std::move(f.input.blocks.loop_condition), std::move(f.input.blocks.loop_body),
              f.input.blocks.loop_first};
    f.input.blocks.loop_body.clear();
    Runloop(f, loop);
}

void Breakloop(Formatter& f) {
    if (f.input.blocks.running == 0) {
        Report(f, Warning, Positioned, " no while loop", nullptr);
        return;
    }
    f.input.blocks.stop_body = true;
    f.input.blocks.breaking = true;
}

void Continueloop(Formatter& f) {
    if (f.input.blocks.running == 0) {
        Report(f, Warning, Positioned, " no while loop", nullptr);
        return;
    }
    // With breaking left alone, Runloop drops the rest of this round and asks the condition again.
    f.input.blocks.stop_body = true;
}

bool Loopstopped(Formatter& f) {
    return f.input.blocks.stop_body || f.input.returning;
}

void Resetblocks(Formatter& f) {
    f.input.blocks.skip_depth = 0;
    f.input.blocks.ie_results.clear();
    f.input.blocks.loop_condition.clear();
    f.input.blocks.loop_body.clear();
    f.input.blocks.loop_depth = 0;
    f.input.blocks.loop_first = true;
    f.input.blocks.running = 0;
    f.input.blocks.running_bytes = 0;
    f.input.blocks.stop_body = false;
    f.input.blocks.breaking = false;
}

} // namespace norva
