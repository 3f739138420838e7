// The entry of the formatter: command line, library files, start-up tables and the read loop.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "base/formatter.h"

namespace norva {

// Formats one document: argv is the command line of one run (argv[0] names the program), the
// output goes to Outstream (standard output unless the caller sets another stream, see
// output/pass3.h) and the messages to standard error. Returns the exit status; a
// fatal error ends the run there, after the output set so far has been written. Each run starts
// from the state of a fresh process, so that one process may format document after document.
int formatDocument(Formatter& f, int argc, char** argv, std::FILE* errors = stderr);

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
    // The messages go to errors.
    DocumentSteps(Formatter& f, int argc, char** argv, std::FILE* errors = stderr);
    // False when the document has ended.
    bool step();
    int finish();

  private:
    bool start(int argc, char** argv);
    void stop(int status);

    Formatter& f_;
    std::FILE* errors_;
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
