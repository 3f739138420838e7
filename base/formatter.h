// The state of one formatter run as values: the language, the run, the input position, the stores
// of named things, the environment that .ev switches, the rest of the text processing, the page,
// the device and what the output pass keeps of its own. Each field starts with its value at
// program start.
#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/command.h"
#include "base/key.h"
#include "base/language.h"
#include "regex/regex.h"

namespace norva {

// ---------------------------------------------------------------------------------------------
// Owned strings and files.

struct Freemem {
    void operator()(void* p) const noexcept { std::free(p); }
};
// A NUL-terminated heap string owned by whoever holds it; null means "none".
using Strptr = std::unique_ptr<char[], Freemem>;

// A string of the library state that a run only reads (a line of a macro body, the bytes of a
// named character): a string of its own, or one borrowed from the state image the stores were
// read from (Stores::image keeps its bytes). A small page uses few of the library's hundreds of
// such strings, and copying each one out of the image cost an allocation.
class Heldstr {
  public:
    Heldstr() = default;
    Heldstr(Strptr own) : own_(std::move(own)), text_(own_.get()) {}
    static Heldstr borrowed(const char* text) {
        Heldstr line;
        line.text_ = text;
        return line;
    }
    Heldstr(Heldstr&& other) noexcept
        : own_(std::move(other.own_)), text_(std::exchange(other.text_, nullptr)) {}
    Heldstr& operator=(Heldstr&& other) noexcept {
        const char* text = std::exchange(other.text_, nullptr);
        own_ = std::move(other.own_);
        text_ = text;
        return *this;
    }
    const char* get() const { return text_; }
    explicit operator bool() const { return text_ != nullptr; }
    void reset() {
        own_.reset();
        text_ = nullptr;
    }

  private:
    Strptr own_;
    const char* text_ = nullptr;
};

// Owns a stdio stream; standard input is never closed.
struct Fileclose {
    void operator()(std::FILE* f) const noexcept {
        if (f != stdin) std::fclose(f);
    }
};
using Fileptr = std::unique_ptr<std::FILE, Fileclose>;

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
// Runaway guards of the extended language: bounds no real document reaches, each reported
// with a message where it is met (see norva(7)).
constexpr int Maxnesting = 1000;               // lines routed inside lines: conditions, blocks, ...
constexpr int Maxpiecenesting = 50;            // text set alone inside such text (\w, \o, \b, \Z)
constexpr std::size_t Maxpiecebytes = 1 << 24; // the texts of those pieces together
constexpr std::size_t Maxargumentbytes = 1 << 23; // the arguments of running macros together
constexpr int Maxblocknesting = 4;                // text blocks of tables inside text blocks
constexpr int Maxnamenesting = 10;                // names made of escapes inside names
constexpr long Maxlinebytes = 1L << 20;           // bytes of one input line
constexpr int Maxextstrings = 100000;             // named strings
constexpr int Maxextmacros = 100000;              // macros
constexpr int Maxextmlines = 1000000;             // body lines of all macros in a run
constexpr int Maxextregs = 100000;                // number registers
constexpr std::size_t Maxuserchars = 100000;      // characters defined with .char
constexpr long Maxstoredbytes = 32L << 20;        // bytes of string values and macro bodies
constexpr long Maxdivertedbytes = 32L << 20;      // bytes written into diversions in a run
constexpr long Maxloopbytes = 8L << 20;           // bytes of the bodies of the loops running
constexpr int Maxnextfiles = 1000;                // files that .nx goes on to in a run
constexpr int16_t Joinwaits = 1;                  // values of Environment::Joinnext
constexpr int16_t Joinatbreak = 2;

// ---------------------------------------------------------------------------------------------
// The language: the specified one, or the extended one that lib/common switches on with ^l.

struct Language {
    // Chosen by chooseLanguage (base/language.h) when lib/common switches the language on.
    LanguageRules rules;
    // The reader's locale names UTF-8 (LC_ALL, else LC_CTYPE, else LANG). The extended language
    // then reads its input and writes its output in UTF-8; otherwise output is ASCII.
    bool Utf8locale = false;
};

// ---------------------------------------------------------------------------------------------
// The run and its command line.

// Pages chosen with -o; an empty list selects every page.
struct Pagerange {
    int16_t first;
    int16_t last;
};

// A file that the library files read (or looked for and did not find), as it was when it was
// opened: what a snapshot of the state after them depends on (snapshot/).
struct LibraryInput {
    std::string path;
    bool exists = false;
    int64_t size = 0;
    int64_t modified = 0; // the modification time, in nanoseconds
};

// What the library files read from outside, recorded while they are read for a snapshot.
struct InputRecord {
    bool on = false;
    std::vector<LibraryInput> files;
    bool clock = false; // today's date was read
};

struct RunState {
    const char* Progname = "norva";
    std::FILE* Errstream = nullptr;
    int16_t Status = 0;
    int16_t Macpkg = 0; // 0 none or other, 1 "an", 2 "e", 3 "s"
    const char* Device = nullptr;
    const char* Devconf = nullptr;
    const char* Devfont = nullptr;
    std::string Libdir;   // the library directory
    std::string Endmacro; // .em: the macro run at the end of the input
    std::vector<Pagerange> Pglist;
    // The kinds of warnings for writers that are reported (base/report.h): norva -w asks for
    // all of them; by default none.
    std::uint32_t writer_warnings = 0;

    std::string Hyphendir; // the directory of hyphenation patterns
    InputRecord library_inputs;
    // A viewer's time budget for the document (NORVA_TIME_LIMIT, set by the driver at its start):
    // the moment by which it must be formatted, and the lines read since the clock was looked at.
    bool timed = false;
    double time_limit = 0; // seconds
    std::chrono::steady_clock::time_point deadline{};
    unsigned untimed_lines = 0;
    // A run has begun with this formatter, or it may have been used otherwise: the next run resets
    // it first. A formatter as made is in its starting state already.
    bool used = false;
};

// ---------------------------------------------------------------------------------------------
// The input position.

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

// Conditions and loops of the extended language, as pass 1 reads them.
struct BlockState {
    int skip_depth = 0;           // open blocks of a false condition
    std::vector<bool> ie_results; // results of .ie still waiting for their .el
    std::string loop_condition;   // the loop being collected
    std::vector<std::string> loop_body;
    int loop_depth = 0;     // open blocks of the loop being collected; 0 when none
    bool loop_first = true; // the first round's answer of the loop being collected
    int running = 0;        // loops running
    long running_bytes = 0; // the bytes of their bodies (Maxloopbytes)
    bool stop_body = false; // .break or .continue: the body stops
    bool breaking = false;  // .break: the loop stops too
};

struct InputState {
    Linebuffer Inbuf;
    char Controlchar = '.'; // the control characters of the extended language (.cc, .c2)
    char Nobreakchar = '\'';
    char Escapechar = '\\';   // .ec: the escape character; 0 after .eo, when there is none
    char saved_escape = '\\'; // .ecs
    bool Skiprest = false;    // .nx: the read loop takes the rest of the current file as read
    bool exiting = false;     // .ex: every file is taken as read, and the input ends
    std::string comment_join; // a line of a file that ended in \#, which the next line goes on
    Fileptr Ifile;
    Strptr Curfile;
    // The line number: 16 bits in the specified language (Countline wraps it), 32 in the extended.
    int Lineno = 0;
    int16_t Sodepth = 0;
    std::array<Fileptr, Maxsodepth> Sofile;
    std::array<Strptr, Maxsodepth> Soname;
    std::array<int, Maxsodepth> Soline{};

    BlockState blocks;
    // Position lines and body lines with their backslash pairs reduced.
    std::array<char, Workbufsize> work_buffer{};
    std::string end_marker;  // the name that ends the macro being defined: "." for ".."
    bool ignoring = false;   // .ig: the lines are dropped
    std::string ignore_file; // where the .ig being read began, for the warning that it was
    int ignore_line = 0;     // not ended
    bool returning = false;  // .return: the rest of the macro's body is skipped
    // Body lines that one input line may take in the extended language, loops included.
    long spent = 0;
    bool overspent = false;
    int nesting = 0;        // how deep the router runs inside itself (Maxnesting)
    int next_files = 0;     // files .nx went on to (Maxnextfiles)
    bool line_cut = false;  // the reader stopped a line at Maxlinebytes
    bool nul_bytes = false; // the reader dropped NUL bytes from the line
    // Rooms reused from one line to the next.
    std::string reduced_line;   // a request line with its backslash pairs reduced
    std::string condition_name; // the name a condition asks about
};

// ---------------------------------------------------------------------------------------------
// Stores of named things.

struct Strrow {
    Key name;
    Strptr value;
    // The bytes of value before its NUL, kept by the string store so that .as appends without
    // a scan; the room after them is what the allocation holds (stores/strings.cpp).
    std::size_t length = 0;
};

struct Macrow {
    Key name;
    int first = -1;
    int count = 0;
};

// A suspended caller of a nested macro call.
struct Macframe {
    int remaining = 0;
    int next = -1;
    int16_t cond = 0;
    int argc = 0;
    bool brk = true; // the caller's \n(.br
    std::vector<std::string> args;
    std::size_t argument_bytes = 0; // of the call that made this level (Stores::argument_bytes)
};

struct Regrow {
    Key name;
    int value = 0;
    int increment = 0; // the step of \n+x and \n-x
    Strptr format;     // the .af format, or none for plain decimal
};

struct Charrow {
    Key name;
    int16_t width = 0;
    Heldstr str;
};

struct Hyrow {
    char font = 0;
    int16_t width = 0;
    Strptr str;
};

// The bits that tell the names of macros (Knownbit) and of aliases (Aliasbit), by a hash of
// their first two characters: a name whose bit is clear is none, and a bit set for another name
// only costs a search.
constexpr std::size_t Knownbits = 1 << 12;
constexpr std::size_t Aliasbits = 1 << 10;

// The tables start with a few rows and grow as they fill (Openrow, Addmline, macro calls): a
// run's start touches little memory. Their capacities are counts (Limit, Guard), not sizes.
struct Stores {
    std::vector<Strrow> Strtab = std::vector<Strrow>(8);
    int Strcount = 0;
    int Strix = -1;
    Strptr Fieldstr;

    std::vector<Macrow> Mactab = std::vector<Macrow>(8);
    int Macount = 0;
    // The keys that may belong to a macro, by a hash of their first two characters (Knownbit):
    // a clear bit means that no macro name starts so, so that most request lines need no search.
    std::bitset<Knownbits> Macknown;
    std::vector<Heldstr> Mlines = std::vector<Heldstr>(16);
    // What each line of Mlines holds (Bodyline bits of stores/macros.h), found when it is stored.
    std::vector<std::uint8_t> Mlineflags = std::vector<std::uint8_t>(16);
    int Nmlines = 0;
    int Defmac = -1;

    // Arguments of the innermost active macro: the name and nine arguments, any number in the
    // extended language. An argument is present when its index is below the macro's count.
    std::vector<std::string> Macargs = std::vector<std::string>(Maxmacargs);
    int Macargcount = 0; // arguments of the innermost active macro, its name not counted
    int Macdepth = -1;
    // The bytes of the arguments of the macros being run, together: a macro that calls itself
    // with its arguments doubled (\$@ \$@) stops at Maxargumentbytes.
    std::size_t argument_bytes = 0;
    bool Macbreak = false; // the innermost macro was called with the control character, not '
    std::vector<Macframe> Macstack = std::vector<Macframe>(4);

    std::vector<Regrow> Regtab = std::vector<Regrow>(8);
    int Regcount = 0;

    std::vector<Charrow> Chartab = std::vector<Charrow>(8);
    int Nchar = 0;

    std::array<Hyrow, Maxhyph> Hytab{};
    int16_t Nhyph = 0;

    // The rows found by the last searches, by a hash of the name: most names are asked for again
    // soon, and a hit needs no search.
    std::array<int, 64> recent_macros{};
    std::array<int, 64> recent_registers{};
    std::array<int, 64> recent_chars{};

    // .als and .aln: names that stand for a macro, string or request, and for a register.
    NameMap<std::string> object_aliases;
    NameMap<std::string> register_aliases;
    // The bits (Aliasbit) of the aliases of macros and requests, and of strings: most names are
    // none.
    std::bitset<Aliasbits> aliased;
    std::bitset<Aliasbits> aliased_strings;
    // Requests that no longer have their name: removed (.rm), renamed (.rn) or replaced by a
    // macro that was removed since (by name; the values are not used).
    NameMap<std::string> removed_requests;

    long stored_bytes = 0; // string values and macro body lines held (Maxstoredbytes)
    int name_nesting = 0;  // names being interpolated inside names (Maxnamenesting)

    // What holds the bytes of the state image the stores were read from: body lines and named
    // characters borrow theirs from it.
    std::shared_ptr<const void> image;
};

// ---------------------------------------------------------------------------------------------
// The environment: the line being collected and the settings that .ev switches with it.

// The character that fills the room of a tab or leader: its device bytes and its width.
struct TabFill {
    std::string bytes;
    int16_t width = 0;
};

// Layout parameters: what each request last asked for, and the value before it.
struct Parmrow {
    const char* name; // two characters; empty ends the table
    Command command;  // the command that sets it in pass 3
    int16_t value;
    int16_t previous;
};

// The text after a right or centred tab stop, which moves once it is complete.
struct TabField {
    bool open = false;
    char type = 'L';
    int stop = 0;
    int16_t start_length = 0;
    int16_t start_width = 0;
};

struct Environment {
    char Font = 0;
    char Lastfont = 0;
    int16_t Fill = 0;
    int16_t Cecount = 0;
    int16_t Rjcount = 0; // .rj: text lines still to be set to the right margin
    int Ulcount = 0;     // .ul: text lines still to be set in italic
    // \c: the next text line continues the word being built (Joinwaits); in the extended
    // language a break before that line sets the word first, as the peers do (Joinatbreak).
    int16_t Joinnext = 0;

    // The word being built: 255 bytes in the specified language, more in the extended one.
    std::vector<char> Wbuf = std::vector<char>(Wbufsize);
    int16_t Wlen = 0;
    int16_t Wwid = 0;
    char Wfont = 'R';
    int16_t Hyphsent = 0;
    // The hyperlink in force (its opening sequence on the device, empty when there is none)
    // and whether the word being built has it open: like a font, each word opens it for its
    // own characters and closes it at its end (text/words.cpp).
    std::string link;
    bool word_link = false;
    int16_t Wkeep = 0; // the word is not hyphenated automatically (\% before it or inside it)

    std::array<int16_t, Maxtabs> Tabs{};
    // L, R or C: how the text after each tab stop aligns (the extended language's .ta).
    std::array<char, Maxtabs> Tabtypes = [] {
        std::array<char, Maxtabs> types{};
        types.fill('L');
        return types;
    }();
    int16_t Ntabs = 0;
    int tab_repeat = -1; // the first stop that .ta T repeats, and how many are repeated
    int tab_period = 0;
    int word_space = 12;     // .ss: the word and sentence space in twelfths of an em,
    int sentence_space = 12; // and the columns they come to between words and after a sentence
    int16_t word_columns = 1;
    int16_t sentence_columns = 2;
    std::string margin_char;     // .mc: set right of every line with text, margin_distance columns
    int16_t margin_distance = 1; // after the line length
    // What fills the room a tab (.tc) and a leader (.lc, \a) move over: a character repeated,
    // or blanks when it has no bytes.
    TabFill tab_fill;
    TabFill leader_fill{".", 1};
    std::array<Parmrow, 8> Parmtab{{{"in", Command::indent, 0, 0},
                                    {"ll", Command::linelen, 78, 0},
                                    {"ls", Command::vspace, 1, 0},
                                    {"lt", Command::ttllen, 78, 0},
                                    {"ti", Command::tempindent, 0, 0},
                                    {"po", Command::pageoffset, 0, 0},
                                    {"pl", Command::pagelen, 66, 0},
                                    {"", Command::flush, 0, 0}}};

    // The output line being collected (pass 3): 511 bytes used in the specified language.
    std::vector<char> Outbuf = std::vector<char>(Outbufsize);
    int16_t Outlen = 0;
    int16_t Outwid = -1;
    int16_t Extralines = 0; // \x: empty lines after the line being collected
    // .vs: the vertical spacing in lines of the device (1v), and the one before it.
    int16_t vertical_lines = 1;
    int16_t previous_vertical_lines = 1;
    TabField tab_field; // the right or centred tab field of the line, while it is open
    std::vector<int16_t> Gaps = std::vector<int16_t>(Outbufsize);
    int16_t Ngaps = 0;
    Strptr Sepstr;
    int16_t Seplen = 0;
    Strptr Hystr;
    int16_t Hylen = 0;
    int16_t Adjust = 2;
    int16_t adjust_mode = 2; // the mode .ad last set, which .ad without one resumes after .na
    // A line length set (.ll) while a line is being collected: that line keeps the length it
    // began with, as in groff, and the next one takes this (-1: none waits).
    int16_t pending_linelen = -1;
    int16_t Adjdir = 0;
    int16_t Indent = 0;
    int16_t Tempind = 0;
    int16_t Linelen = 78;
    int16_t Ttllen = 78;
    int16_t Vspace = 1;

    // Automatic hyphenation (.hy, .hlm, .hym, .hys, .hc, .hla of the extended language): the
    // mode of .hy (0 none), the most hyphenated lines in a row (-1 any number) and how many were
    // just written, the margin and space in columns, the character that works as \% (0 none
    // but \%) and the language.
    int16_t Hymode = 0;
    int16_t Hlm = -1;
    int16_t Hlc = 0;
    int16_t Hym = 0;
    int16_t Hys = 0;
    char Hychar = 0;
    std::string Hylang = "us";
};

// ---------------------------------------------------------------------------------------------
// The rest of text processing (pass 2): what .ev leaves in force across environments.

// Scale indicators: the value of each in basic units of 1/240 inch; a 0 indicator ends the table.
struct Scalerow {
    char indicator;
    double value;
};

struct TextState {
    Strptr Traplist;
    std::string Trapmacro; // the extended language's input trap: the macro, the text lines
    int Trapcount = 0;     // still to come, and whether lines continued with \c are passed over
    bool Trapcontinued = false; // (.itc)
    std::array<int16_t, Maxnh> Nhcnt{};
    std::array<unsigned char, 256> Xltab{};
    double Scalen = 0;
    double Scaleu = 0;
    double Scalev = 0;
    std::array<Scalerow, 9> Scale{{{'i', 240.0},
                                   {'c', 240.0 / 2.54},
                                   {'P', 40.0},
                                   {'p', 240.0 / 72.0},
                                   {'u', 1.0},
                                   {'m', 1.0},
                                   {'n', 1.0},
                                   {'v', 1.0},
                                   {0, 0.0}}};

    // .ftr and .fp: a font name for another, or for a position.
    NameMap<std::string> font_translations;
    std::string family = "T"; // .fam and \F: the family, reported only
    std::string previous_family = "T";
    NameMap<std::string> colours; // .defcolor: the colours defined (the m condition), by name
    // Characters defined with .char (any name) and how deep their texts are being set inside
    // one another, since they may name each other.
    NameMap<std::string> user_chars;
    int user_char_depth = 0;
    // The ordinary characters (bytes below 0x80) among them: text lines look each byte up only
    // while one is defined.
    std::array<bool, 128> user_bytes{};
    int user_byte_count = 0;
    int piece_nesting = 0;       // pieces of text being set inside one another (Maxpiecenesting)
    std::size_t piece_bytes = 0; // the bytes of their texts together (Maxpiecebytes)
    int block_nesting = 0;       // text blocks of tables being set inside one another
    bool bad_operand = false;    // an operand could not be read
    int trying_expression = 0;   // an expression is only tried (\B): its faults are not reported
    std::string register_name;   // the room of a register name being read
    int warnings = 1114119;      // .warn: the warnings asked for, as groff numbers them
    bool compatible = false;     // .cp: compatibility mode, reported only (\n[.C])
    // .fc: the delimiter of a field (0: none) and the character that marks where it is padded.
    char field_delimiter = 0;
    char field_padding = ' ';
    int input_position = 0;       // columns set from the start of the text line so far (\n[hp])
    int leading_spaces = 0;       // blanks that began the last text line (\n[lsn])
    std::string blank_line_macro; // .blm: called for an empty input line instead of a space
    std::string space_line_macro; // .lsm: called for a text line's leading blanks
    bool spread_pending = false;  // \p: the line breaks, adjusted, after the next word
    bool (*pass2_tap)(const char* line) = nullptr; // a test's look at the lines of the text pass
};

// ---------------------------------------------------------------------------------------------
// The page (pass 3).

// A page's header or footer as it was when the page before it ended (.^p freeze).
struct Frozentitle {
    std::array<std::string, 3> parts;
    bool set = false;
};

struct Formatter;

// A page trap (.wh): the macro called when the text of a page reaches its line, counted from
// the top of the page in lines (negative: from the page length, which it follows).
struct PageTrap {
    int position = 0;
    std::string macro;
};

struct PageState {
    int mark_line = 1; // .mk: the page line that .rt without an argument goes back to
    int16_t Pageoff = 0;
    int16_t Pagelen = 66;
    int16_t Nospace = 1;
    int16_t Suppress = 0;
    int16_t Prtpage = 1;
    int16_t Pline = 1;
    int16_t Pageno = 1;
    int16_t Firstpg = 1;
    int16_t Fph = 0;
    int16_t Continuous = 0; // 1: the rest of the run is one long page (.^b cr)
    int16_t Headmarg = 5;
    int16_t Footmarg = 5;
    Strptr LH;
    Strptr CH;
    Strptr RH;
    Strptr LF;
    Strptr CF;
    Strptr RF;
    // The parts of even and of odd pages (in the order of PagePart from LHeven), and whether
    // each of the four titles (even header, even footer, odd header, odd footer) has been set.
    std::array<Strptr, 12> parity_parts;
    std::array<bool, 4> parity_set{};
    int16_t Hfmode = 0;
    bool nospace_mode = false; // .ns asked for no-space mode (\n[.ns]), .rs ended it
    char page_char = '%';      // .pc: the character of the page number in titles, 0 for none
    // .tl sets its middle part centred on the title length and its right part at its end, as
    // groff does, rather than sharing the room left between the parts (set by .^l).
    bool centred_titles = false;
    bool traps_enabled = true; // .vpt
    // The lines of the header and of the footer when a package places them (.^p header, footer):
    // the header's line from the top of the page, the footer's from the bottom; 0 puts each in
    // the middle of its area.
    int16_t header_line = 0;
    int16_t footer_line = 0;
    // Blank lines kept between the text and the foot of the page when footnotes or keeps are
    // set there (.^p footgap).
    int16_t foot_gap = 0;
    // .^p fromoffset 1: line and title lengths count from the page offset, as groff counts them,
    // instead of from the left edge of the page.
    bool lengths_from_offset = false;
    // .^p tabsfromindent 1: tab stops count from the indent, not from a temporary indent.
    bool tabs_from_indent = false;
    // .^p number N: the number of the next page; .^p hide: no header or footer on the next page
    // begun (this one while its top is still to come).
    bool next_number_set = false;
    int16_t next_number = 0;
    bool hide_next_header = false;
    bool hide_next_footer = false;
    bool footer_hidden = false; // this page's footer
    // .^p chapter: the next page begun sets its header where the footer goes (header_below).
    bool header_below_next = false;
    bool header_below = false;
    // .^p freeze header|footer: a page's header (footer) is the one in force when the page
    // before it ended, as a page begun at the break has it.
    bool freeze_header = false;
    bool freeze_footer = false;
    Frozentitle frozen_header;
    Frozentitle frozen_footer;
    // .^p roffpage 1: the page of roff without a macro package, as groff sets it: text from the
    // first line, no header or footer areas, pages of the page length without form feeds, and
    // page traps (.wh). A page begins with its first text or space (page_begun), springing the
    // traps at its top, and the next begins as soon as one ends (next_page_due).
    bool roff_page = false;
    bool page_begun = false;
    bool next_page_due = false;
    std::vector<PageTrap> traps;
    std::deque<std::string> sprung; // the macros of traps sprung, to be called in turn
    int sprung_count = 0;           // traps sprung and pages ended so far (a space stops there)
    int page_ends = 0;              // roff pages ended so far
    bool input_ended = false;       // after the input a page ended begins no other by itself
    // The input pass's way of calling the macros sprung (installed by the router, which calls
    // them after each line too); pass 3 calls it where a trap must run before it goes on.
    void (*call_traps)(Formatter& f) = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The output device, set once at start-up.

// Font letters that may be selected: B, I, R, each enabled when its flag is '1'; a 0 row ends it.
// A device that shows bold italic (DeviceState::Bistr, or the overstrike device in the extended
// language) also takes the letter Bolditalic, when B and I are enabled; on any other device the
// bold italic fonts are bold.
constexpr char Bolditalic = 'X';

struct Fontrow {
    char letter;
    char flag;
};

struct DeviceState {
    int16_t Devtype = 0; // 0 overstrikes, 1 escape strings
    // The device of today's terminals and pagers (-d sgr, device/device.cpp): escape strings of
    // Select Graphic Rendition with bold italic, italic on every printable character and on
    // hyphens, and hyperlinks (OSC 8) when the document asks for them.
    bool Sgr = false;
    int Links = 0; // hyperlinks opened so far, each with an id of its own
    // Escape strings of the device; they may hold NUL bytes, so each has its length.
    Strptr Boldstr;
    int16_t Boldlen = 0;
    Strptr Itstr;
    int16_t Itlen = 0;
    Strptr Romstr;
    int16_t Romlen = 0;
    Strptr Bistr; // bold italic, on the terminal device only
    int16_t Bilen = 0;
    Strptr Fontstr;
    int16_t Fontlen = 0;
    std::array<Fontrow, 4> Fontab{{{'B', 0}, {'I', 0}, {'R', 0}, {0, 0}}};
};

// ---------------------------------------------------------------------------------------------
// What the output pass (output/) keeps of its own.

// Diversions of the extended language: output lines collected under a name instead of set on
// the page, to be set later by calling the name like a macro.
struct DivertedLine {
    std::string bytes; // the line as the writers wrote it, indent included
    int width = 0;     // its columns
    std::string input; // text embedded with \?...\?, read again after the line when it is set
};

struct Diversion {
    std::vector<DivertedLine> lines;
    int widest = 0;
};

// An open diversion: a named one, or the formatter's own (no diversion: the innermost private).
struct OpenDiversion {
    std::string name;
    Diversion* diversion = nullptr;
    std::string line;       // the line being written
    std::string begun_file; // where it began, for the warning that it was not ended (-w)
    int begun_line = 0;
    int16_t page_nospace = 0; // the page's no-space mode, given back when the diversion ends
    std::string input;        // text embedded with \?...\? for the line being written
    // .dt: the macro called when the diversion reaches that many lines (none when empty).
    int trap_position = 0;
    std::string trap_macro;
};

// The footnote area: lines set at the foot of the page, above the footer area, the text area
// ending that much higher. Lines that do not fit wait for the next page.
struct Footnotes {
    std::vector<std::string> placed; // the lines of this page, its separator first
    std::deque<std::string> carried; // the lines for the pages after it
    std::string separator;           // the line above the first footnote of a page
};

// Floating keeps (.^p float, .^p bottom): the lines of keeps waiting for the top of a page, in
// order, and the lines set at the foot of this page above its footnotes.
struct Floats {
    std::deque<std::vector<std::string>> waiting;
    std::vector<std::string> bottom;
};

// Text set in columns side by side (.^p columns): the lines of each column of this page are
// held, from the line where the columns begin, until the page is full, and then written row by
// row, each column width + gap right of the one before.
struct ColumnState {
    int count = 1; // 1: one column, nothing held
    int width = 0;
    int gap = 0;
    int current = 0;      // the column being written
    int top = 0;          // the page line of the first row; 0 until the page's top is set
    bool holding = false; // the writers write into the current column
    // The page of roff without a package is held since a mark (.mk): the text may go back up
    // over it, a line written again over one held merging with it as on a character grid.
    bool marked = false;
    std::string line;                           // the line being written there
    std::vector<std::vector<std::string>> held; // the rows of each column
};

struct OutputState {
    // The side that the extra blanks of an adjusted line favour alternates from line to line
    // throughout the document, whatever the environment, as groff sets documents (.^b aa 1):
    // adjust_side is the side of the next line then. Otherwise each environment's Adjdir starts
    // again at each break and page, as manual pages are set.
    bool adjust_alternates = false;
    int16_t adjust_side = 0;
    // The sink that receives the calls instead of the output pass, if any.
    OutputSink* installed_sink = nullptr;
    // The stream the writers write to: standard output, or a test's capture stream.
    std::FILE* Outstream = stdout;
    // Output gathers here and goes to Outstream in large writes. 16 KiB makes few writes and
    // touches few pages: a fresh page costs a start-up more than a write does.
    std::array<char, 1 << 14> gathered;
    std::size_t gathered_length = 0;
    // The line holds nothing but the blanks that began its input line: in the extended language
    // they are the line's own indentation, which adjusting leaves alone.
    bool blanks_only = false;
    bool too_big_reported = false;   // since the last line was set (the runaway guards)
    std::vector<char> adjusted_line; // an adjusted line; its room is kept from one to the next
    std::vector<char> fill_room;     // the bytes that fill a tab's room, kept likewise
    // The number of open diversions; output lines go to the innermost while it is above 0.
    int Divertlevel = 0;
    std::map<std::string, Diversion> diversions;
    std::vector<OpenDiversion> open_diversions;
    std::vector<Diversion> private_diversions; // the formatter's own diversions, innermost last
    Footnotes footnotes;
    Floats floats;
    ColumnState columns;
    TabFill field_fill;      // what fills the room before a tab field's text once it moves
    long diverted_bytes = 0; // written into diversions in this run (Maxdivertedbytes)

    bool whole_word = false;      // the next word is not hyphenated automatically
    bool line_hyphenated = false; // the line being written ends in a hyphen of hyphenation
    int last_line_width = 0;      // the columns of the text of the last line written (\n[.n])
    bool need_fills = false;      // the pass of a need that fills the page (Breakstep)
    // .nm and .nn: output lines of text numbered in front, as groff numbers them: every step-th
    // number shown, right-aligned in three columns after indent blanks and before space
    // blanks; skipped lines are neither numbered nor counted.
    struct Numbering {
        bool on = false;
        int next = 1;
        int step = 1;
        int space = 1;
        int indent = 0;
        int skip = 0;
        int last = 0;
    } numbering;
    bool motions_seen = false; // a word has moved back over itself (Backmotion) in this run
    std::string grid_line;     // the room of a line set on the grid
};

// ---------------------------------------------------------------------------------------------
// The environments not in force (.ev).

struct EnvironmentStack {
    std::map<std::string, Environment> saved; // by name
    std::string current = "0";
    std::vector<std::string> previous; // the names .ev without an argument returns to
};

// ---------------------------------------------------------------------------------------------
// The line patterns (base/patterns) compiled so far: each is compiled when it is first needed.

struct CompiledPatterns {
    std::array<std::unique_ptr<Cprog>, Npatterns> prog;
    std::array<bool, Npatterns> compiled{}; // compiled, or failed to compile, already
};

// ---------------------------------------------------------------------------------------------
// What a stage above keeps of its own, in types the stage defines: each stage makes its part when
// it first needs it, and the formatter owns it, so that a new run starts without.

struct StageState {
    virtual ~StageState() = default;
};

struct StageStates {
    std::unique_ptr<StageState> expansions; // input/expand: macro calls being expanded
    std::unique_ptr<StageState> reader;     // input/reader: the long-line reader
    std::unique_ptr<StageState> mdoc;       // mdoc/route: the mdoc document being read
    std::unique_ptr<StageState> tables;     // table/host: the table being gathered
    std::unique_ptr<StageState> glyphs;     // device/glyphs: the glyph table
    std::unique_ptr<StageState> hyphens;    // output/hyphenate: patterns, the word hyphenated
};

// The part of f that a stage keeps in the slot, made on first use.
template <typename Part> Part& stagePart(std::unique_ptr<StageState>& slot) {
    if (!slot) slot = std::make_unique<Part>();
    return static_cast<Part&>(*slot);
}

// ---------------------------------------------------------------------------------------------
// The whole state of one run.

struct Formatter {
    Language language;
    RunState run;
    InputState input;
    Stores stores;
    Environment env;
    EnvironmentStack environments;
    TextState text;
    PageState page;
    DeviceState device;
    OutputState output;
    CompiledPatterns patterns;
    StageStates stages;
};

} // namespace norva
