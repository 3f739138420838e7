// The whole state of one formatter run: every global, with its starting value in state.cpp.
// Nothing here is reset between input files.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "names/key.h"
#include "output/command.h"

namespace norva {

// ---------------------------------------------------------------------------------------------
// Owned strings and helpers shared by every subsystem.

struct Freemem {
    void operator()(void* p) const noexcept { std::free(p); }
};
// A NUL-terminated heap string owned by whoever holds it; null means "none".
using Strptr = std::unique_ptr<char[], Freemem>;

// A one- or two-character name: first character, second character or 0, and a NUL.
using Name = std::array<char, 3>;

// Gives every global of this file its value at program start (and releases what they own).
void Resetstate();

// Truncates toward zero and keeps the low 16 bits, as a 16-bit conversion of the value would.
// NaN and infinities give 0.
int16_t Toint16(double value);

// Owns a stdio stream; standard input is never closed.
struct Fileclose {
    void operator()(std::FILE* f) const noexcept {
        if (f != stdin) std::fclose(f);
    }
};
using Fileptr = std::unique_ptr<std::FILE, Fileclose>;

// ---------------------------------------------------------------------------------------------
// The language: the specified one, or the extended one that lib/common switches on with ^l.

extern bool Extended;

// The reader's locale names UTF-8 (LC_ALL, else LC_CTYPE, else LANG). The extended language then
// reads its input and writes its output in UTF-8; otherwise output is ASCII.
extern bool Utf8locale;
inline bool Utf8() {
    return Extended && Utf8locale;
}

// A fixed capacity of the specified language; the extended language has none.
inline int Limit(int capacity) {
    return Extended ? std::numeric_limits<int>::max() : capacity;
}
// Guards against runaway input keep a bound in the extended language too, a larger one.
inline int Guard(int capacity, int extended) {
    return Extended ? extended : capacity;
}

// ---------------------------------------------------------------------------------------------
// Capacities.

constexpr int Linesize = 256;        // input line buffer: 255 characters and a NUL
constexpr int Workbufsize = 512;     // work buffers of pass 1 and macro expansion
constexpr int Maxfiles = 10;         // file list
constexpr int Maxsodepth = 5;        // suspended files of .so
constexpr int Maxstrings = 100;      // named strings
constexpr int Maxmacros = 100;       // macros
constexpr int Maxmlines = 1024;      // body lines of all macros in a run
constexpr int Maxmacdepth = 25;      // active macros
constexpr int Maxextdepth = 1000;    // active macros in the extended language
constexpr int Maxmacargs = 10;       // macro name and nine arguments
constexpr int Maxregs = 50;          // number registers
constexpr int Maxchars = 256;        // named characters
constexpr int Maxhyph = 10;          // hyphens, one per font
constexpr int Maxtabs = 30;          // tab stops
constexpr int Maxnh = 10;            // numbered-heading levels
constexpr int Wbufsize = 256;        // word buffer: 255 bytes and a NUL
constexpr int Extwbufsize = 32000;   // the word buffer of the extended language
constexpr int Outbufsize = 512;      // collected output line: 511 bytes used
constexpr int Extoutbufsize = 32000; // the collected output line of the extended language
constexpr int Npatterns = 16;        // the pattern table

// ---------------------------------------------------------------------------------------------
// Run, command line and input position.

extern const char* Progname;
extern std::FILE* Errstream;
extern int16_t Status;
extern int16_t Macpkg; // 0 none or other, 1 "an", 2 "e", 3 "s"
extern const char* Device;
extern const char* Devconf;
extern const char* Devfont;
// The current input line: 255 characters in the specified language, any length in the extended.
class Linebuffer {
  public:
    Linebuffer() : bytes_(Linesize, '\0') {}
    char* data() { return bytes_.data(); }
    const char* data() const { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }
    // Room for n characters and a NUL; the text held so far is kept.
    void Reserve(std::size_t n) {
        if (n + 1 > bytes_.size()) bytes_.resize(n + 1);
    }
    void fill(char c) { std::fill(bytes_.begin(), bytes_.end(), c); }

  private:
    std::vector<char> bytes_;
};
extern Linebuffer Inbuf;

extern std::string Libdir; // the library directory
// The path of the file name in the library directory; empty for a name with a slash, which
// would reach outside it.
inline std::string Libraryfile(std::string_view name) {
    if (name.find('/') != std::string_view::npos) return {};
    std::string path = Libdir;
    path += '/';
    path += name;
    return path;
}
extern char Controlchar; // the control characters of the extended language (.cc, .c2)
extern char Nobreakchar;
extern std::string Endmacro; // .em: the macro run at the end of the input
extern bool Skiprest;        // .nx: the read loop takes the rest of the current file as read

extern Fileptr Ifile;
extern Strptr Curfile;
// The line number: 16 bits in the specified language (Countline wraps it), 32 in the extended.
extern int Lineno;
// Counts one more input line.
inline void Countline() {
    ++Lineno;
    if (!Extended && Lineno > 32767) Lineno = -32768;
}
extern int16_t Sodepth;
extern std::array<Fileptr, Maxsodepth> Sofile;
extern std::array<Strptr, Maxsodepth> Soname;
extern std::array<int, Maxsodepth> Soline;

// Pages chosen with -o; an empty list selects every page.
struct Pagerange {
    int16_t first;
    int16_t last;
};
extern std::vector<Pagerange> Pglist;

// ---------------------------------------------------------------------------------------------
// Stores of named things.

struct Strrow {
    Key name;
    Strptr value;
};
extern std::vector<Strrow> Strtab;
extern int Strcount;
extern int Strix;
extern Strptr Fieldstr;

struct Macrow {
    Key name;
    int first = -1;
    int count = 0;
};
extern std::vector<Macrow> Mactab;
extern int Macount;
// The keys that may belong to a macro, by the 16-bit order value of their first two characters:
// a clear bit means that no macro name starts so, so that most request lines need no search.
extern std::bitset<1 << 16> Macknown;
extern std::vector<Strptr> Mlines;
extern int Nmlines;
extern int Defmac;

// Arguments of the innermost active macro: the name and nine arguments, any number in the
// extended language. An argument is present when its index is below the macro's count.
extern std::vector<std::string> Macargs;
extern int Macargcount; // arguments of the innermost active macro, its name not counted
extern int Macdepth;
// A suspended caller of a nested macro call.
struct Macframe {
    int remaining = 0;
    int next = -1;
    int16_t cond = 0;
    int argc = 0;
    std::vector<std::string> args;
};
extern std::vector<Macframe> Macstack;

struct Regrow {
    Key name;
    int value = 0;
    int increment = 0; // the step of \n+x and \n-x
    Strptr format;     // the .af format, or none for plain decimal
};
extern std::vector<Regrow> Regtab;
extern int Regcount;

struct Charrow {
    Key name;
    int16_t width = 0;
    Strptr str;
};
extern std::vector<Charrow> Chartab;
extern int Nchar;

struct Hyrow {
    char font = 0;
    int16_t width = 0;
    Strptr str;
};
extern std::array<Hyrow, Maxhyph> Hytab;
extern int16_t Nhyph;

// ---------------------------------------------------------------------------------------------
// Text processing (pass 2).

extern char Font;
extern char Lastfont;
extern int16_t Fill;
extern int16_t Cecount;
extern int16_t Rjcount; // .rj: text lines still to be set to the right margin
extern int Ulcount;     // .ul: text lines still to be set in italic
extern Strptr Traplist;
extern std::string Trapmacro; // the extended language's input trap: the macro, the text lines
extern int Trapcount;         // still to come, and whether a line continued with \c counts
extern bool Trapcontinued;
extern std::array<int16_t, Maxnh> Nhcnt;
extern int16_t Joinnext;
// The word being built: 255 bytes in the specified language, more in the extended one.
extern std::vector<char> Wbuf;
extern int16_t Wlen;
extern int16_t Wwid;
extern char Wfont;
extern int16_t Hyphsent;
extern std::array<unsigned char, 256> Xltab;
extern double Scalen;
extern double Scaleu;
extern double Scalev;
extern std::array<int16_t, Maxtabs> Tabs;
extern std::array<char, Maxtabs> Tabtypes; // L, R or C: how the text after each stop aligns
extern int16_t Ntabs;

// Scale indicators: the value of each in basic units of 1/240 inch; a 0 indicator ends the table.
struct Scalerow {
    char indicator;
    double value;
};
extern std::array<Scalerow, 9> Scale;

// Layout parameters: what each request last asked for, and the value before it.
struct Parmrow {
    const char* name; // two characters; empty ends the table
    Command command;  // the command that sets it in pass 3
    int16_t value;
    int16_t previous;
};
extern std::array<Parmrow, 8> Parmtab;

// ---------------------------------------------------------------------------------------------
// Output composition (pass 3).

extern std::vector<char> Outbuf; // 511 bytes used in the specified language
extern int16_t Outlen;
extern int16_t Outwid;
extern std::vector<int16_t> Gaps;
extern int16_t Ngaps;
extern Strptr Sepstr;
extern int16_t Seplen;
extern Strptr Hystr;
extern int16_t Hylen;
extern int16_t Adjust;
extern int16_t Adjdir;
extern int16_t Indent;
extern int16_t Tempind;
extern int16_t Linelen;
extern int16_t Ttllen;
extern int16_t Pageoff;
extern int16_t Pagelen;
extern int16_t Vspace;
extern int16_t Nospace;
extern int16_t Suppress;
extern int16_t Prtpage;
extern int16_t Pline;
extern int16_t Pageno;
extern int16_t Firstpg;
extern int16_t Fph;
extern int16_t Continuous; // 1: the rest of the run is one long page (.^b cr)
extern int16_t Headmarg;
extern int16_t Footmarg;
extern Strptr LH;
extern Strptr CH;
extern Strptr RH;
extern Strptr LF;
extern Strptr CF;
extern Strptr RF;
extern int16_t Hfmode;

// ---------------------------------------------------------------------------------------------
// Output device, set once at start-up.

extern int16_t Devtype; // 0 overstrikes, 1 escape strings
// Escape strings of the device; they may hold NUL bytes, so each has its length.
extern Strptr Boldstr;
extern int16_t Boldlen;
extern Strptr Itstr;
extern int16_t Itlen;
extern Strptr Romstr;
extern int16_t Romlen;
extern Strptr Fontstr;
extern int16_t Fontlen;

// Font letters that may be selected: B, I, R, each enabled when its flag is '1'; a 0 row ends it.
struct Fontrow {
    char letter;
    char flag;
};
extern std::array<Fontrow, 4> Fontab;

} // namespace norva
