// The entry of the formatter: command line, library files, start-up tables and the read loop.
#pragma once

namespace norva {

int Run(int argc, char** argv);

// The option scanner: POSIX behaviour with this program's own messages.
extern int optind;
extern int opterr;
extern int optopt;
extern const char* optarg;
int getopt(int argc, char* const* argv, const char* optstring);

} // namespace norva
