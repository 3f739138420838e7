// The vocabulary of the output pass: its commands, whether a command breaks the line first, the
// parts of the page header and footer, and the interface of what receives the calls of the pass.
// A leaf: the state and every stage may use it.
#pragma once

#include <cstdint>

namespace norva {

// A need of this many lines ejects the page (.bp, the end of the input).
constexpr std::int16_t Ejectlines = 999;

// The commands of the output pass, named by their command words.
enum class Command : std::uint8_t {
    adjust,     // the adjustment mode of the extended language (narg)
    back,       // back up the page held since a mark to its line narg (.rt, .sp -N)
    both,       // adjust both margins
    center,     // with a break: the line is centred
    continuous, // the rest of the run is one long page (narg non-zero)
    flush,      // nothing but the break
    extra,      // narg more empty lines after the line being collected (\x)
    fph,        // a header on the first page (narg)
    gap,        // narg - 1 more blanks before the next word
    hyphen,     // a hidden hyphen (sarg, narg columns) if the line breaks here
    indent,     // the indent (narg)
    left,       // adjust the left margin only
    linelen,    // the line length (narg)
    mark,       // the page is held from here on, so that the text can go back up over it (.mk)
    need,       // with a break: a new page unless narg lines fit
    nohyphen,   // the pending hyphen is dropped
    nospace,    // space requests do nothing
    pagelen,    // the page length (narg)
    pageoffset, // the page offset (narg)
    rawline,    // a line set elsewhere (sarg), narg columns right of the indent
    rawout,     // a line of a diversion (sarg), at its own indent
    right,      // with a break: the line is set to the right margin
    space,      // an empty line
    spread,     // with a break: the line is adjusted as a full one would be (.brp, \p)
    tabto,      // to the next tab stop
    tempindent, // the temporary indent: narg, relative to the indent when sarg holds a sign
    toindent,   // with a break: a tag narrower than the indent is padded to it
    ttllen,     // the title length (narg)
    userhyphen, // a visible hyphen (sarg, narg columns) that may end the line
    vspace,     // the line spacing (narg)
    wholeword,  // the next word is not hyphenated automatically
    yesspace,   // space requests work again
};

// Whether a command first breaks the line being collected (a request with the control
// character '.' rather than the no-break one).
enum class Break : bool { no, yes };

// The parts of the page header (LH, CH, RH) and footer (LF, CF, RF); then the same parts of
// even pages and of odd pages, which take the place of the six on such pages once one of them
// is set.
enum class PagePart : std::uint8_t {
    LH,
    CH,
    RH,
    LF,
    CF,
    RF,
    LHeven,
    CHeven,
    RHeven,
    LFeven,
    CFeven,
    RFeven,
    LHodd,
    CHodd,
    RHodd,
    LFodd,
    CFodd,
    RFodd
};

// What pass 3 receives. A word is its bytes (word, wlen of them), its display width (len) and
// the width that must fit behind it (narg: a pending hyphen). A command may carry a string (sarg)
// and a number (narg). A message is a .tm line with the file and line it comes from; a title is
// a line already composed, written at once; a part sets a piece of the page header or footer.
class OutputSink {
  public:
    virtual void word(const char* word, int16_t wlen, int16_t len, int16_t narg) = 0;
    virtual void command(Command command, Break brk, const char* sarg, int16_t narg) = 0;
    virtual void message(const char* file, const char* text, int16_t line) = 0;
    virtual void title(const char* line) = 0;
    virtual void part(PagePart part, const char* text) = 0;

  protected:
    ~OutputSink() = default;
};

} // namespace norva
