// unstrike: turns text overstruck with backspaces into lines that a display without
// overstriking can show, with an optional line of "-" marks under underlined characters.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace unstrike {
namespace {

constexpr int16_t kUlbufSize = 2048;       // marks of one output line
constexpr std::size_t kIoSize = 64 * 1024; // bytes per read and per write
constexpr int kNoPending = -1;             // every byte value, NUL too, can be pending

std::string_view Uname = "unstrike";
int16_t Ulmode = 1;  // build a line of marks under each output line
bool Keepul = false; // keep underscore-backspace pairs in the output
int16_t Ulnext = 0;  // the next character written is underlined
std::array<char, kUlbufSize> Ulbuf;
int16_t Ulcount = 0; // marks of the current output line
int16_t Ullast = 0;  // marks up to the last "-"; Ulbuf holds blanks below it where no "-" is
int64_t Ulline = 0;  // newlines written so far, over all files (wide: long inputs must not wrap)
int pending = kNoPending;

std::array<unsigned char, kIoSize> Inbuf;

// One input byte writes at most a pending character, a newline and a line of marks, so the
// output buffer is flushed once it holds kIoSize bytes and never overflows.
constexpr std::size_t kOutSlack = kUlbufSize + 8;
std::array<char, kIoSize + kOutSlack> Outbuf;
std::size_t Outlen = 0;

struct Fileclose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, Fileclose>;

// The standard output is unbuffered, so Outbuf is the only place output waits.
void Writeout(std::size_t n) {
    if (n != 0 && std::fwrite(Outbuf.data(), 1, n, stdout) != n) std::exit(1); // output is lost
}

void Flushout() {
    Writeout(Outlen);
    Outlen = 0;
}

[[noreturn]] void Overflow(std::size_t outlen) {
    Writeout(outlen);
    std::fprintf(stderr, "%.*s: underline for line %lld > %d characters\n",
                 static_cast<int>(Uname.size()), Uname.data(), static_cast<long long>(Ulline),
                 kUlbufSize);
    std::exit(1);
}

// Marks position `at` of Ulbuf with "-", with blanks from the previous "-" up to it.
void Markunder(int16_t at) {
    if (at > Ullast) std::memset(Ulbuf.data() + Ullast, ' ', at - Ullast); // none in a "-" run
    Ulbuf[at] = '-';
    Ullast = at + 1;
}

// A working copy of the output state that lives in registers while input is filtered: stores
// through the output pointer would otherwise make the compiler reload every global per byte.
struct Writer {
    char* out = Outbuf.data() + Outlen;
    int16_t count = Ulcount;
    int16_t next = Ulnext;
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

    void Putch(int c) {
        if (c == '\n') return Putnewline();
        *out++ = static_cast<char>(c);
        if (!marks) return;
        if (count == kUlbufSize) Overflow(out - Outbuf.data()); // written, then the run ends
        if (next != 0) {
            Markunder(count);
            next = 0;
        }
        ++count;
    }

    bool Room(int n) const { return !marks || count <= kUlbufSize - n; }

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
        if (next != 0) {
            Markunder(count);
            next = 0;
        }
        count += written;
    }

    // The mark line is cut after its last "-"; a line without underlining gets none.
    void Putnewline() {
        *out++ = '\n';
        if (Ullast != 0) {
            std::memcpy(out, Ulbuf.data(), Ullast);
            out += Ullast;
            *out++ = '\n';
        }
        count = 0;
        Ullast = 0;
        next = 0;
        ++Ulline;
    }

    // The character before a backspace is dropped; an underscore there underlines what follows.
    void Backspace(int dropped) {
        if (dropped != '_') return;
        if (keep) {
            *out++ = '_';
            *out++ = '\b';
        } else if (marks) {
            next = 1;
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

// How many of the eight bytes at p come before the first backspace or newline.
int Ordinarybytes(const unsigned char* p) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    const uint64_t found = Bytesequal(x, '\b') | Bytesequal(x, '\n');
    if (found == 0) return 8;
    if constexpr (std::endian::native == std::endian::little) return std::countr_zero(found) / 8;
    return std::countl_zero(found) / 8;
}

// A backspace drops the pending byte; a newline writes it and then itself; any other byte writes
// it and becomes pending. Bytes that are neither backspace nor newline go up to eight at a time.
void Filterbytes(const unsigned char* p, const unsigned char* end) {
    Writer w;
    int held = pending; // a local copy, for the same reason as Writer
    while (p != end) {
        w.Flushfull();
        if (end - p >= 8) {
            const int n = Ordinarybytes(p);
            if (n != 0 && w.Room(n)) {
                w.Putrun(held, p, n);
                held = p[n - 1];
                p += n;
                continue;
            }
        }
        const unsigned char c = *p++;
        if (c == '\b') {
            w.Backspace(held);
            held = kNoPending;
            continue;
        }
        if (held != kNoPending) w.Putch(held);
        if (c == '\n') {
            w.Putnewline();
            held = kNoPending;
        } else {
            held = c;
        }
    }
    pending = held;
}

// A last line without a newline gets one.
void Filter(std::FILE* in) {
    pending = kNoPending;
    std::size_t n;
    while ((n = std::fread(Inbuf.data(), 1, Inbuf.size(), in)) > 0) {
        Filterbytes(Inbuf.data(), Inbuf.data() + n);
    }
    if (pending != kNoPending) {
        Writer w;
        w.Flushfull();
        w.Putch(pending);
        w.Putnewline();
        pending = kNoPending;
    }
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
        Flushout();
        std::fprintf(stderr, "%.*s: can't open %s\n", static_cast<int>(Uname.size()), Uname.data(),
                     name);
        std::exit(1);
    }
    Filter(in.get());
}

int Run(int argc, char** argv) {
    Uname = Programname(argc > 0 ? argv[0] : nullptr);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    int first = 1;
    if (argc > 1 && argv[1][0] == '-') {
        Option(argv[1][1]);
        first = 2;
    }
    if (first >= argc) {
        Filter(stdin);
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
