#include "driver/startup.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/date.h"
#include "base/patterns.h"
#include "base/report.h"
#include "base/state.h"
#include "device/device.h"
#include "driver/reset.h"
#include "input/pass1.h"
#include "input/reader.h"
#include "output/pages.h"
#include "output/pass3.h"
#include "stores/strings.h"
#include "text/numbers.h"

#ifndef NORVA_LIBDIR
#define NORVA_LIBDIR "c:/sys/lib/norva"
#endif

namespace norva {

int optind = 1;
int opterr = 1;
int optopt = 0;
const char* optarg = nullptr;

namespace {

const char* Nextchar = ""; // the rest of a cluster of options

void Optionmessage(const char* argv0, const char* text, char c) {
    std::string line = std::string(argv0) + text + c + '\n';
    ssize_t ignored = ::write(2, line.data(), line.size());
    (void)ignored;
}

} // namespace

void restartOptions() {
    optind = 1;
    opterr = 1;
    Nextchar = "";
}

int getopt(int argc, char* const* argv, const char* optstring) {
    optarg = nullptr;
    if (*Nextchar == '\0') {
        if (optind >= argc || argv[optind][0] != '-' || argv[optind][1] == '\0') return -1;
        if (std::strcmp(argv[optind], "--") == 0) {
            ++optind;
            return -1;
        }
        Nextchar = argv[optind] + 1;
    }
    char c = *Nextchar++;
    const char* option = c == ':' ? nullptr : std::strchr(optstring, c);
    if (option == nullptr) {
        optopt = c;
        if (opterr) Optionmessage(argv[0], ": illegal option -- ", c);
        if (*Nextchar == '\0') ++optind;
        return '?';
    }
    if (option[1] != ':') {
        if (*Nextchar == '\0') ++optind;
        return c;
    }
    if (*Nextchar != '\0') {
        optarg = Nextchar;
        ++optind;
    } else if (optind + 1 < argc) {
        optarg = argv[optind + 1];
        optind += 2;
    } else {
        optopt = c;
        if (opterr) Optionmessage(argv[0], ": option requires an argument -- ", c);
        ++optind;
        Nextchar = "";
        return '?';
    }
    Nextchar = "";
    return c;
}

namespace {

constexpr const char* Version = "4.04";
constexpr const char* Defaultlib = NORVA_LIBDIR;

// The files read in order: library files first, then the sources (a null name is stdin).
struct Filelist {
    std::array<std::string, Maxfiles> names;
    std::array<bool, Maxfiles> isnull{};
    int count = 0;
    int libcount = 0; // entries from this index on are source files
    // The request lines of -r, read after the common file (the second entry).
    std::vector<std::string> settings;

    void Add(const std::string& name) { names[count++] = name; }
    void Addstdin() { isnull[count++] = true; }
};
constexpr int Commonentry = 1;

bool Exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// Reports a file that does not exist (" can't find "), or that exists but can't be read, with
// the reason: a directory would otherwise read as an empty file. Only the permission is asked
// for, without opening, so that a pipe is left to the reader.
void Checkreadable(const std::string& path) {
    struct stat info;
    int error = 0;
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            Report(Warning, Plain, " can't find ", path.c_str());
            return;
        }
        error = errno;
    } else if (S_ISDIR(info.st_mode)) {
        error = EISDIR;
    } else if (::access(path.c_str(), R_OK) != 0) {
        error = errno;
    }
    if (error == 0) return;
    const std::string reason = path + ": " + std::strerror(error);
    Report(Warning, Plain, " can't read ", reason.c_str());
}

// The request line of "-r NAME=VALUE", or of "-r NVALUE" with a one-character name N; empty
// when the setting lacks a name or a value, holds a blank, or makes a line too long to read.
std::string Registerline(std::string_view setting) {
    const std::size_t equals = setting.find('=');
    const bool onechar = equals == std::string_view::npos;
    const std::string_view name = setting.substr(0, onechar ? 1 : equals);
    const std::string_view value = setting.substr(std::min(setting.size(), name.size() + !onechar));
    if (name.empty() || value.empty() || setting.find_first_of(" \t\n") != std::string_view::npos)
        return {};
    std::string line = ".nr ";
    line.append(name).append(" ").append(value);
    return line.size() < Linesize ? line : std::string();
}

void Usage() {
    std::fprintf(Errstream, "%s %s usage: [-c c] [-d d] [-e] [-f f] [-h] [-m m]\n", Progname,
                 Version);
    std::fputs("\t[-n n] [-o o] file...\n", Errstream);
    std::fputs("\t-c c      c is the device configuration file path\n", Errstream);
    std::fprintf(Errstream, "\t          (default = %s/%s)\n", Defaultlib, "device.cf");
    std::fputs("\t-d d      d is the output device name\n", Errstream);
    std::fputs("\t          (default = NORMAL, using \\b for bold and italic)\n", Errstream);
    std::fputs("\t          (built-ins = ANSI, NONE and NORMAL)\n", Errstream);
    std::fputs("\t-e        issue eject after last page\n", Errstream);
    std::fputs("\t-f f      f is the output device font name\n", Errstream);
    std::fputs("\t-h        display help (this output)\n", Errstream);
    std::fputs("\t-m m      m is the macro file name\n", Errstream);
    std::fputs("\t-n n      n is the starting page number\n", Errstream);
    std::fputs("\t-o o      o specifies output pages and page ranges\n", Errstream);
    std::fputs("\tfile ...  source file names\n", Errstream);
}

// The device file of the terminal type, falling back to dumb.dev. A terminal type holding a
// slash is not looked up, so that the environment can't name a file outside the library.
std::string Devicefile(const std::string& libdir) {
    const char* term = std::getenv("TERM");
    std::string name = (term == nullptr || *term == '\0') ? "dumb" : term;
    if (name != "dumb" && name.find('/') == std::string::npos) {
        std::string path = libdir + "/" + name + ".dev";
        if (Exists(path)) return path;
    }
    std::string path = libdir + "/dumb.dev";
    if (!Exists(path)) Report(Fatal, Plain, " no dumb.dev file in ", libdir.c_str());
    return path;
}

int16_t Packagekind(const char* name) {
    if (std::strcmp(name, "an") == 0) return 1;
    if (std::strcmp(name, "e") == 0) return 2;
    if (std::strcmp(name, "s") == 0) return 3;
    return Macpkg;
}

// Whether the locale's character set is UTF-8, decided as man and the peers decide it: the first
// of LC_ALL, LC_CTYPE and LANG that is set and not empty.
bool Utf8environment() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0') continue;
        std::string text(value);
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text.find("utf-8") != std::string::npos || text.find("utf8") != std::string::npos;
    }
    return false;
}

void Copyscales() {
    constexpr std::array<char, 3> Indicators = {'n', 'u', 'v'};
    std::array<double*, 3> copies = {&Scalen, &Scaleu, &Scalev};
    for (std::size_t i = 0; i < Indicators.size(); ++i) {
        int16_t row = Lookscale(Indicators[i], 0, 0);
        if (row < 0) {
            char text[32];
            std::snprintf(text, sizeof text, " can't find Scale['%c']", Indicators[i]);
            Report(Warning, Plain, text, nullptr);
        } else {
            *copies[i] = Scale[row].value;
        }
    }
}

void Maketables() {
    Copyscales();
    Lookstr("CH", "= % -", 1);
    Sepstr = Newstr(" ");
    Seplen = 1;
    Xltab[0] = ' ';
    for (int i = 1; i < 256; ++i) Xltab[i] = static_cast<unsigned char>(i);
}

// Reads the next line into Inbuf without its line end: at most 255 characters, so that a longer
// line arrives in parts. A line of exactly 255 characters arrives whole, not followed by an
// empty part. The extended language reads lines of any length.
bool Readline(std::FILE* stream) {
    if (Extended) {
        const std::string* line = Readlongline(stream);
        if (line == nullptr) return false;
        Inbuf.Reserve(line->size());
        std::memcpy(Inbuf.data(), line->c_str(), line->size() + 1);
        return true;
    }
    if (std::fgets(Inbuf.data(), Linesize, stream) == nullptr) return false;
    if (char* nl = std::strrchr(Inbuf.data(), '\n')) {
        *nl = '\0';
    } else if (std::strlen(Inbuf.data()) == Linesize - 1) {
        int next = std::getc(stream);
        if (next != '\n' && next != EOF) std::ungetc(next, stream);
    }
    return true;
}

// Reads every line of the current input, returning to including files at their ends.
void Readlines(bool source) {
    for (;;) {
        while (!Skiprest && Readline(Ifile.get())) {
            Countline();
            Pass1(Inbuf.data());
        }
        Skiprest = false;
        if (source) Pass1(".^e");
        Ifile.reset();
        if (Sodepth == 0) return;
        --Sodepth;
        Curfile = std::move(Soname[Sodepth]);
        Lineno = Soline[Sodepth];
        Ifile = std::move(Sofile[Sodepth]);
    }
}

// Feeds the register settings of -r; messages about them name the option and count them.
void Readsettings(const std::vector<std::string>& settings) {
    Strptr file = std::move(Curfile);
    const int16_t line = Lineno;
    Curfile = Newstr("<-r>");
    Lineno = 0;
    for (const std::string& setting : settings) {
        Countline();
        std::memcpy(Inbuf.data(), setting.c_str(), setting.size() + 1); // shorter: Registerline
        Pass1(Inbuf.data());
    }
    Curfile = std::move(file);
    Lineno = line;
}

void Readfiles(const Filelist& files) {
    for (int i = 0; i < files.count; ++i) {
        bool source = i >= files.libcount;
        const char* name = files.isnull[i] ? "stdin" : files.names[i].c_str();
        Fileptr stream(files.isnull[i] ? stdin : std::fopen(name, "r"));
        if (!stream) Report(Fatal, Plain, " can't open ", name);
        if (source) {
            std::snprintf(Inbuf.data(), Linesize, ".^# 1 %s", name);
            Pass1(Inbuf.data());
            Lineno = 0;
        }
        Sodepth = 0;
        Ifile = std::move(stream);
        Readlines(source);
        if (i == Commonentry) Readsettings(files.settings);
    }
}

// The whole run of one document; a fatal error leaves it by RunAborted.
int runFormatter(int argc, char** argv) {
    Resetstate();
    restartOptions();
    // The output is gathered into large blocks already (Putstr): a second buffer would copy
    // every byte once more and cost its own pages.
    std::setvbuf(stdout, nullptr, _IONBF, 0);

    Progname = baseName(argv[0]);
    Errstream = stderr;
    const char* envlib = std::getenv("NORVALIB");
    std::string libdir = envlib ? envlib : Defaultlib;
    Libdir = libdir;
    Utf8locale = Utf8environment();

    Filelist files;
    files.Add(Devicefile(libdir));
    files.Add(libdir + "/common");

    bool eject = false, help = false;
    int macfiles = 0;
    for (int c; (c = getopt(argc, argv, kOptions)) != -1;) {
        switch (c) {
        case 'D': break; // the mode of many documents (driver/documents.cpp) has taken it
        case 'c': Devconf = optarg; break;
        case 'd': Device = optarg; break;
        case 'e': eject = true; break;
        case 'f': Devfont = optarg; break;
        case 'h': help = true; break;
        case 'n': Pageno = Atoi16(optarg); break;
        case 'o':
            if (Getpages(the_formatter, optarg) == 0)
                Report(Warning, Plain, "invalid page list: ", optarg);
            break;
        case 'r':
            if (std::string line = Registerline(optarg); !line.empty())
                files.settings.push_back(std::move(line));
            else
                Report(Warning, Plain, " invalid register setting: ", optarg);
            break;
        case 'm':
            if (macfiles > 0) {
                Report(Warning, Plain, "multiple macro file declaration", nullptr);
                break;
            }
            files.Add(libdir + "/m" + optarg + ".mac");
            Macpkg = Packagekind(optarg);
            ++macfiles;
            break;
        default: Status = 1; break;
        }
    }
    files.libcount = files.count;

    if (Readdev() != 0) ++Status;
    if (help || Status != 0) {
        Usage();
        return Status;
    }
    if (macfiles == 0) {
        for (auto& row : Fontab)
            if (row.letter == 'B' || row.letter == 'I' || row.letter == 'R') row.flag = '1';
    }

    if (optind >= argc) files.Addstdin();
    for (int i = optind; i < argc; ++i) {
        if (files.count == Maxfiles)
            Report(Warning, Plain, " too many files at ", argv[i]);
        else if (std::strcmp(argv[i], "-") == 0)
            files.Addstdin();
        else
            files.Add(argv[i]);
    }
    for (int i = 0; i < files.count; ++i) {
        if (!files.isnull[i]) Checkreadable(files.names[i]);
    }
    if (Status != 0) return 1;

    Maketables();
    if (Status != 0) return 1;

    if (Fontstr) Putstr(the_formatter, Fontstr.get(), Fontlen);
    Pass1(".^x");
    Pass1(".^b");
    Pass1(".^# 1 <prolog>");
    if (Macpkg == 2 || Macpkg == 3) Lookstr(Macpkg == 2 ? "td" : "DY", Datestring().c_str(), 1);

    Readfiles(files);
    Pass1(nullptr);
    Finishpages(the_formatter);
    if (eject && Suppress == 0 && Prtpage != 0) Putchr(the_formatter, '\f');
    Flushoutput(the_formatter);
    std::fflush(stdout);
    return Status;
}

} // namespace

const char* baseName(const char* path) {
    if (const char* p = std::strrchr(path, '\\')) return p + 1;
    if (const char* p = std::strrchr(path, '/')) return p + 1;
    return path;
}

int formatDocument(int argc, char** argv) {
    try {
        return runFormatter(argc, argv);
    } catch (const RunAborted& aborted) {
        // The output set before the error follows its message, which is already printed.
        Flushoutput(the_formatter);
        return aborted.status;
    }
}

} // namespace norva
