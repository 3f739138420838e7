#include "base/report.h"

#include <cstdio>

#include "base/state.h"

namespace norva {

namespace {

const char* Orempty(const char* s) {
    return s ? s : "";
}

// What a positioned report names when no file name is set.
constexpr const char* Nofile = "<none>";

} // namespace

void Report(int16_t mode, int16_t form, const char* first, const char* second) {
    if (form != 0) {
        std::fprintf(Errstream, "%s:%s%s\n", Progname, Orempty(first), Orempty(second));
    } else {
        const char* file = Curfile ? Curfile.get() : Nofile;
        std::fprintf(Errstream, "%s: (%s, %d):%s%s - %s\n", Progname, file, Lineno, Orempty(first),
                     Orempty(second), Inbuf.data());
    }
    if (mode == Fatal) throw RunAborted{1};
    Status = 1;
}

void reportMessage(const char* file, const char* text, int16_t line) {
    std::fprintf(Errstream, "%s: (%s, %d) %s\n", Progname, file ? file : Nofile, line,
                 text ? text : Nofile);
}

void reportTooBig(int16_t len, const char* word, const char* sarg, int16_t narg) {
    std::fprintf(Errstream,
                 "%s: pass3, len=%d, word=\"%s\", sarg=\"%s\", narg=%d - output line too big\n",
                 Progname, len, Orempty(word), Orempty(sarg), narg);
    Status = 1;
}

void reportBadIndex(const char* function, int index) {
    char text[64];
    std::snprintf(text, sizeof text, " bad %s(%d) index", function, index);
    Report(Fatal, Positioned, text, nullptr);
    throw RunAborted{1}; // not reached: a fatal report ends the run
}

} // namespace norva
