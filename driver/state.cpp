/*
 * Defines the global state of a run, fills in its starting values and narrows doubles to 16 bits.
 * The definitions carry no values of their own, so until Resetstate runs the numbers are zero and
 * the tables empty. Resetstate calls the reset functions of other subsystems, then sets the
 * globals in the order of their definitions; streams and strings are released through their
 * owners.
 */
#include "driver/state.h"

#include "device/glyphs.h"
#include "output/divert.h"
#include "output/pass3.h"
#include "requests/requests.h"
#include "table/host.h"
#include "text/characters.h"

#include <cmath>

#include "mdoc/route.h"

namespace norva {

// Out of range it wraps modulo 65536: 40000.7 becomes 40000 and then -25536, and 70000 becomes
// 4464.
int16_t Toint16(double value) {
    if (!std::isfinite(value)) return 0;
    double whole = std::trunc(value);
    if (whole >= -32768.0 && whole <= 32767.0) return static_cast<int16_t>(whole);
    // A double too large for an integer type has no defined conversion, so the remainder comes
    // first: it lies between -65535 and 65535 and fits int32_t.
    double low = std::fmod(whole, 65536.0); // exact for doubles; keeps the sign of whole
    return static_cast<int16_t>(static_cast<int32_t>(low));
}

bool Extended;
bool Utf8locale;
const char* Progname;
std::FILE* Errstream;
int16_t Status;
int16_t Macpkg;
const char* Device;
const char* Devconf;
const char* Devfont;
Linebuffer Inbuf;
std::string Libdir;
char Controlchar;
char Nobreakchar;
std::string Endmacro;
bool Skiprest;
Fileptr Ifile;
Strptr Curfile;
int Lineno;
int16_t Sodepth;
std::array<Fileptr, Maxsodepth> Sofile;
std::array<Strptr, Maxsodepth> Soname;
std::array<int, Maxsodepth> Soline;
std::vector<Pagerange> Pglist;
std::vector<Strrow> Strtab;
int Strcount;
int Strix;
Strptr Fieldstr;
std::vector<Macrow> Mactab;
int Macount;
std::bitset<1 << 16> Macknown;
std::vector<Strptr> Mlines;
int Nmlines;
int Defmac;
std::vector<std::string> Macargs;
int Macargcount;
int Macdepth;
std::vector<Macframe> Macstack;
std::vector<Regrow> Regtab;
int Regcount;
std::vector<Charrow> Chartab;
int Nchar;
std::array<Hyrow, Maxhyph> Hytab;
int16_t Nhyph;
char Font;
char Lastfont;
int16_t Fill;
int16_t Cecount;
int16_t Rjcount;
int Ulcount;
Strptr Traplist;
std::string Trapmacro;
int Trapcount;
bool Trapcontinued;
std::array<int16_t, Maxnh> Nhcnt;
int16_t Joinnext;
std::vector<char> Wbuf;
int16_t Wlen;
int16_t Wwid;
char Wfont;
int16_t Hyphsent;
std::array<unsigned char, 256> Xltab;
double Scalen;
double Scaleu;
double Scalev;
std::array<int16_t, Maxtabs> Tabs;
std::array<char, Maxtabs> Tabtypes;
int16_t Ntabs;
std::vector<char> Outbuf;
int16_t Outlen;
int16_t Outwid;
std::vector<int16_t> Gaps;
int16_t Ngaps;
Strptr Sepstr;
int16_t Seplen;
Strptr Hystr;
int16_t Hylen;
int16_t Adjust;
int16_t Adjdir;
int16_t Indent;
int16_t Tempind;
int16_t Linelen;
int16_t Ttllen;
int16_t Pageoff;
int16_t Pagelen;
int16_t Vspace;
int16_t Nospace;
int16_t Suppress;
int16_t Prtpage;
int16_t Pline;
int16_t Pageno;
int16_t Firstpg;
int16_t Fph;
int16_t Continuous;
int16_t Headmarg;
int16_t Footmarg;
Strptr LH;
Strptr CH;
Strptr RH;
Strptr LF;
Strptr CF;
Strptr RF;
int16_t Hfmode;
int16_t Devtype;
Strptr Boldstr;
int16_t Boldlen;
Strptr Itstr;
int16_t Itlen;
Strptr Romstr;
int16_t Romlen;
Strptr Fontstr;
int16_t Fontlen;
std::array<Fontrow, 4> Fontab;
std::array<Scalerow, 9> Scale;
std::array<Parmrow, 8> Parmtab;

// A new global needs a line here too, or a second run in the same process starts with what the
// first one left.
void Resetstate() {
    Extended = false;
    Utf8locale = false;
    Resetglyphs();
    Resetdiversions();
    Resetfootnotes();
    Resetenvironments();
    Resetuserchars();
    Resettables();
    Mdocreset();
    Progname = "norva";
    Errstream = nullptr;
    Status = 0;
    Macpkg = 0;
    Device = nullptr;
    Devconf = nullptr;
    Devfont = nullptr;
    // A fresh buffer is back at 256 zero bytes; Reserve only grows it, so one long line would
    // otherwise keep it large.
    Inbuf = Linebuffer();
    Libdir.clear();
    Controlchar = '.';
    Nobreakchar = '\'';
    Endmacro.clear();
    Skiprest = false;
    // Closes the stream through Fileclose, which leaves standard input open; the files in Sofile
    // go the same way.
    Ifile.reset();
    Curfile.reset();
    Lineno = 0;
    Sodepth = 0;
    for (auto& s : Sofile) s.reset();
    for (auto& s : Soname) s.reset();
    Soline.fill(0);
    Pglist.clear();
    Strtab.clear();
    // resize alone would keep the old rows with their names and values, so each store is cleared
    // first.
    Strtab.resize(Maxstrings);
    Strcount = 0;
    Strix = -1;
    Fieldstr.reset();
    Mactab.clear();
    Mactab.resize(Maxmacros);
    Macount = 0;
    // Goes with the emptied Mactab, whose names its bits describe.
    Macknown.reset();
    Mlines.clear();
    Mlines.resize(Maxmlines);
    Nmlines = 0;
    Defmac = -1;
    Macargs.clear();
    Macargs.resize(Maxmacargs);
    Macargcount = 0;
    Macdepth = -1;
    Macstack.clear();
    Macstack.resize(Maxmacdepth);
    Regtab.clear();
    Regtab.resize(Maxregs);
    Regcount = 0;
    Chartab.clear();
    Chartab.resize(Maxchars);
    Nchar = 0;
    Hytab = {};
    Nhyph = 0;
    Font = 0;
    Lastfont = 0;
    Fill = 0;
    Cecount = 0;
    Rjcount = 0;
    Ulcount = 0;
    Traplist.reset();
    Trapmacro.clear();
    Trapcount = 0;
    Trapcontinued = false;
    Nhcnt.fill(0);
    Joinnext = 0;
    Wbuf.assign(Wbufsize, 0);
    Wlen = 0;
    Wwid = 0;
    Wfont = 'R';
    Hyphsent = 0;
    Xltab.fill(0);
    Scalen = 0;
    Scaleu = 0;
    Scalev = 0;
    Tabs.fill(0);
    Tabtypes.fill('L');
    Ntabs = 0;
    Outbuf.assign(Outbufsize, 0);
    Outlen = 0;
    Outwid = -1;
    Gaps.assign(Outbufsize, 0);
    Ngaps = 0;
    Sepstr.reset();
    Seplen = 0;
    Hystr.reset();
    Hylen = 0;
    Adjust = 2;
    Adjdir = 0;
    Indent = 0;
    Tempind = 0;
    // The layout values here start with the same numbers as their rows in Parmtab below (78 for
    // ll, 66 for pl); change both together.
    Linelen = 78;
    Ttllen = 78;
    Pageoff = 0;
    Pagelen = 66;
    Vspace = 1;
    Nospace = 1;
    Suppress = 0;
    Prtpage = 1;
    Pline = 1;
    Pageno = 1;
    Firstpg = 1;
    Fph = 0;
    Continuous = 0;
    Headmarg = 5;
    Footmarg = 5;
    LH.reset();
    CH.reset();
    RH.reset();
    LF.reset();
    CF.reset();
    RF.reset();
    Hfmode = 0;
    Devtype = 0;
    Boldstr.reset();
    Boldlen = 0;
    Itstr.reset();
    Itlen = 0;
    Romstr.reset();
    Romlen = 0;
    Fontstr.reset();
    Fontlen = 0;
    Fontab = {{{'B', 0}, {'I', 0}, {'R', 0}, {0, 0}}};
    // One P is 40 units, the same as 12 p (12 * 240 / 72), and 2.54 c make 240. The 0 indicator
    // must stay last.
    Scale = {{{'i', 240.0},
              {'c', 240.0 / 2.54},
              {'P', 40.0},
              {'p', 240.0 / 72.0},
              {'u', 1.0},
              {'m', 1.0},
              {'n', 1.0},
              {'v', 1.0},
              {0, 0.0}}};
    // The row with the empty name must stay last; a new parameter also needs a larger array size
    // in state.h.
    Parmtab = {{{"in", Command::indent, 0, 0},
                {"ll", Command::linelen, 78, 0},
                {"ls", Command::vspace, 1, 0},
                {"lt", Command::ttllen, 78, 0},
                {"ti", Command::tempindent, 0, 0},
                {"po", Command::pageoffset, 0, 0},
                {"pl", Command::pagelen, 66, 0},
                {"", Command::flush, 0, 0}}};
}

} // namespace norva
