// The whole state of one formatter run: one Formatter for the process, with its starting values
// in formatter.h. Nothing here is reset between input files.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "base/formatter.h"

namespace norva {

// A one- or two-character name: first character, second character or 0, and a NUL.
using Name = std::array<char, 3>;

// Truncates toward zero and keeps the low 16 bits, as a 16-bit conversion of the value would.
// NaN and infinities give 0.
int16_t Toint16(double value);

// The state of the process's run. Transitional: the passes still reach it through the names
// below; a later step hands it to them explicitly.
extern Formatter the_formatter;

// ---------------------------------------------------------------------------------------------
// The bridge from the old global names to the fields of the_formatter, which later steps remove.
// Each is bound at compile time (constinit), so that a use compiles to the same direct access
// as a global variable.

// The language.
inline constinit auto& Extended = the_formatter.language.Extended;
inline constinit auto& Utf8locale = the_formatter.language.Utf8locale;

// The run.
inline constinit auto& Progname = the_formatter.run.Progname;
inline constinit auto& Errstream = the_formatter.run.Errstream;
inline constinit auto& Status = the_formatter.run.Status;
inline constinit auto& Macpkg = the_formatter.run.Macpkg;
inline constinit auto& Device = the_formatter.run.Device;
inline constinit auto& Devconf = the_formatter.run.Devconf;
inline constinit auto& Devfont = the_formatter.run.Devfont;
inline constinit auto& Libdir = the_formatter.run.Libdir;
inline constinit auto& Endmacro = the_formatter.run.Endmacro;
inline constinit auto& Pglist = the_formatter.run.Pglist;

// The input position.
inline constinit auto& Inbuf = the_formatter.input.Inbuf;
inline constinit auto& Controlchar = the_formatter.input.Controlchar;
inline constinit auto& Nobreakchar = the_formatter.input.Nobreakchar;
inline constinit auto& Skiprest = the_formatter.input.Skiprest;
inline constinit auto& Ifile = the_formatter.input.Ifile;
inline constinit auto& Curfile = the_formatter.input.Curfile;
inline constinit auto& Lineno = the_formatter.input.Lineno;
inline constinit auto& Sodepth = the_formatter.input.Sodepth;
inline constinit auto& Sofile = the_formatter.input.Sofile;
inline constinit auto& Soname = the_formatter.input.Soname;
inline constinit auto& Soline = the_formatter.input.Soline;

// The stores of named things.
inline constinit auto& Strtab = the_formatter.stores.Strtab;
inline constinit auto& Strcount = the_formatter.stores.Strcount;
inline constinit auto& Strix = the_formatter.stores.Strix;
inline constinit auto& Fieldstr = the_formatter.stores.Fieldstr;
inline constinit auto& Mactab = the_formatter.stores.Mactab;
inline constinit auto& Macount = the_formatter.stores.Macount;
inline constinit auto& Macknown = the_formatter.stores.Macknown;
inline constinit auto& Mlines = the_formatter.stores.Mlines;
inline constinit auto& Nmlines = the_formatter.stores.Nmlines;
inline constinit auto& Defmac = the_formatter.stores.Defmac;
inline constinit auto& Macargs = the_formatter.stores.Macargs;
inline constinit auto& Macargcount = the_formatter.stores.Macargcount;
inline constinit auto& Macdepth = the_formatter.stores.Macdepth;
inline constinit auto& Macstack = the_formatter.stores.Macstack;
inline constinit auto& Regtab = the_formatter.stores.Regtab;
inline constinit auto& Regcount = the_formatter.stores.Regcount;
inline constinit auto& Chartab = the_formatter.stores.Chartab;
inline constinit auto& Nchar = the_formatter.stores.Nchar;
inline constinit auto& Hytab = the_formatter.stores.Hytab;
inline constinit auto& Nhyph = the_formatter.stores.Nhyph;

// The environment that .ev switches.
inline constinit auto& Font = the_formatter.env.Font;
inline constinit auto& Lastfont = the_formatter.env.Lastfont;
inline constinit auto& Fill = the_formatter.env.Fill;
inline constinit auto& Cecount = the_formatter.env.Cecount;
inline constinit auto& Rjcount = the_formatter.env.Rjcount;
inline constinit auto& Ulcount = the_formatter.env.Ulcount;
inline constinit auto& Joinnext = the_formatter.env.Joinnext;
inline constinit auto& Wbuf = the_formatter.env.Wbuf;
inline constinit auto& Wlen = the_formatter.env.Wlen;
inline constinit auto& Wwid = the_formatter.env.Wwid;
inline constinit auto& Wfont = the_formatter.env.Wfont;
inline constinit auto& Hyphsent = the_formatter.env.Hyphsent;
inline constinit auto& Tabs = the_formatter.env.Tabs;
inline constinit auto& Ntabs = the_formatter.env.Ntabs;
inline constinit auto& Parmtab = the_formatter.env.Parmtab;
inline constinit auto& Outbuf = the_formatter.env.Outbuf;
inline constinit auto& Outlen = the_formatter.env.Outlen;
inline constinit auto& Outwid = the_formatter.env.Outwid;
inline constinit auto& Gaps = the_formatter.env.Gaps;
inline constinit auto& Ngaps = the_formatter.env.Ngaps;
inline constinit auto& Sepstr = the_formatter.env.Sepstr;
inline constinit auto& Seplen = the_formatter.env.Seplen;
inline constinit auto& Hystr = the_formatter.env.Hystr;
inline constinit auto& Hylen = the_formatter.env.Hylen;
inline constinit auto& Adjust = the_formatter.env.Adjust;
inline constinit auto& Adjdir = the_formatter.env.Adjdir;
inline constinit auto& Indent = the_formatter.env.Indent;
inline constinit auto& Tempind = the_formatter.env.Tempind;
inline constinit auto& Linelen = the_formatter.env.Linelen;
inline constinit auto& Ttllen = the_formatter.env.Ttllen;
inline constinit auto& Vspace = the_formatter.env.Vspace;

// The rest of text processing.
inline constinit auto& Traplist = the_formatter.text.Traplist;
inline constinit auto& Trapmacro = the_formatter.text.Trapmacro;
inline constinit auto& Trapcount = the_formatter.text.Trapcount;
inline constinit auto& Trapcontinued = the_formatter.text.Trapcontinued;
inline constinit auto& Nhcnt = the_formatter.text.Nhcnt;
inline constinit auto& Xltab = the_formatter.text.Xltab;
inline constinit auto& Scalen = the_formatter.text.Scalen;
inline constinit auto& Scaleu = the_formatter.text.Scaleu;
inline constinit auto& Scalev = the_formatter.text.Scalev;
inline constinit auto& Scale = the_formatter.text.Scale;
inline constinit auto& Tabtypes = the_formatter.text.Tabtypes;

// The page.
inline constinit auto& Pageoff = the_formatter.page.Pageoff;
inline constinit auto& Pagelen = the_formatter.page.Pagelen;
inline constinit auto& Nospace = the_formatter.page.Nospace;
inline constinit auto& Suppress = the_formatter.page.Suppress;
inline constinit auto& Prtpage = the_formatter.page.Prtpage;
inline constinit auto& Pline = the_formatter.page.Pline;
inline constinit auto& Pageno = the_formatter.page.Pageno;
inline constinit auto& Firstpg = the_formatter.page.Firstpg;
inline constinit auto& Fph = the_formatter.page.Fph;
inline constinit auto& Continuous = the_formatter.page.Continuous;
inline constinit auto& Headmarg = the_formatter.page.Headmarg;
inline constinit auto& Footmarg = the_formatter.page.Footmarg;
inline constinit auto& LH = the_formatter.page.LH;
inline constinit auto& CH = the_formatter.page.CH;
inline constinit auto& RH = the_formatter.page.RH;
inline constinit auto& LF = the_formatter.page.LF;
inline constinit auto& CF = the_formatter.page.CF;
inline constinit auto& RF = the_formatter.page.RF;
inline constinit auto& Hfmode = the_formatter.page.Hfmode;

// The output device.
inline constinit auto& Devtype = the_formatter.device.Devtype;
inline constinit auto& Boldstr = the_formatter.device.Boldstr;
inline constinit auto& Boldlen = the_formatter.device.Boldlen;
inline constinit auto& Itstr = the_formatter.device.Itstr;
inline constinit auto& Itlen = the_formatter.device.Itlen;
inline constinit auto& Romstr = the_formatter.device.Romstr;
inline constinit auto& Romlen = the_formatter.device.Romlen;
inline constinit auto& Fontstr = the_formatter.device.Fontstr;
inline constinit auto& Fontlen = the_formatter.device.Fontlen;
inline constinit auto& Fontab = the_formatter.device.Fontab;

// ---------------------------------------------------------------------------------------------
// Helpers on the state.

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

// The path of the file name in the library directory; empty for a name with a slash, which
// would reach outside it.
inline std::string Libraryfile(std::string_view name) {
    if (name.find('/') != std::string_view::npos) return {};
    std::string path = Libdir;
    path += '/';
    path += name;
    return path;
}

// Counts one more input line.
inline void Countline() {
    ++Lineno;
    if (!Extended && Lineno > 32767) Lineno = -32768;
}

} // namespace norva
