// Motions, rules and overstrikes of the extended language: \h, \l, \o, \b, \z, \Z, \R, \N, \C.
#pragma once

#include <string>

#include "text/scan.h"

namespace norva {

struct Formatter;

// The delimited argument of the escape whose letter is at e (\h'1i': the text between the
// quotes): where the scan goes on. A missing closing delimiter gives a warning and the argument
// runs to the end of the line.
// With brackets, [ opens an argument that ] closes (\h[2n]).
const char* Delimitedarg(Formatter& f, const char* e, std::string& arg, bool brackets = false);

Step Horizontal(Formatter& f, Scan& s, const char* e);  // \h'N', \h'|N', \h[N]
Step Rule(Formatter& f, Scan& s, const char* e);        // \l'N', \l'Nc'
Step Overstrike(Formatter& f, Scan& s, const char* e);  // \o'abc': all in one place
Step Zerochar(Formatter& f, Scan& s, const char* e);    // \zc: c, then back over it
Step Markplace(Formatter& f, Scan& s, const char* e);   // \kx: the place in the text line
Step Bracket(Formatter& f, Scan& s, const char* e);     // \b'abc': the first character
Step Zerowidth(Formatter& f, Scan& s, const char* e);   // \Z'text': the text, then back
Step Setregister(Formatter& f, Scan& s, const char* e); // \R'name value'
Step Widthescape(Formatter& f, Scan& s, const char* e); // \w'text': its width in basic units

} // namespace norva
