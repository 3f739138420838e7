#include "device/device.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/chars.h"
#include "stores/strings.h"

#ifndef NORVA_LIBDIR
#define NORVA_LIBDIR "c:/sys/lib/norva"
#endif

namespace norva {

namespace {

constexpr const char* Confname = "device.cf";
constexpr char Escchar = 27;
constexpr int Builtinlen = 4; // each escape string of the ANSI device

// Messages of the device configuration go straight to the diagnostic stream.
std::FILE* Msgstream() {
    return Errstream ? Errstream : stderr;
}

bool Sameignorecase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        auto x = static_cast<unsigned char>(*a);
        auto y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return *a == *b;
}

int Hexvalue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void Clearstrings() {
    Boldstr.reset();
    Boldlen = 0;
    Itstr.reset();
    Itlen = 0;
    Romstr.reset();
    Romlen = 0;
    Fontstr.reset();
    Fontlen = 0;
}

void Setansi() {
    Boldstr = Newstr("\033[7m");
    Itstr = Newstr("\033[4m");
    Romstr = Newstr("\033[0m");
    Boldlen = Itlen = Romlen = Builtinlen;
}

// A built-in device has no device fonts.
int16_t Builtinfont() {
    if (Devfont == nullptr) return 0;
    std::fprintf(Msgstream(), "%s: font %s for device %s illegal\n", Progname, Devfont,
                 Device ? Device : "NORMAL");
    return 1;
}

// The library directory, "/" and the file name; null after its message.
Strptr Confpath() {
    if (Devconf != nullptr) {
        Strptr path(static_cast<char*>(std::malloc(std::strlen(Devconf) + 1)));
        if (path)
            std::strcpy(path.get(), Devconf);
        else
            std::fprintf(Msgstream(), "%s: no space for %s name\n", Progname, Confname);
        return path;
    }
    const char* libdir = std::getenv("NORVALIB");
    if (libdir == nullptr) libdir = NORVA_LIBDIR;
    std::size_t size = std::strlen(libdir) + 1 + std::strlen(Confname) + 1;
    Strptr path(static_cast<char*>(std::malloc(size)));
    if (!path) {
        std::fprintf(Msgstream(), "%s: no space for %s name\n", Progname, Confname);
        return path;
    }
    std::snprintf(path.get(), size, "%s/%s", libdir, Confname);
    return path;
}

using Linebuf = std::array<char, Linesize>;

// Reads at most 255 characters, up to and without the line end; the rest of a longer line
// comes as the next line. A line of exactly 255 characters keeps its line end with it.
bool Readline(std::FILE* file, Linebuf& buf) {
    if (std::fgets(buf.data(), Linesize, file) == nullptr) return false;
    std::size_t len = std::strlen(buf.data());
    if (len > 0 && buf[len - 1] == '\n') {
        buf[len - 1] = '\0';
    } else if (len == Linesize - 1) {
        int next = std::getc(file);
        if (next != '\n' && next != EOF) std::ungetc(next, file);
    }
    return true;
}

// The reading of one section of device.cf.
struct Section {
    const char* path;
    int errors = 0;
};

// Replaces one of the bold, italic and roman strings from a definition line.
void Defstring(Section& sec, const char* what, const char* line, const char* text, Strptr& str,
               int16_t& len) {
    if (str) {
        std::fprintf(Msgstream(), "%s: dup %s for %s in %s: %s\n", Progname, what, Device, sec.path,
                     line);
        str.reset();
        len = 0;
    }
    int16_t newlen = 0;
    str = Convstr(text, newlen);
    if (str)
        len = newlen;
    else
        ++sec.errors;
}

void Deffont(Section& sec, const char* text) {
    if (Devfont == nullptr || Fontstr) return;
    Strptr name, str;
    int len = Readfont(Device, text, name, str);
    if (len < 0) {
        ++sec.errors;
        return;
    }
    if (std::strcmp(name.get(), Devfont) == 0) {
        Fontstr = std::move(str);
        Fontlen = static_cast<int16_t>(len);
    }
}

// The text after the indentation of a definition line, or null when the line ends the section.
const char* Definition(const char* line) {
    const char* p = line;
    if (*p == ' ') {
        while (*p == ' ') ++p;
    } else if (*p == '\t') {
        ++p;
    } else {
        return nullptr;
    }
    if (!isLetter(p[0]) || p[1] != '=') return nullptr;
    return p;
}

void Readsection(std::FILE* file, Section& sec) {
    Linebuf line;
    while (Readline(file, line)) {
        const char* def = Definition(line.data());
        if (def == nullptr) return;
        const char* text = def + 2;
        switch (def[0]) {
        case 'b': Defstring(sec, "bold", line.data(), text, Boldstr, Boldlen); break;
        case 'i': Defstring(sec, "italic", line.data(), text, Itstr, Itlen); break;
        case 'r': Defstring(sec, "roman", line.data(), text, Romstr, Romlen); break;
        case 'f': Deffont(sec, text); break;
        default:
            std::fprintf(Msgstream(), "%s: unknown device %s line: %s\n", Progname, Device,
                         line.data());
            ++sec.errors;
        }
    }
}

// Skips to the header that names the device; false at the end of the file.
bool Findheader(std::FILE* file) {
    Linebuf line;
    while (Readline(file, line)) {
        char c = line[0];
        if (c == ' ' || c == '\t' || c == '#') continue;
        if (std::strcmp(line.data(), Device) == 0) return true;
    }
    return false;
}

int16_t Readconfig() {
    Strptr path = Confpath();
    if (!path) return 1;
    Fileptr file(std::fopen(path.get(), "r"));
    if (!file) {
        std::fprintf(Msgstream(), "%s: can't open config file: %s\n", Progname, path.get());
        return 1;
    }
    Section sec{path.get()};
    bool found = Findheader(file.get());
    if (found) Readsection(file.get(), sec);
    file.reset();
    if (sec.errors != 0) return 1;
    if (!found) {
        std::fprintf(Msgstream(), "%s: can't find device %s in %s\n", Progname, Device, path.get());
        return 1;
    }
    if (Devfont != nullptr && !Fontstr) {
        std::fprintf(Msgstream(), "%s: font %s for device %s not found in %s\n", Progname, Devfont,
                     Device, path.get());
        return 1;
    }
    return 0;
}

// Writes the decoding message naming the escape text as written.
Strptr Badescape(const char* why, const char* text) {
    std::fprintf(Msgstream(), "%s: %s : %s\n", Progname, why, text);
    return nullptr;
}

} // namespace

int16_t Readdev() {
    Clearstrings();
    if (Device == nullptr || Sameignorecase(Device, "normal")) {
        Devtype = 0;
        return Builtinfont();
    }
    Devtype = 1;
    if (Sameignorecase(Device, "ansi")) {
        Setansi();
        return Builtinfont();
    }
    if (Sameignorecase(Device, "none")) return Builtinfont();
    return Readconfig();
}

Strptr Convstr(const char* text, int16_t& len) {
    std::size_t size = std::strlen(text) + 1;
    Strptr out(static_cast<char*>(std::malloc(size)));
    if (!out) {
        std::fprintf(Msgstream(), "%s: out of string space at %s\n", Progname, text);
        return nullptr;
    }
    std::size_t n = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != '\\') {
            out[n++] = *p;
            continue;
        }
        ++p;
        if (*p == '\0') return Badescape("no char after \\", text);
        if (isOctalDigit(*p)) {
            if (!isOctalDigit(p[1]) || !isOctalDigit(p[2]))
                return Badescape("non-octal char", text);
            int value = (p[0] - '0') * 64 + (p[1] - '0') * 8 + (p[2] - '0');
            if (value > 0377) return Badescape("octal char > 0377", text);
            out[n++] = static_cast<char>(value);
            p += 2;
        } else if (*p == 'x') {
            int high = Hexvalue(p[1]);
            int low = high < 0 ? -1 : Hexvalue(p[2]);
            if (low < 0) return Badescape("non-hex char", text);
            out[n++] = static_cast<char>(high * 16 + low);
            p += 2;
        } else if (*p == 'E' || *p == 'e') {
            out[n++] = Escchar;
        } else {
            out[n++] = *p;
        }
    }
    out[n] = '\0';
    len = static_cast<int16_t>(n);
    return out;
}

int Readfont(const char* device, const char* text, Strptr& name, Strptr& str) {
    const char* eq = std::strchr(text, '=');
    if (eq == nullptr) {
        std::fprintf(Msgstream(), "%s: bad %s font line format: %s\n", Progname, device, text);
        return -1;
    }
    std::size_t namelen = static_cast<std::size_t>(eq - text);
    name.reset(static_cast<char*>(std::malloc(namelen + 1)));
    if (!name) {
        std::fprintf(Msgstream(), "%s: no space for %s font name %s\n", Progname, device, text);
        return -1;
    }
    std::memcpy(name.get(), text, namelen);
    name[namelen] = '\0';
    int16_t len = 0;
    str = Convstr(eq + 1, len);
    if (!str) return -1;
    return len;
}

} // namespace norva
