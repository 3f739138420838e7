#include "text/words.h"

#include <algorithm>
#include <cstring>

#include "base/chars.h"
#include "base/report.h"
#include "base/state.h"
#include "device/links.h"

namespace norva {

namespace {

constexpr char Backspace = 8;

int16_t Toolong(Formatter& f) {
    Report(f, Warning, Positioned, " word too long", nullptr);
    return 1;
}

// Whether n more bytes fit the word buffer (the last place is kept for the NUL); the extended
// language's buffer grows as far as its guard.
bool Room(Formatter& f, int n) {
    const int used = f.env.Wlen + n;
    if (used <= Wbufsize - 1) return true;
    if (used > Guard(f, Wbufsize, Extwbufsize) - 1) return false;
    if (static_cast<std::size_t>(used) >= f.env.Wbuf.size())
        f.env.Wbuf.resize(
            std::max<std::size_t>(f.env.Wbuf.size() * 2, static_cast<std::size_t>(used) + 1));
    return true;
}

void Put(Formatter& f, char c) {
    f.env.Wbuf[f.env.Wlen++] = c;
}

void Putbytes(Formatter& f, const char* bytes, int16_t n) {
    if (bytes == nullptr || n <= 0) return;
    std::memcpy(f.env.Wbuf.data() + f.env.Wlen, bytes, std::size_t(n));
    f.env.Wlen = int16_t(f.env.Wlen + n);
}

bool Letterordigit(unsigned char b) {
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9');
}

// Whether input byte b, written as t, is in italic: a letter or digit, except on the terminal
// device and on the overstrike device in the extended language, where every printable
// character is underlined, so that a word such as bind_address or x.y is underlined without a
// gap.
bool underlined(const Formatter& f, unsigned char b, char t) {
    const auto u = static_cast<unsigned char>(t);
    if (f.device.Sgr) return u > ' ' && u != 0x7f;
    if (!f.language.rules.peer_layout || f.device.Devtype != 0) return Letterordigit(b);
    return u > ' ' && u < 0x7f;
}

// The escape string that opens a font on an escape-string device (empty for roman).
std::string_view Opening(const DeviceState& device, char letter) {
    switch (letter) {
    case 'B': return {device.Boldstr.get(), std::size_t(device.Boldlen)};
    case 'I': return {device.Itstr.get(), std::size_t(device.Itlen)};
    case Bolditalic: return {device.Bistr.get(), std::size_t(device.Bilen)};
    default: return {};
    }
}

// On an escape-string device: opens font letter with its string unless it is open already.
bool Openfont(Formatter& f, char letter) {
    if (f.env.Wfont == letter) return true;
    if (f.env.Wfont != 'R') Endfont(f);
    const std::string_view open = Opening(f.device, letter);
    if (!Room(f, int(open.size()))) return false;
    Putbytes(f, open.data(), int16_t(open.size()));
    f.env.Wfont = letter;
    return true;
}

// One input byte b, written as t, in the current font.
int16_t Addbyte(Formatter& f, unsigned char b, char t) {
    if (f.env.Font == Bolditalic) {
        if (f.device.Devtype == 0) { // underlined and overstruck: _\bX\bX
            if (!Room(f, 5)) return Toolong(f);
            if (underlined(f, b, t)) {
                for (char c : {'_', Backspace, t, Backspace, t}) Put(f, c);
            } else {
                Put(f, t);
            }
            return 0;
        }
        if (!Openfont(f, Bolditalic) || !Room(f, 1)) return Toolong(f);
        Put(f, t);
        return 0;
    }
    if (f.env.Font == 'B') {
        if (f.device.Devtype == 0) {
            if (!Room(f, 5)) return Toolong(f);
            for (char c : {t, Backspace, t, Backspace, t}) Put(f, c);
            return 0;
        }
        if (!Openfont(f, 'B') || !Room(f, 1)) return Toolong(f);
        Put(f, t);
        return 0;
    }
    if (f.env.Font == 'I' && underlined(f, b, t)) {
        if (f.device.Devtype == 0) {
            if (!Room(f, 3)) return Toolong(f);
            for (char c : {'_', Backspace, t}) Put(f, c);
            return 0;
        }
        if (!Openfont(f, 'I') || !Room(f, 1)) return Toolong(f);
        Put(f, t);
        return 0;
    }
    if (f.env.Wfont != 'R') Endfont(f);
    if (!Room(f, 1)) return Toolong(f);
    Put(f, t);
    return 0;
}

} // namespace

int16_t Addword(Formatter& f, const char* bytes, int n) {
    // Roman text in a word that is roman so far, with room for it: the bytes go straight in.
    if (Romanfits(f, n)) {
        for (int i = 0; i < n; ++i)
            f.env.Wbuf[f.env.Wlen++] = char(f.text.Xltab[static_cast<unsigned char>(bytes[i])]);
        return 0;
    }
    // Overstruck bold or italic with room for the longest form of every byte: no byte can fail.
    if (f.device.Devtype == 0 && f.env.Wfont == 'R' && n > 0 &&
        (f.env.Font == 'B' || f.env.Font == 'I') && Room(f, f.env.Font == 'B' ? 5 * n : 3 * n)) {
        for (int i = 0; i < n; ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            const char t = char(f.text.Xltab[b]);
            if (f.env.Font == 'B') {
                for (char c : {t, Backspace, t, Backspace, t}) Put(f, c);
            } else if (underlined(f, b, t)) {
                for (char c : {'_', Backspace, t}) Put(f, c);
            } else {
                Put(f, t);
            }
        }
        return 0;
    }
    for (int i = 0; i < n; ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        if (Addbyte(f, b, char(f.text.Xltab[b])) != 0) return 1;
    }
    return 0;
}

int16_t Addchar(Formatter& f, const char* bytes, int n) {
    if (n <= 0) return 0;
    if (!Styled(f.env.Font)) {
        if (f.env.Wfont != 'R') Endfont(f);
        if (!Room(f, n)) return Toolong(f);
        Putbytes(f, bytes, static_cast<int16_t>(n));
        return 0;
    }
    if (f.device.Devtype != 0) {
        if (!Openfont(f, f.env.Font) || !Room(f, n)) return Toolong(f);
        Putbytes(f, bytes, static_cast<int16_t>(n));
        return 0;
    }
    // Overstrikes of the whole character: X\bX\bX for bold, _\bX for italic, _\bX\bX for bold
    // italic.
    if (f.env.Font == Bolditalic) {
        if (!Room(f, 2 * n + 4)) return Toolong(f);
        Put(f, '_');
        Put(f, Backspace);
        Putbytes(f, bytes, static_cast<int16_t>(n));
        Put(f, Backspace);
        Putbytes(f, bytes, static_cast<int16_t>(n));
        return 0;
    }
    if (f.env.Font == 'B') {
        if (!Room(f, 3 * n + 2)) return Toolong(f);
        for (int i = 0; i < 3; ++i) {
            if (i > 0) Put(f, Backspace);
            Putbytes(f, bytes, static_cast<int16_t>(n));
        }
        return 0;
    }
    if (!Room(f, n + 2)) return Toolong(f);
    Put(f, '_');
    Put(f, Backspace);
    Putbytes(f, bytes, static_cast<int16_t>(n));
    return 0;
}

void Endfont(Formatter& f) {
    if (!Room(f, f.device.Romlen)) {
        Toolong(f);
        return;
    }
    Putbytes(f, f.device.Romstr.get(), f.device.Romlen);
    f.env.Wfont = 'R';
}

int16_t Addblanks(Formatter& f, int n) {
    if (n <= 0) return 0;
    if (f.env.Wfont != 'R') Endfont(f);
    if (!Room(f, n)) return Toolong(f);
    std::memset(f.env.Wbuf.data() + f.env.Wlen, ' ', static_cast<std::size_t>(n));
    f.env.Wlen = static_cast<int16_t>(f.env.Wlen + n);
    f.env.Wwid = static_cast<int16_t>(f.env.Wwid + n);
    return 0;
}

int16_t Padword(Formatter& f, const int16_t* places, const int16_t* counts, int n, char fill) {
    int total = 0;
    for (int k = 0; k < n; ++k) total += counts[k];
    if (total <= 0) return 0;
    if (!Room(f, total)) return Toolong(f);
    // From the last place back, the bytes after each move right by the fill before them.
    char* word = f.env.Wbuf.data();
    int end = f.env.Wlen;
    int moved = total;
    for (int k = n - 1; k >= 0; --k) {
        const int at = places[k];
        std::memmove(word + at + moved, word + at, static_cast<std::size_t>(end - at));
        moved -= counts[k];
        std::memset(word + at + moved, fill, static_cast<std::size_t>(counts[k]));
        end = at;
    }
    f.env.Wlen = static_cast<int16_t>(f.env.Wlen + total);
    f.env.Wwid = static_cast<int16_t>(f.env.Wwid + total);
    return 0;
}

int16_t Addrendered(Formatter& f, const char* bytes, int n, int width) {
    if (f.env.Wfont != 'R') Endfont(f);
    if (n > 0) {
        if (!Room(f, n)) return Toolong(f);
        Putbytes(f, bytes, static_cast<int16_t>(n));
    }
    f.env.Wwid = static_cast<int16_t>(f.env.Wwid + width);
    return 0;
}

int16_t Addbackmotion(Formatter& f, int n) {
    if (n <= 0) return 0;
    if (!Room(f, n)) return Toolong(f);
    std::memset(f.env.Wbuf.data() + f.env.Wlen, Backmotion, static_cast<std::size_t>(n));
    f.env.Wlen = static_cast<int16_t>(f.env.Wlen + n);
    f.env.Wwid = static_cast<int16_t>(f.env.Wwid - n);
    f.output.motions_seen = true;
    return 0;
}

void Endword(Formatter& f) {
    if (f.env.Wfont != 'R') Endfont(f);
    if (f.env.word_link) [[unlikely]]
        closeWordLink(f);
    f.env.Wbuf[f.env.Wlen] = '\0';
}

void openWordLink(Formatter& f) {
    if (f.env.word_link || f.env.link.empty()) return;
    if (!Room(f, static_cast<int>(f.env.link.size()))) {
        Toolong(f);
        return;
    }
    Putbytes(f, f.env.link.data(), static_cast<int16_t>(f.env.link.size()));
    f.env.word_link = true;
}

void closeWordLink(Formatter& f) {
    if (!f.env.word_link) return;
    const std::string_view close = linkClose();
    if (!Room(f, static_cast<int>(close.size()))) {
        Toolong(f);
        return;
    }
    Putbytes(f, close.data(), static_cast<int16_t>(close.size()));
    f.env.word_link = false;
}

// The hyphen on the terminal device: in the font and link of the word it breaks, each opened and
// closed around it as in a word.
static const char* Terminalhyphen(const Formatter& f, const char* hyphen, HyphenForm& form) {
    const char font = f.env.Font;
    if (!Styled(font) && f.env.link.empty()) return hyphen;
    const std::string_view open = Opening(f.device, font);
    const std::string_view close =
        open.empty() ? std::string_view()
                     : std::string_view(f.device.Romstr.get(), std::size_t(f.device.Romlen));
    const std::string_view link = f.env.link;
    const std::string_view unlink = link.empty() ? std::string_view() : linkClose();
    std::size_t n = 0;
    for (const std::string_view part : {link, open, std::string_view(hyphen), close, unlink}) {
        if (n + part.size() >= form.size()) return hyphen;
        part.copy(form.data() + n, part.size());
        n += part.size();
    }
    form[n] = '\0';
    return form.data();
}

const char* fontedHyphen(const Formatter& f, const char* hyphen, HyphenForm& form) {
    if (hyphen == nullptr) return hyphen;
    if (f.device.Sgr) return Terminalhyphen(f, hyphen, form);
    const bool bolditalic = f.env.Font == Bolditalic; // _\b-\b-
    if (!f.language.rules.peer_layout || (f.env.Font != 'I' && !bolditalic) ||
        f.device.Devtype != 0)
        return hyphen;
    std::size_t n = 0;
    for (const char* p = hyphen; *p != '\0'; ++p) {
        // A printable ASCII character, or the first byte of a UTF-8 sequence, which is one
        // character however many bytes follow.
        const auto b = static_cast<unsigned char>(*p);
        const bool mark = (b > ' ' && b < 0x7f) || b >= 0xc0;
        if (n + (mark ? 5 : 1) >= form.size()) return hyphen;
        if (mark) {
            form[n++] = '_';
            form[n++] = Backspace;
        }
        if (mark && bolditalic) {
            form[n++] = *p;
            form[n++] = Backspace;
        }
        form[n++] = *p;
    }
    form[n] = '\0';
    return form.data();
}

} // namespace norva
