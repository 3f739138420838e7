// The entry of the formatter: command line, library files, start-up tables and the read loop.
#pragma once

#include <array>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/formatter.h"
#include "base/image.h"

namespace norva {

// What the documents of one run of many documents (-D) share, found by the first that needs it:
// the images of the state after the library files, by their settings (see snapshot/), the device
// file of a library directory and terminal type, and the library files found readable. The
// threads of the run use it at once.
class SharedLibraries {
  public:
    // The image for the key, or an empty one.
    HeldImage image(const std::string& key);
    void addImage(const std::string& key, HeldImage image);
    // The device file found for the key (the library directory and the terminal type), or empty.
    std::string deviceFile(const std::string& key);
    void addDeviceFile(const std::string& key, const std::string& path);
    // Whether a document found the library file at path readable.
    bool readable(const std::string& path);
    void addReadable(const std::string& path);

  private:
    std::mutex mutex_;
    std::map<std::string, HeldImage> images_;
    std::map<std::string, std::string> device_files_;
    std::set<std::string> readable_;
};

// Formats one document: argv is the command line of one run (argv[0] names the program), the
// output goes to Outstream (standard output unless the caller sets another stream, see
// output/pass3.h) and the messages to standard error. The state after the library files comes
// from a snapshot when a good one is found (snapshot/snapshot.h), else they are read and a
// snapshot saved; shared, when given, keeps that state for the other documents of the same
// process. Returns the exit status; a
// fatal error ends the run there, after the output set so far has been written. Each run starts
// from the state of a fresh process, so that one process may format document after document.
int formatDocument(Formatter& f, int argc, char** argv, std::FILE* errors = stderr,
                   SharedLibraries* shared = nullptr);

// The files of one run: the device file, the common file and the macro package (the library
// files), then the documents (the source files, or standard input).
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

// A document formatted in steps, as formatDocument formats it, so that a caller can interleave
// documents, each with a formatter of its own. Making it reads the command line and the library
// files; each step formats one input line (or returns from an included file); finish ends the
// document and gives the exit status. A fatal error ends the document at once: step returns
// false and finish gives its status. The run keeps pointers into argv (the program's name, the
// option arguments), which must live as long as it.
class DocumentSteps {
  public:
    // The messages go to errors; shared holds the library state of other documents (or null).
    DocumentSteps(Formatter& f, int argc, char** argv, std::FILE* errors = stderr,
                  SharedLibraries* shared = nullptr);
    // False when the document has ended.
    bool step();
    int finish();

  private:
    enum class Start { ended, reading, again };
    Start start(int argc, char** argv);
    // The library files, or the state they leave from a snapshot.
    Start libraries(const std::string& settings, const std::string& device, const std::string& day);
    void stop(int status);
    void outOfMemory();

    Formatter& f_;
    std::FILE* errors_;
    SharedLibraries* shared_;
    bool snapshots_ = true;     // off again after a snapshot that could not be read back
    bool stale_stores_ = false; // the stores hold what the last document left
    Filelist files_;
    int next_file_ = 0;    // the next source file to open
    bool reading_ = false; // a source file is open
    bool eject_ = false;   // -e: a form feed at the end
    bool done_ = false;
    int status_ = 0;
};

// The options of the command line; those followed by ':' take an argument.
constexpr const char* kOptions = "c:d:D:ef:hm:n:o:r:w";

// The name of the program as its messages give it: argv[0] without its directories.
const char* baseName(const char* path);

// Scans the options of one command line: POSIX behaviour with this program's own messages.
class OptionScanner {
  public:
    // Bad options are reported on standard error unless report is false.
    OptionScanner(int argc, char* const* argv, const char* optstring, bool report = true);
    // The next option letter; '?' for one that is not in optstring or lacks its argument (after a
    // message), -1 after the last option.
    int next();
    // The argument of the option that next returned, or null.
    const char* argument() const { return argument_; }
    // The first operand, once next has returned -1.
    int index() const { return index_; }

  private:
    int argc_;
    char* const* argv_;
    const char* optstring_;
    bool report_;
    int index_ = 1;
    const char* cluster_ = ""; // the rest of a cluster of options
    const char* argument_ = nullptr;
};

} // namespace norva
