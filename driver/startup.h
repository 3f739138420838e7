// The entry of the formatter: command line, library files, start-up tables and the read loop.
#pragma once

namespace norva {

struct Formatter;

// Formats one document: argv is the command line of one run (argv[0] names the program), the
// output goes to Outstream (standard output unless the caller sets another stream, see
// output/pass3.h) and the messages to standard error. Returns the exit status; a
// fatal error ends the run there, after the output set so far has been written. Each run starts
// from the state of a fresh process, so that one process may format document after document.
int formatDocument(Formatter& f, int argc, char** argv);

// The options of the command line; those followed by ':' take an argument.
constexpr const char* kOptions = "c:d:D:ef:hm:n:o:r:";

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
