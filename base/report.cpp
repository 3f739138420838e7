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

void Report(Formatter& f, int16_t mode, int16_t form, const char* first, const char* second) {
    if (form != 0) {
        std::fprintf(f.run.Errstream, "%s:%s%s\n", f.run.Progname, Orempty(first), Orempty(second));
    } else {
        const char* file = f.input.Curfile ? f.input.Curfile.get() : Nofile;
        std::fprintf(f.run.Errstream, "%s: (%s, %d):%s%s - %s\n", f.run.Progname, file,
                     f.input.Lineno, Orempty(first), Orempty(second), f.input.Inbuf.data());
    }
    if (mode == Fatal) throw RunAborted{1};
    f.run.Status = 1;
}

void reportMessage(Formatter& f, const char* file, const char* text, int16_t line) {
    std::fprintf(f.run.Errstream, "%s: (%s, %d) %s\n", f.run.Progname, file ? file : Nofile, line,
                 text ? text : Nofile);
}

void reportTooBig(Formatter& f, int16_t len, const char* word, const char* sarg, int16_t narg) {
    std::fprintf(f.run.Errstream,
                 "%s: pass3, len=%d, word=\"%s\", sarg=\"%s\", narg=%d - output line too big\n",
                 f.run.Progname, len, Orempty(word), Orempty(sarg), narg);
    f.run.Status = 1;
}

void reportBadIndex(Formatter& f, const char* function, int index) {
    char text[64];
    std::snprintf(text, sizeof text, " bad %s(%d) index", function, index);
    Report(f, Fatal, Positioned, text, nullptr);
    throw RunAborted{1}; // not reached: a fatal report ends the run
}

} // namespace norva
