#include "text/words.h"

#include <algorithm>
#include <cstring>

#include "base/report.h"
#include "base/state.h"

namespace norva {

namespace {

constexpr char Backspace = 8;

int16_t Toolong() {
    Report(Warning, Positioned, " word too long", nullptr);
    return 1;
}

// Whether n more bytes fit the word buffer (the last place is kept for the NUL); the extended
// language's buffer grows as far as its guard.
bool Room(int n) {
    const int used = Wlen + n;
    if (used <= Wbufsize - 1) return true;
    if (!Extended || used > Extwbufsize - 1) return false;
    if (static_cast<std::size_t>(used) >= Wbuf.size())
        Wbuf.resize(std::max<std::size_t>(Wbuf.size() * 2, static_cast<std::size_t>(used) + 1));
    return true;
}

void Put(char c) {
    Wbuf[Wlen++] = c;
}

void Putbytes(const char* bytes, int16_t n) {
    if (bytes == nullptr || n <= 0) return;
    std::memcpy(Wbuf.data() + Wlen, bytes, std::size_t(n));
    Wlen = int16_t(Wlen + n);
}

bool Letterordigit(unsigned char b) {
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9');
}

// On an escape-string device: opens font letter with its string unless it is open already.
bool Openfont(char letter, const Strptr& str, int16_t len) {
    if (Wfont == letter) return true;
    if (Wfont != 'R') Endfont();
    if (!Room(len)) return false;
    Putbytes(str.get(), len);
    Wfont = letter;
    return true;
}

// One input byte b, written as t, in the current font.
int16_t Addbyte(unsigned char b, char t) {
    if (Font == 'B') {
        if (Devtype == 0) {
            if (!Room(5)) return Toolong();
            for (char c : {t, Backspace, t, Backspace, t}) Put(c);
            return 0;
        }
        if (!Openfont('B', Boldstr, Boldlen) || !Room(1)) return Toolong();
        Put(t);
        return 0;
    }
    if (Font == 'I' && Letterordigit(b)) {
        if (Devtype == 0) {
            if (!Room(3)) return Toolong();
            for (char c : {'_', Backspace, t}) Put(c);
            return 0;
        }
        if (!Openfont('I', Itstr, Itlen) || !Room(1)) return Toolong();
        Put(t);
        return 0;
    }
    if (Wfont != 'R') Endfont();
    if (!Room(1)) return Toolong();
    Put(t);
    return 0;
}

} // namespace

// Whether n bytes of roman text go into the word at once (the word is roman and has room).
static bool Romanfits(int n) {
    return Font != 'B' && Font != 'I' && Wfont == 'R' && n >= 0 && Wlen + n <= Wbufsize - 1;
}

bool Fitsatonce(int n) {
    if (Romanfits(n)) return true;
    const int most = Font == 'B' ? 5 : 3; // the bytes of an overstruck bold or italic byte
    return Devtype == 0 && Wfont == 'R' && (Font == 'B' || Font == 'I') && n >= 0 &&
           Wlen + most * n <= Wbufsize - 1;
}

int16_t Addword(const char* bytes, int n) {
    // Roman text in a word that is roman so far, with room for it: the bytes go straight in.
    if (Romanfits(n)) {
        for (int i = 0; i < n; ++i)
            Wbuf[Wlen++] = char(Xltab[static_cast<unsigned char>(bytes[i])]);
        return 0;
    }
    // Overstruck bold or italic with room for the longest form of every byte: no byte can fail.
    if (Devtype == 0 && Wfont == 'R' && n > 0 && (Font == 'B' || Font == 'I') &&
        Room(Font == 'B' ? 5 * n : 3 * n)) {
        for (int i = 0; i < n; ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            const char t = char(Xltab[b]);
            if (Font == 'B') {
                for (char c : {t, Backspace, t, Backspace, t}) Put(c);
            } else if (Letterordigit(b)) {
                for (char c : {'_', Backspace, t}) Put(c);
            } else {
                Put(t);
            }
        }
        return 0;
    }
    for (int i = 0; i < n; ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        if (Addbyte(b, char(Xltab[b])) != 0) return 1;
    }
    return 0;
}

int16_t Addchar(const char* bytes, int n) {
    if (n <= 0) return 0;
    if (Font != 'B' && Font != 'I') {
        if (Wfont != 'R') Endfont();
        if (!Room(n)) return Toolong();
        Putbytes(bytes, static_cast<int16_t>(n));
        return 0;
    }
    if (Devtype != 0) {
        const bool bold = Font == 'B';
        if (!Openfont(Font, bold ? Boldstr : Itstr, bold ? Boldlen : Itlen) || !Room(n))
            return Toolong();
        Putbytes(bytes, static_cast<int16_t>(n));
        return 0;
    }
    // Overstrikes of the whole character: X\bX\bX for bold, _\bX for italic.
    if (Font == 'B') {
        if (!Room(3 * n + 2)) return Toolong();
        for (int i = 0; i < 3; ++i) {
            if (i > 0) Put(Backspace);
            Putbytes(bytes, static_cast<int16_t>(n));
        }
        return 0;
    }
    if (!Room(n + 2)) return Toolong();
    Put('_');
    Put(Backspace);
    Putbytes(bytes, static_cast<int16_t>(n));
    return 0;
}

void Endfont() {
    if (!Room(Romlen)) {
        Toolong();
        return;
    }
    Putbytes(Romstr.get(), Romlen);
    Wfont = 'R';
}

int16_t Addblanks(int n) {
    if (n <= 0) return 0;
    if (Wfont != 'R') Endfont();
    if (!Room(n)) return Toolong();
    std::memset(Wbuf.data() + Wlen, ' ', static_cast<std::size_t>(n));
    Wlen = static_cast<int16_t>(Wlen + n);
    Wwid = static_cast<int16_t>(Wwid + n);
    return 0;
}

void Endword() {
    if (Wfont != 'R') Endfont();
    Wbuf[Wlen] = '\0';
}

} // namespace norva
