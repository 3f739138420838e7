#include "base/report.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/state.h"
#include "base/utf8.h"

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

// Whether the byte at s[i] begins a character a terminal prints: printable ASCII, or a valid
// UTF-8 sequence of a character that is no control; its length in length.
bool Printable(std::string_view s, std::size_t i, int& length) {
    const auto b = static_cast<unsigned char>(s[i]);
    length = 1;
    if (b < 0x80) return (b >= ' ' && b != 0x7f) || b == '\t';
    const Decoded d = Decode(s, i);
    length = d.length;
    return !(d.code == Replacement && d.length == 1) && d.code >= 0xA0;
}

// Appends s as a message quotes it. The specified language writes it as it is. The extended one
// (by the rule of its bounds on hostile input) writes each byte of a control, of DEL or of an
// invalid or cut UTF-8 sequence as \xHH, so that no byte of the input reaches the terminal's own
// controls, and at most Maxquoted bytes in all, cut before a character and marked with "...".
void Appendquoted(const Formatter& f, std::string& out, std::string_view s) {
    if (!f.language.rules.runaway_guards) {
        out.append(s);
        return;
    }
    const std::size_t start = out.size();
    std::size_t i = 0;
    while (i < s.size()) {
        int length = 1;
        const bool shown = Printable(s, i, length);
        const std::size_t quoted = shown ? static_cast<std::size_t>(length) : 4u * length;
        if (out.size() - start + quoted > Maxquoted) break;
        if (shown) {
            out.append(s.substr(i, static_cast<std::size_t>(length)));
        } else {
            for (int k = 0; k < length; ++k) {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(s[i + k]));
                out.append(hex);
            }
        }
        i += static_cast<std::size_t>(length);
    }
    if (i < s.size()) out.append("...");
}

void Write(Formatter& f, const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), f.run.Errstream);
}

// "PROGRAM: (FILE, LINE):"
void Appendposition(Formatter& f, std::string& out, std::string_view file, int line) {
    out.append(f.run.Progname).append(": (");
    Appendquoted(f, out, file);
    out.append(", ").append(std::to_string(line)).append("):");
}

std::string_view Currentfile(const Formatter& f) {
    return f.input.Curfile ? f.input.Curfile.get() : Nofile;
}

} // namespace

void Report(Formatter& f, int16_t mode, int16_t form, const char* first, const char* second) {
    std::string message;
    if (form != 0) {
        message.append(f.run.Progname).append(":");
    } else {
        Appendposition(f, message, Currentfile(f), f.input.Lineno);
    }
    Appendquoted(f, message, Orempty(first));
    Appendquoted(f, message, Orempty(second));
    if (form == 0) {
        message.append(" - ");
        Appendquoted(f, message, f.input.Inbuf.data());
    }
    message += '\n';
    Write(f, message);
    if (mode == Fatal) throw RunAborted{1};
    if (mode == Warning) f.run.Status = 1;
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
    std::string message(f.run.Progname);
    message.append(": pass3, len=").append(std::to_string(len)).append(", word=\"");
    Appendquoted(f, message, Orempty(word));
    message.append("\", sarg=\"");
    Appendquoted(f, message, Orempty(sarg));
    message.append("\", narg=").append(std::to_string(narg)).append(" - output line too big\n");
    Write(f, message);
    f.run.Status = 1;
}

void reportBadIndex(Formatter& f, const char* function, int index) {
    char text[64];
    std::snprintf(text, sizeof text, " bad %s(%d) index", function, index);
    Report(f, Fatal, Positioned, text, nullptr);
    throw RunAborted{1}; // not reached: a fatal report ends the run
}

void reportWarningAt(Formatter& f, WarningKind kind, std::string_view file, int line,
                     std::string_view text, std::string_view name) {
    if (!warnsOf(f, kind)) return;
    std::string message;
    Appendposition(f, message, file, line);
    message.append(" warning: ").append(text);
    Appendquoted(f, message, name);
    message += '\n';
    Write(f, message);
}

void reportWarning(Formatter& f, WarningKind kind, std::string_view text, std::string_view name) {
    if (!warnsOf(f, kind)) return;
    reportWarningAt(f, kind, Currentfile(f), f.input.Lineno, text, name);
}

} // namespace norva
