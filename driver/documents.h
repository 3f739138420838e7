// The command line of the program: one document to standard output, or with -D each file a
// document of its own, written into a directory (a whole manual tree in one process).
#pragma once

namespace norva {

struct Formatter;

// Runs the command line. Without -D, or with -h or a bad option (whose messages and usage text
// one run writes), it is one run of formatDocument. With -D DIR every file operand is formatted
// alone with the other options, its output written to DIR/PATH, PATH being the operand made
// relative; an operand that is standard input or holds a ".." component is refused. Returns 1
// when any document failed or could not be written, else 0.
int formatCommandLine(Formatter& f, int argc, char** argv);

} // namespace norva
