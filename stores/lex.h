// Reading roff lines in the extended language: where an escape ends, the arguments of a macro
// call, the braces of conditional blocks.
#pragma once

#include <string>
#include <vector>

namespace norva {

// The position after the escape whose backslash is at p; never past the end of the text.
const char* Skipescape(const char* p);
// Whether a backslash stands right before c somewhere in line: found by the rare c, a cheap
// necessary test before the exact scan for an escape such as \$ or \".
bool Afterbackslash(const char* line, char c);

// The \{ and \} escapes of a line: how many open and how many close.
struct Braces {
    int open = 0;
    int close = 0;
};
Braces Countbraces(const char* p);

// The arguments of a macro call at p: separated by blanks (a tab inside an argument is part of
// it); a double quote starts an argument that may hold blanks, in which two double quotes stand
// for one; an empty quoted argument counts; a comment escape ends them. Escapes are kept as they
// are. They are appended to args.
void Splitargs(const char* p, std::vector<std::string>& args);

} // namespace norva
