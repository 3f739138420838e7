#include "mdoc/host.h"

#include <string>

#include "base/report.h"
#include "base/state.h"
#include "device/chars.h"
#include "device/links.h"
#include "mdoc/parse.h"
#include "output/page.h"
#include "output/pass3.h"
#include "stores/strings.h"
#include "text/pass2.h"

namespace norva {

namespace {

// Named strings interpolated inside named strings, at most this deep.
constexpr int Maxdepth = 8;

// The width of the named character, 1 when it is not defined (it prints as a character).
int Charwidth(Formatter& f, std::string_view name) {
    if (name.empty() || name.size() > 2) return 1;
    // A one-character name is padded with NUL, so the key ends properly for either length.
    const char key[3] = {name[0], name.size() > 1 ? name[1] : '\0', '\0'};
    int16_t row = Lookchar(f, key, 0, nullptr, 0);
    return row < 0 ? 1 : f.stores.Chartab[std::size_t(row)].width;
}

int Widthat(Formatter& f, std::string_view text, int depth);

// The width of the text of the named string in \*x, \*(xy or \*[name].
int Stringwidth(Formatter& f, std::string_view escape, int depth) {
    // Escapewidth has already turned away escapes shorter than two characters, so substr(2) cannot
    // throw; at worst the name is empty and counts 0.
    std::string_view name = escape.substr(2);
    if (!name.empty() && name[0] == '(') name.remove_prefix(1);
    if (!name.empty() && name[0] == '[') {
        name.remove_prefix(1);
        if (!name.empty() && name.back() == ']') name.remove_suffix(1);
    }
    // The depth test ends a string that interpolates itself: text at depth 8 is still measured,
    // but a named string inside it counts 0.
    if (name.empty() || name.size() > 2 || depth >= Maxdepth) return 0;
    const std::string key(name);
    return Widthat(f, Lookstr(f, key.c_str(), nullptr, 0), depth + 1);
}

int Escapewidth(Formatter& f, std::string_view escape, int depth) {
    if (escape.size() < 2) return 1;
    switch (escape[1]) {
    case 'f':
    case 's':
    case 'h':
    case 'v':
    case 'k':
    case 'n':
    case 'c':
    case '%':
    case '"':
    case '&': // the zero-width escapes
    case '|':
    case '^':
    case ':':
    case ')':
    case '/':
    case ',': return 0;
    case '*': return Stringwidth(f, escape, depth);
    case '\\': return 1;
    case '(': return Charwidth(f, escape.substr(2));
    case '[': return 1;
    // The character after the backslash is itself the name, so \- is looked up as "-".
    default: return Charwidth(f, escape.substr(1, 1));
    }
}

int Widthat(Formatter& f, std::string_view text, int depth) {
    int width = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\\') {
            std::size_t len = mdoc::Escapelength(text.substr(i));
            width += Escapewidth(f, text.substr(i, len), depth);
            i += len;
            continue;
        }
        // UTF-8 continuation bytes (10xxxxxx) add nothing, so a two-byte letter counts as one
        // column.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++width;
        ++i;
    }
    return width;
}

} // namespace

int Roffwidth(Formatter& f, std::string_view text) {
    return Widthat(f, text, 0);
}

void Formatterhost::Roff(std::string_view line) {
    buffer_.assign(line);
    Pass2(f_, buffer_.c_str());
}

// With warnings for writers (norva -w), the text pass's messages about the line name the input
// line its text came from; by default they keep the position of the line being read.
void Formatterhost::Textline(std::string_view line, int origin) {
    if (f_.run.writer_warnings == 0 || origin <= 0) {
        Roff(line);
        return;
    }
    const int now = f_.input.Lineno;
    f_.input.Lineno = origin;
    Roff(line);
    f_.input.Lineno = now;
}

void Formatterhost::Totag() {
    sendCommand(f_, Command::toindent, Break::yes);
}

int Formatterhost::Width(std::string_view text) {
    return Roffwidth(f_, text);
}

void Formatterhost::Titles(std::string_view lh, std::string_view ch, std::string_view rh,
                           std::string_view lf, std::string_view cf, std::string_view rf) {
    // Both arrays must keep the same order, since they are paired by index.
    const std::string_view parts[] = {lh, ch, rh, lf, cf, rf};
    const PagePart names[] = {PagePart::LH, PagePart::CH, PagePart::RH,
                              PagePart::LF, PagePart::CF, PagePart::RF};
    for (int i = 0; i < 6; ++i) {
        buffer_.assign(parts[i]);
        Setpart(f_, names[i], buffer_.c_str());
    }
}

void Formatterhost::Warn(std::string_view message) {
    buffer_.assign(1, ' ');
    buffer_ += message;
    Report(f_, Warning, Positioned, buffer_.c_str(), nullptr);
}

bool Formatterhost::Links() {
    return writesLinks(f_);
}

int Formatterhost::Linelength() const {
    return f_.env.Linelen - f_.page.Pageoff;
}

int Formatterhost::Inputline() const {
    return f_.input.Lineno;
}

} // namespace norva
