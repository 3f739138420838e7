#include "base/report.h"

#include <cstdio>
#include <cstring>

#include "base/state.h"

namespace norva {

namespace {

const char* Orempty(const char* s) {
    return s ? s : "";
}

// What a positioned report names when no file name is set.
constexpr const char* Nofile = "<none>";

// A message quotes at most this many bytes of each text it is given, however long the input:
// more than a line of the specified language holds, so that its messages are whole.
constexpr std::size_t Maxquoted = 256;

// The length of s as quoted: in the extended language cut at Maxquoted bytes, and not inside a
// UTF-8 character.
int Quotedlength(Formatter& f, const char* s) {
    std::size_t n = std::strlen(s);
    if (n <= Maxquoted || !f.language.Extended) return static_cast<int>(n);
    n = Maxquoted;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return static_cast<int>(n);
}

// The mark after a text cut short.
const char* Cutmark(const char* s, int quoted) {
    return s[quoted] != '\0' ? "..." : "";
}

} // namespace

void Report(Formatter& f, int16_t mode, int16_t form, const char* first, const char* second) {
    first = Orempty(first);
    second = Orempty(second);
    const int n1 = Quotedlength(f, first), n2 = Quotedlength(f, second);
    if (form != 0) {
        std::fprintf(f.run.Errstream, "%s:%.*s%s%.*s%s\n", f.run.Progname, n1, first,
                     Cutmark(first, n1), n2, second, Cutmark(second, n2));
    } else {
        const char* file = f.input.Curfile ? f.input.Curfile.get() : Nofile;
        const char* line = f.input.Inbuf.data();
        const int n3 = Quotedlength(f, line);
        std::fprintf(f.run.Errstream, "%s: (%.*s, %d):%.*s%s%.*s%s - %.*s%s\n", f.run.Progname,
                     Quotedlength(f, file), file, f.input.Lineno, n1, first, Cutmark(first, n1), n2,
                     second, Cutmark(second, n2), n3, line, Cutmark(line, n3));
    }
    if (mode == Fatal) throw RunAborted{1};
    f.run.Status = 1;
}

void reportMessage(Formatter& f, const char* file, const char* text, int16_t line) {
    std::fprintf(f.run.Errstream, "%s: (%s, %d) %s\n", f.run.Progname, file ? file : Nofile, line,
                 text ? text : Nofile);
}

void reportText(Formatter& f, const char* text, bool newline) {
    std::fputs(text, f.run.Errstream);
    if (newline) std::fputc('\n', f.run.Errstream);
}

void reportTooBig(Formatter& f, int16_t len, const char* word, const char* sarg, int16_t narg) {
    std::fprintf(f.run.Errstream,
                 "%s: pass3, len=%d, word=\"%.*s\", sarg=\"%.*s\", narg=%d - output line too big\n",
                 f.run.Progname, len, Quotedlength(f, Orempty(word)), Orempty(word),
                 Quotedlength(f, Orempty(sarg)), Orempty(sarg), narg);
    f.run.Status = 1;
}

void reportBadIndex(Formatter& f, const char* function, int index) {
    char text[64];
    std::snprintf(text, sizeof text, " bad %s(%d) index", function, index);
    Report(f, Fatal, Positioned, text, nullptr);
    throw RunAborted{1}; // not reached: a fatal report ends the run
}

} // namespace norva
