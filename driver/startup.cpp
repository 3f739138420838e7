#include "driver/startup.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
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
#include "snapshot/snapshot.h"
#include "snapshot/state_image.h"
#include "stores/strings.h"
#include "text/numbers.h"

#ifndef NORVA_LIBDIR
#define NORVA_LIBDIR "c:/sys/lib/norva"
#endif

namespace norva {

namespace {

void Optionmessage(const char* argv0, const char* text, char c) {
    std::string line = std::string(argv0) + text + c + '\n';
    ssize_t ignored = ::write(2, line.data(), line.size());
    (void)ignored;
}

} // namespace

OptionScanner::OptionScanner(int argc, char* const* argv, const char* optstring, bool report)
    : argc_(argc), argv_(argv), optstring_(optstring), report_(report) {}

int OptionScanner::next() {
    argument_ = nullptr;
    if (*cluster_ == '\0') {
        if (index_ >= argc_ || argv_[index_][0] != '-' || argv_[index_][1] == '\0') return -1;
        if (std::strcmp(argv_[index_], "--") == 0) {
            ++index_;
            return -1;
        }
        cluster_ = argv_[index_] + 1;
    }
    char c = *cluster_++;
    const char* option = c == ':' ? nullptr : std::strchr(optstring_, c);
    if (option == nullptr) {
        if (report_) Optionmessage(argv_[0], ": illegal option -- ", c);
        if (*cluster_ == '\0') ++index_;
        return '?';
    }
    if (option[1] != ':') {
        if (*cluster_ == '\0') ++index_;
        return c;
    }
    if (*cluster_ != '\0') {
        argument_ = cluster_;
        ++index_;
    } else if (index_ + 1 < argc_) {
        argument_ = argv_[index_ + 1];
        index_ += 2;
    } else {
        if (report_) Optionmessage(argv_[0], ": option requires an argument -- ", c);
        ++index_;
        cluster_ = "";
        return '?';
    }
    cluster_ = "";
    return c;
}

namespace {

constexpr const char* Version = "4.04";
constexpr const char* Defaultlib = NORVA_LIBDIR;
constexpr const char* Defaulthyphen = NORVA_HYPHENDIR; // the patterns of automatic hyphenation

constexpr int Commonentry = 1;

bool Exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// Reports a file that does not exist (" can't find "), or that exists but can't be read, with
// the reason, and is false then: a directory would otherwise read as an empty file. Only the
// permission is asked for, without opening, so that a pipe is left to the reader.
bool Checkreadable(Formatter& f, const std::string& path) {
    struct stat info;
    int error = 0;
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            Report(f, Warning, Plain, " can't find ", path.c_str());
            return false;
        }
        error = errno;
    } else if (S_ISDIR(info.st_mode)) {
        error = EISDIR;
    } else if (::access(path.c_str(), R_OK) != 0) {
        error = errno;
    }
    if (error == 0) return true;
    const std::string reason = path + ": " + std::strerror(error);
    Report(f, Warning, Plain, " can't read ", reason.c_str());
    return false;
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

void Usage(Formatter& f) {
    std::fprintf(f.run.Errstream, "%s %s usage: [-c c] [-d d] [-e] [-f f] [-h] [-m m]\n",
                 f.run.Progname, Version);
    std::fputs("\t[-n n] [-o o] file...\n", f.run.Errstream);
    std::fputs("\t-c c      c is the device configuration file path\n", f.run.Errstream);
    std::fprintf(f.run.Errstream, "\t          (default = %s/%s)\n", Defaultlib, "device.cf");
    std::fputs("\t-d d      d is the output device name\n", f.run.Errstream);
    std::fputs("\t          (default = NORMAL, using \\b for bold and italic)\n", f.run.Errstream);
    std::fputs("\t          (built-ins = ANSI, NONE and NORMAL)\n", f.run.Errstream);
    std::fputs("\t-e        issue eject after last page\n", f.run.Errstream);
    std::fputs("\t-f f      f is the output device font name\n", f.run.Errstream);
    std::fputs("\t-h        display help (this output)\n", f.run.Errstream);
    std::fputs("\t-m m      m is the macro file name\n", f.run.Errstream);
    std::fputs("\t-n n      n is the starting page number\n", f.run.Errstream);
    std::fputs("\t-o o      o specifies output pages and page ranges\n", f.run.Errstream);
    std::fputs("\tfile ...  source file names\n", f.run.Errstream);
}

// The device file of the terminal type, falling back to dumb.dev. A terminal type holding a
// slash is not looked up, so that the environment can't name a file outside the library.
std::string Devicefile(Formatter& f, const std::string& libdir, SharedLibraries* shared) {
    const char* term = std::getenv("TERM");
    std::string name = (term == nullptr || *term == '\0') ? "dumb" : term;
    if (shared != nullptr) { // the other documents of the run have looked already
        const std::string key = libdir + '\0' + name;
        std::string path = shared->deviceFile(key);
        if (path.empty()) {
            path = Devicefile(f, libdir, nullptr);
            shared->addDeviceFile(key, path);
        }
        return path;
    }
    if (name != "dumb" && name.find('/') == std::string::npos) {
        std::string path = libdir + "/" + name + ".dev";
        if (Exists(path)) return path;
    }
    std::string path = libdir + "/dumb.dev";
    if (!Exists(path)) Report(f, Fatal, Plain, " no dumb.dev file in ", libdir.c_str());
    return path;
}

int16_t Packagekind(Formatter& f, const char* name) {
    if (std::strcmp(name, "an") == 0) return 1;
    if (std::strcmp(name, "e") == 0) return 2;
    if (std::strcmp(name, "s") == 0) return 3;
    return f.run.Macpkg;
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

void Copyscales(Formatter& f) {
    constexpr std::array<char, 3> Indicators = {'n', 'u', 'v'};
    std::array<double*, 3> copies = {&f.text.Scalen, &f.text.Scaleu, &f.text.Scalev};
    for (std::size_t i = 0; i < Indicators.size(); ++i) {
        int16_t row = Lookscale(f, Indicators[i], 0, 0);
        if (row < 0) {
            char text[32];
            std::snprintf(text, sizeof text, " can't find Scale['%c']", Indicators[i]);
            Report(f, Warning, Plain, text, nullptr);
        } else {
            *copies[i] = f.text.Scale[row].value;
        }
    }
}

void Maketables(Formatter& f) {
    Copyscales(f);
    Lookstr(f, "CH", "= % -", 1);
    f.env.Sepstr = Newstr(f, " ");
    f.env.Seplen = 1;
    f.text.Xltab[0] = ' ';
    for (int i = 1; i < 256; ++i) f.text.Xltab[i] = static_cast<unsigned char>(i);
}

// Reads the next line into Inbuf without its line end: at most 255 characters, so that a longer
// line arrives in parts. A line of exactly 255 characters arrives whole, not followed by an
// empty part. The extended language reads lines of any length.
bool Readline(Formatter& f, std::FILE* stream) {
    if (!f.language.rules.fixed_capacities) {
        const std::string* line = Readlongline(f, stream);
        if (line == nullptr) return false;
        f.input.Inbuf.Reserve(line->size());
        std::memcpy(f.input.Inbuf.data(), line->c_str(), line->size() + 1);
        return true;
    }
    if (std::fgets(f.input.Inbuf.data(), Linesize, stream) == nullptr) return false;
    if (char* nl = std::strrchr(f.input.Inbuf.data(), '\n')) {
        *nl = '\0';
    } else if (std::strlen(f.input.Inbuf.data()) == Linesize - 1) {
        int next = std::getc(stream);
        if (next != '\n' && next != EOF) std::ungetc(next, stream);
    }
    return true;
}

// One step of reading the current input: its next line formatted, or the return to the file
// that included it at its end. False at the end of the file that was opened first.
// What the reader met in the line just read: a line cut at its bound, NUL bytes dropped.
void Reportread(Formatter& f) {
    if (f.input.nul_bytes) Report(f, Warning, Positioned, " NUL bytes dropped", nullptr);
    if (f.input.line_cut) {
        char text[80];
        std::snprintf(text, sizeof text,
                      " input line longer than %ld bytes: the rest of the file is not read",
                      Maxlinebytes);
        Report(f, Warning, Positioned, text, nullptr);
    }
    f.input.nul_bytes = false;
    f.input.line_cut = false;
}

bool Readstep(Formatter& f, bool source) {
    spendTime(f);
    if (!f.input.Skiprest && Readline(f, f.input.Ifile.get())) {
        Countline(f);
        Reportread(f);
        Pass1(f, f.input.Inbuf.data());
        return true;
    }
    if (f.input.line_cut) { // a line of nothing but NUL bytes, cut
        Countline(f);
        f.input.Inbuf.data()[0] = '\0';
        Reportread(f);
    }
    f.input.Skiprest = false;
    if (source) Pass1(f, ".^e");
    f.input.Ifile.reset();
    if (f.input.Sodepth == 0) return false;
    --f.input.Sodepth;
    f.input.Curfile = std::move(f.input.Soname[f.input.Sodepth]);
    f.input.Lineno = f.input.Soline[f.input.Sodepth];
    f.input.Ifile = std::move(f.input.Sofile[f.input.Sodepth]);
    return true;
}

// Feeds the register settings of -r; messages about them name the option and count them.
void Readsettings(Formatter& f, const std::vector<std::string>& settings) {
    Strptr file = std::move(f.input.Curfile);
    const int16_t line = f.input.Lineno;
    f.input.Curfile = Newstr(f, "<-r>");
    f.input.Lineno = 0;
    for (const std::string& setting : settings) {
        Countline(f);
        std::memcpy(f.input.Inbuf.data(), setting.c_str(),
                    setting.size() + 1); // shorter: Registerline
        Pass1(f, f.input.Inbuf.data());
    }
    f.input.Curfile = std::move(file);
    f.input.Lineno = line;
}

// Opens the file of the list at index i as the current input.
void Openfile(Formatter& f, const Filelist& files, int i) {
    const char* name = files.isnull[i] ? "stdin" : files.names[i].c_str();
    Fileptr stream(files.isnull[i] ? stdin : std::fopen(name, "r"));
    if (!files.isnull[i]) Noteinput(f, name, stream.get());
    if (!stream) Report(f, Fatal, Plain, " can't open ", name);
    if (i >= files.libcount) {
        std::snprintf(f.input.Inbuf.data(), Linesize, ".^# 1 %s", name);
        Pass1(f, f.input.Inbuf.data());
        f.input.Lineno = 0;
    }
    f.input.Sodepth = 0;
    f.input.Ifile = std::move(stream);
}

// Reads the library files of the list, the settings of -r after the common file.
void Readlibraries(Formatter& f, const Filelist& files) {
    for (int i = 0; i < files.libcount; ++i) {
        Openfile(f, files, i);
        while (Readstep(f, false)) {
        }
        if (i == Commonentry) Readsettings(f, files.settings);
    }
}

// A stream that passes what is written to it on to another at once, counting the bytes: what the
// library files write shows whether their state may be kept.
class CountingStream {
  public:
    explicit CountingStream(std::FILE* target) : target_(target) {
        const cookie_io_functions_t functions{nullptr, &CountingStream::Write, nullptr, nullptr};
        stream_ = fopencookie(this, "w", functions);
        if (stream_ != nullptr) std::setvbuf(stream_, nullptr, _IONBF, 0);
    }
    ~CountingStream() {
        if (stream_ != nullptr) std::fclose(stream_);
    }
    CountingStream(const CountingStream&) = delete;
    CountingStream& operator=(const CountingStream&) = delete;

    // The stream to write to: this one, or the target itself when none could be made.
    std::FILE* stream() const { return stream_ != nullptr ? stream_ : target_; }
    bool written() const { return stream_ == nullptr || count_ > 0; }

  private:
    static ssize_t Write(void* cookie, const char* bytes, std::size_t n) {
        auto& self = *static_cast<CountingStream*>(cookie);
        self.count_ += n;
        return static_cast<ssize_t>(std::fwrite(bytes, 1, n, self.target_));
    }

    std::FILE* target_;
    std::FILE* stream_ = nullptr;
    std::size_t count_ = 0;
};

// Sends the messages and the output of the formatter through counting streams for its lifetime.
class CountingOutput {
  public:
    explicit CountingOutput(Formatter& f)
        : f_(f), errors_(f.run.Errstream), output_(f.output.Outstream),
          saved_errors_(std::exchange(f.run.Errstream, errors_.stream())),
          saved_output_(std::exchange(f.output.Outstream, output_.stream())) {}
    ~CountingOutput() {
        f_.run.Errstream = saved_errors_;
        f_.output.Outstream = saved_output_;
    }
    CountingOutput(const CountingOutput&) = delete;
    CountingOutput& operator=(const CountingOutput&) = delete;
    bool written() const { return errors_.written() || output_.written(); }

  private:
    Formatter& f_;
    CountingStream errors_;
    CountingStream output_;
    std::FILE* saved_errors_;
    std::FILE* saved_output_;
};

// The start-up tables, the prologue and the library files of the list; false when the tables
// could not be made.
bool Readprologue(Formatter& f, const Filelist& files, const std::string& day) {
    Maketables(f);
    if (f.run.Status != 0) return false;
    if (f.device.Fontstr) Putstr(f, f.device.Fontstr.get(), f.device.Fontlen);
    Pass1(f, ".^x");
    Pass1(f, ".^b");
    Pass1(f, ".^# 1 <prolog>");
    if (f.run.Macpkg == 2 || f.run.Macpkg == 3)
        Lookstr(f, f.run.Macpkg == 2 ? "td" : "DY", day.c_str(), 1);
    Readlibraries(f, files);
    return true;
}

// A word of the settings of a snapshot: words are separated by NUL bytes, which no argument holds.
void Addword(std::string& settings, std::string_view word) {
    settings.append(word);
    settings += '\0';
}

// A viewer's budget: NORVA_TIME_LIMIT seconds for the document, from its start.
void startTimer(Formatter& f) {
    const char* limit = std::getenv("NORVA_TIME_LIMIT");
    if (limit == nullptr || *limit == '\0') return;
    char* end = nullptr;
    const double seconds = std::strtod(limit, &end);
    if (*end != '\0' || !(seconds > 0 && seconds <= 86400)) return;
    f.run.timed = true;
    f.run.time_limit = seconds;
    f.run.deadline = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(seconds));
}

} // namespace

DocumentSteps::Start DocumentSteps::libraries(const std::string& settings,
                                              const std::string& device, const std::string& day) {
    Formatter& f = f_;
    // Images of the state are kept in snapshot files, and for the other documents of a run of
    // many; snapshots_ is off again after an image that could not be read back.
    const bool files = snapshots_ && Snapshotson();
    const bool images = files || (snapshots_ && shared_ != nullptr);
    const std::string& libdir = f.run.Libdir;
    SnapshotSettings snapshot{libdir, settings, day};
    snapshot.lines += "device ";
    snapshot.lines += device.compare(0, libdir.size() + 1, libdir + "/") == 0
                          ? device.substr(libdir.size() + 1)
                          : device;
    snapshot.lines += f.language.Utf8locale ? "\nlocale utf-8\n" : "\nlocale c\n";
    const std::string key = libdir + '\0' + snapshot.lines + '\0' + day;
    if (images) {
        HeldImage image = shared_ ? shared_->image(key) : HeldImage{};
        if (image.empty() && files) {
            image = Findsnapshot(snapshot);
            if (!image.empty() && shared_) shared_->addImage(key, image);
        }
        if (!image.empty()) {
            f.run.library_inputs = InputRecord{};
            if (!Loadimage(f, image)) {
                snapshots_ = false; // start again, reading the library files
                return Start::again;
            }
            status_ = 0;
            next_file_ = files_.libcount;
            return Start::reading;
        }
    }

    if (stale_stores_) f.stores = Stores{};
    bool written = false;
    {
        std::optional<CountingOutput> counting;
        if (images) counting.emplace(f);
        if (!Readprologue(f, files_, day)) return Start::ended;
        written = counting && counting->written();
    }
    InputRecord record = std::exchange(f.run.library_inputs, InputRecord{});
    status_ = 0;
    next_file_ = files_.libcount;
    // A state made from today's date is kept only under the day it was made for (the packages
    // that are given the date, -ms and -me, read it too).
    const bool dated = record.clock && day.empty();
    if (images && !written && !dated && f.run.Status == 0 && Unimageable(f) == nullptr) {
        std::string image = Saveimage(f);
        if (files && Inputsallow(snapshot, record.files))
            Savesnapshot(snapshot, record.files, image);
        if (shared_) shared_->addImage(key, Holdimage(std::move(image)));
    }
    return Start::reading;
}

// The command line, the checks, the start-up tables and the library files; ended when the run
// ends there, with its status in status_.
DocumentSteps::Start DocumentSteps::start(int argc, char** argv) {
    Formatter& f = f_;
    // A document of a run of many sets its stores from the shared image of the library state,
    // reusing what the last document left in them.
    stale_stores_ = f.run.used && shared_ != nullptr && snapshots_;
    if (stale_stores_)
        Resetkeepingstores(f);
    else if (f.run.used)
        Resetstate(f);
    f.run.used = true;
    startTimer(f);
    // The output is gathered into large blocks already (Putstr): a second buffer would copy
    // every byte once more and cost its own pages. Only standard output is set so: documents
    // written elsewhere, on several threads at once, leave it alone.
    if (f.output.Outstream == stdout) std::setvbuf(stdout, nullptr, _IONBF, 0);

    f.run.Progname = baseName(argv[0]);
    f.run.Errstream = errors_;
    const char* envlib = std::getenv("NORVALIB");
    std::string libdir = envlib ? envlib : Defaultlib;
    f.run.Libdir = libdir;
    const char* hyphendir = std::getenv("NORVAHYPHEN");
    f.run.Hyphendir = hyphendir != nullptr && *hyphendir != '\0' ? hyphendir : Defaulthyphen;
    f.language.Utf8locale = Utf8environment();

    Filelist& files = files_;
    files.Add(Devicefile(f, libdir, shared_));
    files.Add(libdir + "/common");
    std::string settings; // the options, for a snapshot

    bool help = false;
    int macfiles = 0;
    OptionScanner options(argc, argv, kOptions);
    for (int c; (c = options.next()) != -1;) {
        const char* const optarg = options.argument();
        if (c != 'D') {
            Addword(settings, std::string{'-', static_cast<char>(c)});
            if (optarg != nullptr) Addword(settings, optarg);
        }
        switch (c) {
        case 'D': break; // the mode of many documents (driver/documents.cpp) has taken it
        case 'c': f.run.Devconf = optarg; break;
        case 'd': f.run.Device = optarg; break;
        case 'e': eject_ = true; break;
        case 'f': f.run.Devfont = optarg; break;
        case 'h': help = true; break;
        case 'w': f.run.writer_warnings = Allwarnings; break;
        case 'n': f.page.Pageno = Atoi16(optarg); break;
        case 'o':
            if (Getpages(f, optarg) == 0) Report(f, Warning, Plain, "invalid page list: ", optarg);
            break;
        case 'r':
            if (std::string line = Registerline(optarg); !line.empty())
                files.settings.push_back(std::move(line));
            else
                Report(f, Warning, Plain, " invalid register setting: ", optarg);
            break;
        case 'm':
            if (macfiles > 0) {
                Report(f, Warning, Plain, "multiple macro file declaration", nullptr);
                break;
            }
            files.Add(libdir + "/m" + optarg + ".mac");
            f.run.Macpkg = Packagekind(f, optarg);
            ++macfiles;
            break;
        default: f.run.Status = 1; break;
        }
    }
    files.libcount = files.count;

    // What the device and library files read is recorded for a snapshot of their state.
    f.run.library_inputs.on = snapshots_ && Snapshotson();
    if (Readdev(f) != 0) ++f.run.Status;
    if (help || f.run.Status != 0) {
        Usage(f);
        status_ = f.run.Status;
        return Start::ended;
    }
    if (macfiles == 0) {
        for (auto& row : f.device.Fontab)
            if (row.letter == 'B' || row.letter == 'I' || row.letter == 'R') row.flag = '1';
    }

    if (options.index() >= argc) files.Addstdin();
    for (int i = options.index(); i < argc; ++i) {
        if (files.count == Maxfiles)
            Report(f, Warning, Plain, " too many files at ", argv[i]);
        else if (std::strcmp(argv[i], "-") == 0)
            files.Addstdin();
        else
            files.Add(argv[i]);
    }
    for (int i = 0; i < files.count; ++i) {
        if (files.isnull[i]) continue;
        // A library file another document of the run found readable is not asked about again.
        const bool library = i < files.libcount && shared_ != nullptr;
        if (library && shared_->readable(files.names[i])) continue;
        if (Checkreadable(f, files.names[i]) && library) shared_->addReadable(files.names[i]);
    }
    status_ = 1;
    if (f.run.Status != 0) return Start::ended;
    const std::string day = f.run.Macpkg == 2 || f.run.Macpkg == 3 ? Datestring() : "";
    return libraries(settings, files.names[0], day);
}

HeldImage SharedLibraries::image(const std::string& key) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto at = images_.find(key);
    return at == images_.end() ? HeldImage{} : at->second;
}

void SharedLibraries::addImage(const std::string& key, HeldImage image) {
    const std::lock_guard<std::mutex> lock(mutex_);
    images_.emplace(key, std::move(image));
}

std::string SharedLibraries::deviceFile(const std::string& key) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto at = device_files_.find(key);
    return at == device_files_.end() ? std::string() : at->second;
}

void SharedLibraries::addDeviceFile(const std::string& key, const std::string& path) {
    const std::lock_guard<std::mutex> lock(mutex_);
    device_files_.emplace(key, path);
}

bool SharedLibraries::readable(const std::string& path) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return readable_.count(path) > 0;
}

void SharedLibraries::addReadable(const std::string& path) {
    const std::lock_guard<std::mutex> lock(mutex_);
    readable_.insert(path);
}

const char* baseName(const char* path) {
    if (const char* p = std::strrchr(path, '\\')) return p + 1;
    if (const char* p = std::strrchr(path, '/')) return p + 1;
    return path;
}

DocumentSteps::DocumentSteps(Formatter& f, int argc, char** argv, std::FILE* errors,
                             SharedLibraries* shared)
    : f_(f), errors_(errors), shared_(shared) {
    try {
        Start started = start(argc, argv);
        if (started == Start::again) {
            files_ = Filelist{};
            started = start(argc, argv);
        }
        if (started != Start::reading) done_ = true;
    } catch (const RunAborted& aborted) {
        stop(aborted.status);
    } catch (const std::bad_alloc&) {
        outOfMemory();
    }
}

bool DocumentSteps::step() {
    if (done_) return false;
    try {
        if (!reading_) {
            if (next_file_ >= files_.count) return false;
            Openfile(f_, files_, next_file_++);
            reading_ = true;
        }
        reading_ = Readstep(f_, true);
        return true;
    } catch (const RunAborted& aborted) {
        stop(aborted.status);
        return false;
    } catch (const std::bad_alloc&) {
        outOfMemory();
        return false;
    }
}

int DocumentSteps::finish() {
    if (done_) return status_;
    done_ = true;
    try {
        Pass1(f_, nullptr);
        Finishpages(f_);
        if (eject_ && f_.page.Suppress == 0 && f_.page.Prtpage != 0) Putchr(f_, '\f');
        Flushoutput(f_);
        std::fflush(stdout);
        return f_.run.Status;
    } catch (const RunAborted& aborted) {
        stop(aborted.status);
        return status_;
    } catch (const std::bad_alloc&) {
        outOfMemory();
        return status_;
    }
}

// Memory ran out (a budget of NORVA_MEMORY_LIMIT, or the machine's): the document ends with the
// message, keeping what was set before.
void DocumentSteps::outOfMemory() {
    Report(f_, Warning, Positioned, " out of memory", nullptr);
    stop(1);
}

void DocumentSteps::stop(int status) {
    // The output set before the error follows its message, which is already printed.
    Flushoutput(f_);
    status_ = status;
    done_ = true;
}

int formatDocument(Formatter& f, int argc, char** argv, std::FILE* errors,
                   SharedLibraries* shared) {
    DocumentSteps document(f, argc, argv, errors, shared);
    while (document.step()) {
    }
    return document.finish();
}
} // namespace norva
