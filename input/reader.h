// The input lines of the extended language: any length, line ends of any system, escaped line
// ends joined, and the encoding of the file read as UTF-8.
#pragma once

#include <cstdio>
#include <string>

namespace norva {

struct Formatter;

// The next line of stream, or null at its end. A carriage return before the line end and NUL
// bytes are dropped; a line that ends in an escaped line end is joined with the next one
// (Lineno counts the lines joined). A file that declares a Latin charset on one of its first two
// lines ("-*- coding: latin-1 -*-", ".\" coding: iso-8859-1"), and any line that is not valid
// UTF-8, is read as ISO 8859-1 and given on as UTF-8. The line stays valid until the next call.
// The stream the reader was reading is closed before its end (.nx): the next starts afresh.
void Forgetstream(Formatter& f);

const std::string* Readlongline(Formatter& f, std::FILE* stream);

// Forgets the stream read last, its line count and its encoding (a new run).
void resetReader();

} // namespace norva
