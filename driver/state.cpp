#include "driver/state.h"

#include <cmath>

#include "mdoc/route.h"

namespace norva {

int16_t Toint16(double value) {
    if (!std::isfinite(value)) return 0;
    double whole = std::trunc(value);
    if (whole >= -32768.0 && whole <= 32767.0) return static_cast<int16_t>(whole);
    double low = std::fmod(whole, 65536.0); // exact for doubles; keeps the sign of whole
    return static_cast<int16_t>(static_cast<int32_t>(low));
}

const char* Progname;
std::FILE* Errstream;
int16_t Status;
int16_t Macpkg;
const char* Device;
const char* Devconf;
const char* Devfont;
std::array<char, Linesize> Inbuf;
Fileptr Ifile;
Strptr Curfile;
int16_t Lineno;
int16_t Sodepth;
std::array<Fileptr, Maxsodepth> Sofile;
std::array<Strptr, Maxsodepth> Soname;
std::array<int16_t, Maxsodepth> Soline;
std::vector<Pagerange> Pglist;
std::array<Strrow, Maxstrings> Strtab;
int16_t Strcount;
int16_t Strix;
Strptr Fieldstr;
std::array<Macrow, Maxmacros> Mactab;
int16_t Macount;
std::bitset<1 << 16> Macknown;
std::array<Strptr, Maxmlines> Mlines;
int16_t Nmlines;
int16_t Defmac;
std::array<Strptr, Maxmacargs> Macargs;
int16_t Macdepth;
std::array<Macframe, Maxmacdepth> Macstack;
std::array<Regrow, Maxregs> Regtab;
int16_t Regcount;
std::array<Charrow, Maxchars> Chartab;
int16_t Nchar;
std::array<Hyrow, Maxhyph> Hytab;
int16_t Nhyph;
char Font;
char Lastfont;
int16_t Fill;
int16_t Cecount;
Strptr Traplist;
std::array<int16_t, Maxnh> Nhcnt;
int16_t Joinnext;
std::array<char, Wbufsize> Wbuf;
int16_t Wlen;
int16_t Wwid;
char Wfont;
int16_t Hyphsent;
std::array<unsigned char, 256> Xltab;
double Scalen;
double Scaleu;
double Scalev;
std::array<int16_t, Maxtabs> Tabs;
int16_t Ntabs;
std::array<char, Outbufsize> Outbuf;
int16_t Outlen;
int16_t Outwid;
std::array<int16_t, Outbufsize> Gaps;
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

void Resetstate() {
    Mdocreset();
    Progname = "norva";
    Errstream = nullptr;
    Status = 0;
    Macpkg = 0;
    Device = nullptr;
    Devconf = nullptr;
    Devfont = nullptr;
    Inbuf.fill(0);
    Ifile.reset();
    Curfile.reset();
    Lineno = 0;
    Sodepth = 0;
    for (auto& s : Sofile) s.reset();
    for (auto& s : Soname) s.reset();
    Soline.fill(0);
    Pglist.clear();
    Strtab = {};
    Strcount = 0;
    Strix = -1;
    Fieldstr.reset();
    Mactab = {};
    Macount = 0;
    Macknown.reset();
    for (auto& s : Mlines) s.reset();
    Nmlines = 0;
    Defmac = -1;
    for (auto& s : Macargs) s.reset();
    Macdepth = -1;
    Macstack = {};
    Regtab = {};
    Regcount = 0;
    Chartab = {};
    Nchar = 0;
    Hytab = {};
    Nhyph = 0;
    Font = 0;
    Lastfont = 0;
    Fill = 0;
    Cecount = 0;
    Traplist.reset();
    Nhcnt.fill(0);
    Joinnext = 0;
    Wbuf.fill(0);
    Wlen = 0;
    Wwid = 0;
    Wfont = 'R';
    Hyphsent = 0;
    Xltab.fill(0);
    Scalen = 0;
    Scaleu = 0;
    Scalev = 0;
    Tabs.fill(0);
    Ntabs = 0;
    Outbuf.fill(0);
    Outlen = 0;
    Outwid = -1;
    Gaps.fill(0);
    Ngaps = 0;
    Sepstr.reset();
    Seplen = 0;
    Hystr.reset();
    Hylen = 0;
    Adjust = 2;
    Adjdir = 0;
    Indent = 0;
    Tempind = 0;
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
    Scale = {{{'i', 240.0},
              {'c', 240.0 / 2.54},
              {'P', 40.0},
              {'p', 240.0 / 72.0},
              {'u', 1.0},
              {'m', 1.0},
              {'n', 1.0},
              {'v', 1.0},
              {0, 0.0}}};
    Parmtab = {{{"in", "indent", 6, 0, 0},
                {"ll", "linelen", 7, 78, 0},
                {"ls", "vspace", 6, 1, 0},
                {"lt", "ttllen", 6, 78, 0},
                {"ti", "tempindent", 10, 0, 0},
                {"po", "pageoffset", 10, 0, 0},
                {"pl", "pagelen", 7, 66, 0},
                {"", "", 0, 0, 0}}};
}

} // namespace norva
