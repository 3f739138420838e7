// unstrike: turns text overstruck with backspaces into lines that a display without
// overstriking can show, with an optional line of "-" marks under underlined characters.
#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace unstrike {
namespace {

constexpr std::size_t kIoSize = 64 * 1024; // bytes per read and per write
constexpr int kNoPending = -1;             // every byte value, NUL too, can be pending

std::string_view Uname = "unstrike";
int16_t Ulmode = 1;  // build a line of marks under each output line
bool Keepul = false; // keep underscore-backspace pairs in the output
bool Utf8 = false;   // a multi-byte UTF-8 character counts as one character
bool Ulnext = false; // the next character written is underlined
// The marks of the current output line. It grows to the longest line met, so that a line of
// any length keeps its marks; Ulbuf holds blanks below Ullast where no "-" is.
std::vector<char> Ulbuf(4096);
std::size_t Ulcount = 0; // marks of the current output line
std::size_t Ullast = 0;  // marks up to the last "-"
int pending = kNoPending;
// The character the last backspace dropped while nothing has come after it: at the end of the
// input nothing overstrikes it, so it is still written.
int dropped = kNoPending;

std::array<unsigned char, kIoSize> Inbuf;

// One step of the filter writes at most a few characters besides a line of marks, which finds
// its own room, so the output buffer is flushed once it holds kIoSize bytes and never overflows.
constexpr std::size_t kOutSlack = 64;
std::array<char, kIoSize + kOutSlack> Outbuf;
std::size_t Outlen = 0;

struct Fileclose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, Fileclose>;

// The standard output is unbuffered, so Outbuf is the only place output waits.
void Writebytes(const char* bytes, std::size_t n) {
    if (n != 0 && std::fwrite(bytes, 1, n, stdout) != n) std::exit(1); // output is lost
}

void Writeout(std::size_t n) {
    Writebytes(Outbuf.data(), n);
}

void Flushout() {
    Writeout(Outlen);
    Outlen = 0;
}

// Marks position `at` of Ulbuf with "-", with blanks from the previous "-" up to it.
void Markunder(std::size_t at) {
    if (at >= Ulbuf.size()) [[unlikely]]
        Ulbuf.resize(std::max(at + 1, 2 * Ulbuf.size()));
    if (at > Ullast) std::memset(Ulbuf.data() + Ullast, ' ', at - Ullast); // none in a "-" run
    Ulbuf[at] = '-';
    Ullast = at + 1;
}

// A working copy of the output state that lives in registers while input is filtered: stores
// through the output pointer would otherwise make the compiler reload every global per byte.
struct Writer {
    char* out = Outbuf.data() + Outlen;
    std::size_t count = Ulcount;
    bool next = Ulnext;
    const bool marks = Ulmode != 0;
    const bool keep = Keepul;

    ~Writer() {
        Outlen = out - Outbuf.data();
        Ulcount = count;
        Ulnext = next;
    }

    void Flushfull() {
        if (out < Outbuf.data() + kIoSize) return;
        Writeout(out - Outbuf.data());
        out = Outbuf.data();
    }

    void Mark() {
        if (next) {
            Markunder(count);
            next = false;
        }
        ++count;
    }

    void Putch(int c) {
        if (c == '\n') return Putnewline();
        *out++ = static_cast<char>(c);
        if (marks) Mark();
    }

    // The n bytes at p (at most four) as one character.
    void Putchar(const unsigned char* p, int n) {
        std::memcpy(out, p, 4); // the slack of Outbuf takes the bytes beyond n
        out += n;
        if (marks) Mark();
    }

    // Each of the n bytes at p (at most eight, none a backspace or a newline) becomes pending in
    // turn: the held byte and all but the last of them are written, as Putch would.
    void Putrun(int held, const unsigned char* p, int n) {
        const bool holding = held != kNoPending;
        *out = static_cast<char>(held);
        out += holding;
        std::memcpy(out, p, 8); // the slack of Outbuf takes the bytes beyond n - 1
        out += n - 1;
        const int written = n - 1 + holding;
        if (!marks || written == 0) return;
        if (next) {
            Markunder(count);
            next = false;
        }
        count += written;
    }

    // The mark line is cut after its last "-"; a line without underlining gets none.
    void Putnewline() {
        *out++ = '\n';
        if (Ullast != 0) Putmarks();
        count = 0;
        Ullast = 0;
        next = false;
    }

    // A mark line that does not fit in the room left goes after what is gathered, and one
    // longer than the whole buffer straight to the output.
    void Putmarks() {
        const std::size_t room = Outbuf.data() + Outbuf.size() - out;
        if (Ullast + 1 > room) {
            Writeout(out - Outbuf.data());
            out = Outbuf.data();
        }
        if (Ullast + 1 > kIoSize) {
            Writebytes(Ulbuf.data(), Ullast);
        } else {
            std::memcpy(out, Ulbuf.data(), Ullast);
            out += Ullast;
        }
        *out++ = '\n';
    }

    // The character before a backspace is dropped; an underscore there underlines what follows.
    void Backspace(int before) {
        if (before != '_') return;
        if (keep) {
            *out++ = '_';
            *out++ = '\b';
        } else if (marks) {
            next = true;
        }
    }
};

constexpr uint64_t kOnes = 0x0101010101010101;
constexpr uint64_t kHighs = 0x8080808080808080;

// The high bit of each byte of x that equals b; the lowest one is exact.
uint64_t Bytesequal(uint64_t x, unsigned char b) {
    const uint64_t y = x ^ (kOnes * b);
    return (y - kOnes) & ~y & kHighs;
}

// How many of the eight bytes at p come before the first backspace or newline, or with
// stophigh before the first byte of a multi-byte character as well.
template <bool stophigh> int Ordinarybytes(const unsigned char* p) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    uint64_t found = Bytesequal(x, '\b') | Bytesequal(x, '\n');
    if constexpr (stophigh) found |= x & kHighs;
    if (found == 0) return 8;
    if constexpr (std::endian::native == std::endian::little) return std::countr_zero(found) / 8;
    return std::countl_zero(found) / 8;
}

// A backspace drops the pending byte; a newline writes it and then itself; any other byte writes
// it and becomes pending. Bytes that are neither backspace nor newline go up to eight at a time.
void Filterbytes(const unsigned char* p, const unsigned char* end) {
    Writer w;
    int held = pending; // a local copy, for the same reason as Writer
    int back = dropped;
    while (p != end) {
        w.Flushfull();
        if (end - p >= 8) {
            const int n = Ordinarybytes<false>(p);
            if (n != 0) {
                w.Putrun(held, p, n);
                held = p[n - 1];
                back = kNoPending;
                p += n;
                continue;
            }
        }
        const unsigned char c = *p++;
        if (c == '\b') {
            w.Backspace(held);
            if (held != kNoPending) back = held; // a second backspace keeps what the first dropped
            held = kNoPending;
            continue;
        }
        back = kNoPending;
        if (held != kNoPending) w.Putch(held);
        if (c == '\n') {
            w.Putnewline();
            held = kNoPending;
        } else {
            held = c;
        }
    }
    pending = held;
    dropped = back;
}

// ---------------------------------------------------------------------------------------------
// In a UTF-8 locale a character is a whole UTF-8 sequence; a byte that begins none, or a
// sequence cut short, gives a character of each byte.

// Up to four bytes; none is no character.
struct Character {
    std::array<unsigned char, 4> bytes{};
    int len = 0;
};

// What the filter holds between reads: the pending character, and the first bytes of a
// sequence of `want` bytes whose last bytes are still to come.
struct Utf8state {
    Character held;
    Character part;
    int want = 0;
    Character dropped; // as dropped is for bytes
};
Utf8state Ustate;

// The length of the sequence that begins with b: 0 when b begins none.
int Sequencelen(unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 0;
}

// Whether c continues the sequence begun in part. The second byte after some first bytes has a
// narrower range, which keeps out overlong forms, surrogates and values beyond U+10FFFF.
bool Continues(const Character& part, unsigned char c) {
    unsigned char low = 0x80, high = 0xBF;
    if (part.len == 1) {
        switch (part.bytes[0]) {
        case 0xE0: low = 0xA0; break;
        case 0xED: high = 0x9F; break;
        case 0xF0: low = 0x90; break;
        case 0xF4: high = 0x8F; break;
        default: break;
        }
    }
    return c >= low && c <= high;
}

// Whether the n bytes at p, the first a lead byte of an n-byte sequence, are the whole sequence.
bool Whole(const unsigned char* p, int n) {
    Character part;
    part.bytes[0] = p[0];
    part.len = 1;
    for (int i = 1; i < n; ++i) {
        if (!Continues(part, p[i])) return false;
        part.len = 2; // only the second byte has a narrower range
    }
    return true;
}

// Filterbytes for characters: a backspace drops the whole pending character.
struct Utf8filter {
    Writer w;
    Utf8state s = Ustate;

    ~Utf8filter() { Ustate = s; }

    void Put(const Character& c) {
        if (c.len == 1)
            w.Putch(c.bytes[0]);
        else
            w.Putchar(c.bytes.data(), c.len);
    }

    // The pending character is written and the n bytes at p become pending.
    void Take(const unsigned char* p, int n) {
        s.dropped.len = 0;
        if (s.held.len != 0) Put(s.held);
        std::memcpy(s.held.bytes.data(), p, n);
        s.held.len = n;
    }

    void Breakpart() {
        for (int i = 0; i < s.part.len; ++i) Take(&s.part.bytes[i], 1);
        s.part.len = 0;
    }

    void Byte(unsigned char c) {
        if (s.part.len != 0) {
            if (Continues(s.part, c)) {
                s.part.bytes[s.part.len++] = c;
                if (s.part.len == s.want) {
                    Take(s.part.bytes.data(), s.part.len);
                    s.part.len = 0;
                }
                return;
            }
            Breakpart();
        }
        if (c == '\b') {
            w.Backspace(s.held.len == 1 ? s.held.bytes[0] : kNoPending);
            if (s.held.len != 0) s.dropped = s.held;
            s.held.len = 0;
            return;
        }
        s.dropped.len = 0;
        if (c == '\n') {
            if (s.held.len != 0) Put(s.held);
            w.Putnewline();
            s.held.len = 0;
        } else if (const int n = Sequencelen(c); n != 0) {
            s.part.bytes[0] = c;
            s.part.len = 1;
            s.want = n;
        } else {
            Take(&c, 1);
        }
    }

    // Runs of ASCII bytes that are neither backspace nor newline go up to eight at a time.
    void Run(const unsigned char* p, const unsigned char* end) {
        while (p != end) {
            w.Flushfull();
            if (s.part.len == 0 && end - p >= 8) {
                const int n = Ordinarybytes<true>(p);
                if (n != 0) {
                    int held = kNoPending;
                    if (s.held.len == 1)
                        held = s.held.bytes[0];
                    else if (s.held.len != 0)
                        Put(s.held);
                    w.Putrun(held, p, n);
                    s.dropped.len = 0;
                    s.held.bytes[0] = p[n - 1];
                    s.held.len = 1;
                    p += n;
                    continue;
                }
            }
            if (*p >= 0x80 && s.part.len == 0) {
                const int n = Sequencelen(*p);
                if (n != 0 && end - p >= n && Whole(p, n)) {
                    Take(p, n);
                    p += n;
                    continue;
                }
            }
            Byte(*p++);
        }
    }

    // The end of a file: as Filter does for a byte.
    void Finish() {
        w.Flushfull();
        Breakpart();
        if (s.held.len == 0 && s.dropped.len != 0) {
            w.next = false; // nothing follows an underscore-backspace to underline
            s.held = s.dropped;
        }
        if (s.held.len != 0) {
            Put(s.held);
            w.Putnewline();
        }
        s = {};
    }
};

// ---------------------------------------------------------------------------------------------

[[noreturn]] void Cantread(const char* name, int error) {
    Flushout();
    std::fprintf(stderr, "%.*s: can't read %s: %s\n", static_cast<int>(Uname.size()), Uname.data(),
                 name, std::strerror(error));
    std::exit(1);
}

// A last line without a newline gets one, and a character that a backspace at the end backs
// over is still written: nothing overstrikes it. A file that can't be read (a directory, say) ends
// the run after the output of what was read.
void Filter(std::FILE* in, const char* name) {
    pending = kNoPending;
    dropped = kNoPending;
    Ustate = {};
    std::size_t n;
    while ((n = std::fread(Inbuf.data(), 1, Inbuf.size(), in)) > 0) {
        if (Utf8)
            Utf8filter{}.Run(Inbuf.data(), Inbuf.data() + n);
        else
            Filterbytes(Inbuf.data(), Inbuf.data() + n);
    }
    if (std::ferror(in)) Cantread(name, errno);
    if (Utf8) {
        Utf8filter{}.Finish();
        return;
    }
    if (pending == kNoPending && dropped != kNoPending) {
        Ulnext = false; // nothing follows an underscore-backspace to underline
        pending = dropped;
    }
    if (pending != kNoPending) {
        Writer w;
        w.Flushfull();
        w.Putch(pending);
        w.Putnewline();
        pending = kNoPending;
    }
    dropped = kNoPending;
}

// The character set of the locale is UTF-8: LC_ALL, else LC_CTYPE, else LANG names it.
bool Utf8locale() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0') continue;
        std::string_view text = value;
        for (std::string_view charset : {"utf-8", "utf8"}) {
            auto same = [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == b;
            };
            if (std::search(text.begin(), text.end(), charset.begin(), charset.end(), same) !=
                text.end())
                return true;
        }
        return false;
    }
    return false;
}

std::string_view Programname(const char* argv0) {
    if (argv0 == nullptr) return Uname;
    const std::string_view name = argv0;
    std::size_t cut = name.rfind('/');
    if (cut == std::string_view::npos) cut = name.rfind('\\');
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

// Only the second character of the option counts.
void Option(char second) {
    if (second == '\0') {
        Ulmode = 0;
    } else if (second == 'U') {
        Ulmode = 0;
        Keepul = true;
    } else {
        std::fprintf(stderr, "%.*s usage: [-] [-U] [file]\n", static_cast<int>(Uname.size()),
                     Uname.data());
        std::exit(1);
    }
}

void Filterfile(const char* name) {
    const File in(std::fopen(name, "r"));
    if (!in) {
        if (errno != ENOENT) Cantread(name, errno);
        Flushout();
        std::fprintf(stderr, "%.*s: can't open %s\n", static_cast<int>(Uname.size()), Uname.data(),
                     name);
        std::exit(1);
    }
    Filter(in.get(), name);
}

int Run(int argc, char** argv) {
    Uname = Programname(argc > 0 ? argv[0] : nullptr);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    Utf8 = Utf8locale();
    int first = 1;
    if (argc > 1 && argv[1][0] == '-') {
        Option(argv[1][1]);
        first = 2;
    }
    if (first >= argc) {
        Filter(stdin, "stdin");
    } else {
        for (int i = first; i < argc; ++i) Filterfile(argv[i]);
    }
    Flushout();
    return 0;
}

} // namespace
} // namespace unstrike

int main(int argc, char** argv) {
    return unstrike::Run(argc, argv);
}
