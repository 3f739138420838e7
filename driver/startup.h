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

// The option scanner: POSIX behaviour with this program's own messages. restartOptions makes the
// next getopt call scan a command line from its start, reporting bad options.
void restartOptions();
extern int optind;
extern int opterr;
extern int optopt;
extern const char* optarg;
int getopt(int argc, char* const* argv, const char* optstring);

} // namespace norva
