/*
 * Chooses the strings that switch an output device between its fonts, either built in or read from
 * a section of a configuration file. Readdev is the entry: it clears what an earlier choice left,
 * compares the device name with the built-in ones and calls Readconfig for any other. There
 * Findheader moves the stream to the line naming the device, and Readsection goes on from that
 * place with the definitions below it. Convstr decodes the escapes, directly or through Readfont.
 * Errors are printed where they are found, and Readdev returns 1 for them, 0 for success.
 */
#include "device/device.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/chars.h"
#include "stores/strings.h"

#ifndef NORVA_LIBDIR
// Used when neither Devconf nor the environment variable NORVALIB gives a place; a build can
// define its own.
#define NORVA_LIBDIR "c:/sys/lib/norva"
#endif

namespace norva {

namespace {

constexpr const char* Confname = "device.cf";
constexpr char Escchar = 27;
// ESC, "[", a digit and "m". Setansi gives this length to its three strings, so a longer one there
// would need its own.
constexpr int Builtinlen = 4; // each escape string of the ANSI device

// Messages of the device configuration go straight to the diagnostic stream.
std::FILE* Msgstream(Formatter& f) {
    return f.run.Errstream ? f.run.Errstream : stderr;
}

bool Sameignorecase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        auto x = static_cast<unsigned char>(*a);
        auto y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    // True only if both texts end here: "sgr" stops at the "-" of "sgr-italic" and does not match
    // it.
    return *a == *b;
}

// The NUL gives -1 as well, which stops Convstr from reading past the end of its text.
int Hexvalue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Has to run before a configuration is read: Defstring takes a string that is already set for a
// duplicate. Each length is cleared with its string, and what a device does not define stays null.
void Clearstrings(Formatter& f) {
    f.device.Boldstr.reset();
    f.device.Boldlen = 0;
    f.device.Itstr.reset();
    f.device.Itlen = 0;
    f.device.Romstr.reset();
    f.device.Romlen = 0;
    f.device.Fontstr.reset();
    f.device.Fontlen = 0;
    f.device.Bistr.reset();
    f.device.Bilen = 0;
    f.device.Sgr = false;
}

void Setansi(Formatter& f) {
    f.device.Boldstr = Newstr(f, "\033[7m");
    f.device.Itstr = Newstr(f, "\033[4m");
    f.device.Romstr = Newstr(f, "\033[0m");
    f.device.Boldlen = f.device.Itlen = f.device.Romlen = Builtinlen;
}

// The terminal device: what groff's terminal driver writes in its SGR mode, bold as SGR 1,
// italic as SGR 4 (underlined) or, for sgr-italic, SGR 3, bold italic as both, and SGR 0 at the
// end of each word's run of a font.
void Setsgr(Formatter& f, bool italic) {
    f.device.Sgr = true;
    // Measures each text, because "\033[1;3m" has six bytes where "\033[1m" has four.
    const auto set = [&f](Strptr& str, int16_t& len, const char* text) {
        str = Newstr(f, text);
        len = static_cast<int16_t>(std::strlen(text));
    };
    set(f.device.Boldstr, f.device.Boldlen, "\033[1m");
    set(f.device.Itstr, f.device.Itlen, italic ? "\033[3m" : "\033[4m");
    set(f.device.Bistr, f.device.Bilen, italic ? "\033[1;3m" : "\033[1;4m");
    set(f.device.Romstr, f.device.Romlen, "\033[0m");
}

// A built-in device has no device fonts.
int16_t Builtinfont(Formatter& f) {
    // Having no font to look for is success. Device can be null here, since Readdev takes null as
    // the normal device.
    if (f.run.Devfont == nullptr) return 0;
    std::fprintf(Msgstream(f), "%s: font %s for device %s illegal\n", f.run.Progname, f.run.Devfont,
                 f.run.Device ? f.run.Device : "NORMAL");
    return 1;
}

// The library directory, "/" and the file name; null after its message.
Strptr Confpath(Formatter& f) {
    // Devconf is the complete path of the file and is used as it stands, ahead of both library
    // directories.
    if (f.run.Devconf != nullptr) {
        Strptr path(static_cast<char*>(std::malloc(std::strlen(f.run.Devconf) + 1)));
        if (path)
            std::strcpy(path.get(), f.run.Devconf);
        else
            std::fprintf(Msgstream(f), "%s: no space for %s name\n", f.run.Progname, Confname);
        return path;
    }
    const char* libdir = std::getenv("NORVALIB");
    if (libdir == nullptr) libdir = NORVA_LIBDIR;
    // The two ones are for the "/" and the closing NUL.
    std::size_t size = std::strlen(libdir) + 1 + std::strlen(Confname) + 1;
    Strptr path(static_cast<char*>(std::malloc(size)));
    if (!path) {
        std::fprintf(Msgstream(f), "%s: no space for %s name\n", f.run.Progname, Confname);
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
        // The buffer is full and no line end was seen. If it comes next it is dropped here,
        // because the next call would otherwise return an empty line, and that ends a section. Any
        // other character goes back to start the next piece.
        int next = std::getc(file);
        if (next != '\n' && next != EOF) std::ungetc(next, file);
    }
    return true;
}

// The reading of one section of device.cf.
struct Section {
    // Borrowed from Readconfig, whose path outlives the section; used in messages.
    const char* path;
    // Counted instead of stopping at the first, so that each bad line of the section gets its
    // message.
    int errors = 0;
};

// Replaces one of the bold, italic and roman strings from a definition line.
void Defstring(Formatter& f, Section& sec, const char* what, const char* line, const char* text,
               Strptr& str, int16_t& len) {
    // The later definition wins. A duplicate is reported but not counted as an error, and if the
    // new text fails to decode, the old string is gone too.
    if (str) {
        std::fprintf(Msgstream(f), "%s: dup %s for %s in %s: %s\n", f.run.Progname, what,
                     f.run.Device, sec.path, line);
        str.reset();
        len = 0;
    }
    int16_t newlen = 0;
    str = Convstr(f, text, newlen);
    if (str)
        len = newlen;
    else
        ++sec.errors;
}

// Font lines are skipped unless a font was asked for and not yet found. The first match therefore
// wins, and skipped lines are not checked for errors.
void Deffont(Formatter& f, Section& sec, const char* text) {
    if (f.run.Devfont == nullptr || f.device.Fontstr) return;
    Strptr name, str;
    int len = Readfont(f, f.run.Device, text, name, str);
    // Only a negative length is a failure: a font whose escape text is empty gives 0 and can still
    // be the one found.
    if (len < 0) {
        ++sec.errors;
        return;
    }
    if (std::strcmp(name.get(), f.run.Devfont) == 0) {
        f.device.Fontstr = std::move(str);
        f.device.Fontlen = static_cast<int16_t>(len);
    }
}

// The text after the indentation of a definition line, or null when the line ends the section.
const char* Definition(const char* line) {
    // Takes one or more spaces, or exactly one tab; a mix of the two, like a line without
    // indentation, ends the section. For "  b=\E[1m" the result points at the "b".
    const char* p = line;
    if (*p == ' ') {
        while (*p == ' ') ++p;
    } else if (*p == '\t') {
        ++p;
    } else {
        return nullptr;
    }
    // p[1] is read only after p[0] proved to be a letter, so never beyond the closing NUL.
    if (!isLetter(p[0]) || p[1] != '=') return nullptr;
    return p;
}

void Readsection(Formatter& f, std::FILE* file, Section& sec) {
    Linebuf line;
    while (Readline(file, line)) {
        const char* def = Definition(line.data());
        // The line that ended the section has been consumed and is not put back; Readconfig closes
        // the file next.
        if (def == nullptr) return;
        const char* text = def + 2;
        switch (def[0]) {
        case 'b':
            Defstring(f, sec, "bold", line.data(), text, f.device.Boldstr, f.device.Boldlen);
            break;
        case 'i':
            Defstring(f, sec, "italic", line.data(), text, f.device.Itstr, f.device.Itlen);
            break;
        case 'r':
            Defstring(f, sec, "roman", line.data(), text, f.device.Romstr, f.device.Romlen);
            break;
        case 'f': Deffont(f, sec, text); break;
        // An unknown letter makes the configuration fail, but the lines after it are still read.
        default:
            std::fprintf(Msgstream(f), "%s: unknown device %s line: %s\n", f.run.Progname,
                         f.run.Device, line.data());
            ++sec.errors;
        }
    }
}

// Skips to the header that names the device; false at the end of the file.
bool Findheader(Formatter& f, std::FILE* file) {
    Linebuf line;
    while (Readline(file, line)) {
        char c = line[0];
        if (c == ' ' || c == '\t' || c == '#') continue;
        // The whole line must equal the name, with case and trailing blanks counting, unlike the
        // built-in names, which ignore case.
        if (std::strcmp(line.data(), f.run.Device) == 0) return true;
    }
    return false;
}

int16_t Readconfig(Formatter& f) {
    Strptr path = Confpath(f);
    if (!path) return 1;
    Fileptr file(std::fopen(path.get(), "r"));
    // Comes before the test for null, so that a file that could not be opened is recorded as well.
    Noteinput(f, path.get(), file.get());
    if (!file) {
        std::fprintf(Msgstream(f), "%s: can't open config file: %s\n", f.run.Progname, path.get());
        return 1;
    }
    Section sec{path.get()};
    bool found = Findheader(f, file.get());
    if (found) Readsection(f, file.get(), sec);
    file.reset();
    // The messages were printed while the section was read, so none is added here.
    if (sec.errors != 0) return 1;
    if (!found) {
        std::fprintf(Msgstream(f), "%s: can't find device %s in %s\n", f.run.Progname, f.run.Device,
                     path.get());
        return 1;
    }
    if (f.run.Devfont != nullptr && !f.device.Fontstr) {
        std::fprintf(Msgstream(f), "%s: font %s for device %s not found in %s\n", f.run.Progname,
                     f.run.Devfont, f.run.Device, path.get());
        return 1;
    }
    return 0;
}

// Writes the decoding message naming the escape text as written.
Strptr Badescape(Formatter& f, const char* why, const char* text) {
    std::fprintf(Msgstream(f), "%s: %s : %s\n", f.run.Progname, why, text);
    return nullptr;
}

} // namespace

int16_t Readdev(Formatter& f) {
    Clearstrings(f);
    if (f.run.Device == nullptr || Sameignorecase(f.run.Device, "normal")) {
        f.device.Devtype = 0;
        return Builtinfont(f);
    }
    // Set before the configuration is read, so the type is 1 even when that fails.
    f.device.Devtype = 1;
    if (Sameignorecase(f.run.Device, "ansi")) {
        Setansi(f);
        return Builtinfont(f);
    }
    // This device has type 1 but no strings: they stay null, as Clearstrings left them.
    if (Sameignorecase(f.run.Device, "none")) return Builtinfont(f);
    if (Sameignorecase(f.run.Device, "sgr") || Sameignorecase(f.run.Device, "sgr-italic")) {
        Setsgr(f, Sameignorecase(f.run.Device, "sgr-italic"));
        return Builtinfont(f);
    }
    return Readconfig(f);
}

// Decodes \ddd (octal), \xhh, \E and \e; a backslash before another character gives that
// character. The caller owns the result. len is set only on success, and is needed because \000
// puts a NUL inside the string.
Strptr Convstr(Formatter& f, const char* text, int16_t& len) {
    // The size of the text is enough, since an escape takes at least two characters and gives one.
    std::size_t size = std::strlen(text) + 1;
    Strptr out(static_cast<char*>(std::malloc(size)));
    if (!out) {
        std::fprintf(Msgstream(f), "%s: out of string space at %s\n", f.run.Progname, text);
        return nullptr;
    }
    std::size_t n = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != '\\') {
            out[n++] = *p;
            continue;
        }
        ++p;
        if (*p == '\0') return Badescape(f, "no char after \\", text);
        if (isOctalDigit(*p)) {
            // Exactly three digits are required; the tests stop at the first that is none, so a
            // NUL ends them in time.
            if (!isOctalDigit(p[1]) || !isOctalDigit(p[2]))
                return Badescape(f, "non-octal char", text);
            // \033 gives 0 + 24 + 3 = 27, while \400 gives 256, which does not fit in a byte.
            int value = (p[0] - '0') * 64 + (p[1] - '0') * 8 + (p[2] - '0');
            if (value > 0377) return Badescape(f, "octal char > 0377", text);
            out[n++] = static_cast<char>(value);
            // Leaves p on the last digit, and the loop's own step moves past it.
            p += 2;
        } else if (*p == 'x') {
            int high = Hexvalue(p[1]);
            // A bad first digit carries over into low, so the one test below covers both.
            int low = high < 0 ? -1 : Hexvalue(p[2]);
            if (low < 0) return Badescape(f, "non-hex char", text);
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

// Splits at the first "=", so the name can't contain one but the escape text can. Returns the
// decoded length, or -1 after a message; name is already set when decoding fails.
int Readfont(Formatter& f, const char* device, const char* text, Strptr& name, Strptr& str) {
    const char* eq = std::strchr(text, '=');
    if (eq == nullptr) {
        std::fprintf(Msgstream(f), "%s: bad %s font line format: %s\n", f.run.Progname, device,
                     text);
        return -1;
    }
    std::size_t namelen = static_cast<std::size_t>(eq - text);
    name.reset(static_cast<char*>(std::malloc(namelen + 1)));
    if (!name) {
        std::fprintf(Msgstream(f), "%s: no space for %s font name %s\n", f.run.Progname, device,
                     text);
        return -1;
    }
    std::memcpy(name.get(), text, namelen);
    name[namelen] = '\0';
    int16_t len = 0;
    str = Convstr(f, eq + 1, len);
    if (!str) return -1;
    return len;
}

} // namespace norva
