// The state of the stage while it reads one document, shared by the macro groups.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "mdoc/macros.h"
#include "mdoc/parse.h"
#include "mdoc/writer.h"

namespace norva::mdoc {

// Columns of the layout.
constexpr int Textindent = 5;    // the text of a section
constexpr int Subindent = 3;     // a subsection heading
constexpr int Displayindent = 6; // -offset indent, D1, Dl

enum class Section : uint8_t { Other, Name, Synopsis, Library, Seealso, Authors };

enum class Listtype : uint8_t {
    None,
    Bullet,
    Column,
    Dash,
    Diag,
    Enum,
    Hang,
    Inset,
    Item,
    Ohang,
    Tag
};

// An open block of several lines: a list, a display, a keep or a font block.
struct Block {
    Mac macro = Mac::None; // Bl, Bd, Bk or Bf
    int line = 0;          // the input line that opened it, for warnings
    int indent = 0;        // the indent before the block
    bool filling = true;
    Writer::Adjustment adjusting = Writer::Adjustment::left;
    bool keeping = false;
    char font = 'R';
    bool discarded = false; // Bd without arguments: no display at all
    bool literal = false;   // Bd -literal or -unfilled
    // Lists.
    Listtype type = Listtype::None;
    bool compact = false;
    int base = 0;  // where the item heads begin
    int width = 0; // from the heads to the bodies
    int items = 0;
    std::vector<int> columns; // column lists: the width of each column but the last
    int cell = -1;            // column lists: the cell being written, -1 outside a row
    int cellstart = 0;        // the column where the cell began
    bool implicit = false;    // the row came from a line outside an It
    // Its end macro came while a block or an enclosure opened in it was still open: it ends
    // when they have ended, and its text goes on in them until then (as with mandoc).
    bool pending = false;
};

// An enclosure opened on a line of its own (Ao, Bo ...) and not yet closed.
struct Openenclosure {
    uint8_t kind;      // the row of the enclosure table (inline.cpp)
    std::size_t depth; // the number of blocks open when it was opened
    int line;          // the input line that opened it, for warnings
    bool head;         // opened in a list item's head
};

// Entries of a reference block, kept until Re.
struct Reference {
    Mac macro;
    std::string text;
};

struct Context {
    Writer out;

    // The prologue and the document's name.
    std::string title, section, volume, date, system, name;
    bool haveprologue = false;
    uint8_t prologueseen = 0; // bits: Dd 1, Dt 2, Os 4, the body begun 8
    bool warnedprologue = false;
    bool inbody = false;  // a section has begun
    bool started = false; // a line other than Dd, Dt and Os has come
    // An item ended a literal display: as with mandoc, the lines stay unfilled up to the next
    // section heading.
    bool unfilledleak = false;

    Section sect = Section::Other;
    std::vector<Block> blocks;

    // The macro line being read.
    Args args;
    std::size_t pos = 0;       // the next argument
    std::size_t end = 0;       // the end of the arguments of the innermost scope
    Mac first = Mac::None;     // the macro that begins the line
    bool linestart = false;    // the next macro called begins the line
    bool atstart = false;      // the macro being called began the line (read it first)
    bool literalargs = false;  // the arguments call no macros (Bl -diag heads)
    bool hyphenbreaks = false; // words may break after a hyphen between letters (Sh, Sx ...)
    bool keepblank = false;    // a closing delimiter does not join the word before it
    bool inflag = false;       // the words of Fl are being written
    bool inwords = false;      // a delimiter among the words of an in-line macro
    bool endbreak = false;     // break when the line ends (D1, Dl, Ft in SYNOPSIS ...)
    bool forceeos = false;     // the line ends a sentence whatever its last argument (Re, Rv ...)
    bool noeos = false;        // the line ends no sentence whatever its last argument (Lk)
    int endindent = -1;        // the indent to return to when the line ends, or -1

    // A list item head that is still being written (it ends with its line, or with Xc).
    bool inhead = false;
    int headopen = 0;   // enclosures (Oo ...) opened in the head and not yet closed
    int headblock = -1; // index of the list the head belongs to

    // SYNOPSIS.
    // The macro of SYNOPSIS's own layout called last, while nothing else came after it.
    Mac synprev = Mac::None;
    bool synjoined = false; // the macro goes on on the line of the Nm before it
    bool nmblock = false;   // a hanging Nm block is open
    int nmindent = 0;       // the indent before it
    // Fo ... Fc.
    bool function = false;
    bool functionsyn = false; // laid out as in SYNOPSIS
    int functionargs = 0;
    int functionindent = 0;

    // An and the AUTHORS section.
    int ansplit = -1; // -1 default, 0 -nosplit, 1 -split
    bool anseen = false;

    // Rs ... Re.
    bool inrefs = false;
    std::vector<Reference> refs;

    // Ao, Bo ... opened and not yet closed, the innermost last; at most Maxblocks.
    std::vector<Openenclosure> enclosures;

    std::string scratch;  // roff text being built for one word
    std::string scratch2; // a second one, for words built from parts

    // Macros called inside one another on the line, at most Maxdepth.
    static constexpr int Maxdepth = 64;
    int depth = 0;

    // Argument access.
    bool More() const { return pos < end; }
    const Arg& Next() const { return args[pos]; }
    // The macro an argument calls, when the line is parsed and the argument names a callable
    // macro; Mac::None otherwise.
    Mac Calls(const Arg& arg) const;
    bool Parsedline() const;

    // Runs a macro with the arguments from pos; then the rest of the scope.
    void Call(Mac mac);
    // Runs the arguments up to end: macros, and plain words in the base font.
    void Rest();
    // One plain argument: a delimiter with its spacing, or a word in the font.
    void Plain(const Arg& arg, char font);
    // A delimiter argument with its spacing; false when the argument is none.
    bool Delimiter(const Arg& arg);
    // A word from an argument (hyphens kept whole) in a font, with an optional prefix.
    void Wordof(std::string_view text, char font, std::string_view prefix = {});
    // Words in a font up to the next macro or the end of the scope; false when there were none.
    bool Words(char font, std::string_view prefix = {});
    // Several words of fixed text in a font (split at blanks).
    void Phrase(std::string_view text, char font);

    void Warn(std::string_view message);
    // A macro that takes no arguments: they are left out, with a warning.
    void Noarguments(Mac mac);
    // The arguments of the macro that it takes no more of: left out, with a warning.
    void Excess(Mac mac);
    // Xr, St and In that write nothing after an opening delimiter: as with mandoc, the closing
    // delimiters at the end of the line are left out, and the delimiter joins what follows.
    void Emptymacro(bool droptrailing = true);
    bool leadopen = false; // the macro being called wrote an opening delimiter before its text
    // A block of the macro that saves what it changes of the layout.
    Block Newblock(Mac mac);
    // Whether one more block may open: blocks nest at most Maxblocks deep, a bound no page
    // reaches; the macro that would open one more is dropped with a warning.
    bool Roomforblock();
    static constexpr std::size_t Maxblocks = 100;
    // The innermost open block of the macro; with ending, only one whose end macro has not
    // come yet.
    Block* Innermost(Mac macro, bool ending = false);
    // Whether blocks or enclosures opened inside the block at index are still open.
    bool Haschildren(std::size_t index) const;
    // Closes the innermost block.
    void Closetop();
    // Closes the blocks whose end macro has come and that hold nothing open any more.
    void Closepending();
    // Closes the blocks from index up and the enclosures opened in them, innermost first, each
    // with a warning: "... of line N is not closed <closer>".
    void Closeto(std::size_t index, std::string_view closer);
    void Warnunclosed(Mac macro, int line, std::string_view closer);
};

// The macro groups. Each runs one macro with the arguments from c.pos.
void Prologue(Context& c, Mac mac);
void Sections(Context& c, Mac mac);
void Displays(Context& c, Mac mac);
void Lists(Context& c, Mac mac);
void Inline(Context& c, Mac mac);
void Enclosures(Context& c, Mac mac);
void Spacingmacros(Context& c, Mac mac);
void Synopsis(Context& c, Mac mac);
void Texts(Context& c, Mac mac);
void References(Context& c, Mac mac);

// Shared steps of the groups.
void Closeblock(Context& c, Block& block); // lists.cpp and blocks.cpp
// blocks.cpp: an end macro. The innermost block of the opener closes, or, when it holds blocks
// or enclosures still open, closes with them; false when it did not close now.
bool Endblock(Context& c, Mac opener, Mac closer);
// blocks.cpp: everything open ends (Sh, Ss and the end of the document).
void Endall(Context& c, std::string_view closer);
void Closeenclosure(Context& c, std::size_t at);       // inline.cpp: writes the closing delimiter
Mac Enclosureopener(uint8_t kind);                     // inline.cpp: the macro that opens the kind
void Endfunction(Context& c, std::string_view closer); // synopsis.cpp: Fo without Fc
void Endreferences(Context& c);                        // refs.cpp: Rs without Re is written
void Endhead(Context& c);                              // lists.cpp: the item head is complete
// lists.cpp: a line of a column list outside an item (before the first It, or after such a
// line) is a row of its own, as with mandoc; false when the line is none.
bool Implicitrow(Context& c, int cells);
void Cellbreak(Context& c);                     // lists.cpp: the next cell of the row (Ta)
void Endnmblock(Context& c);                    // synopsis.cpp
bool Synopsisline(Context& c, Mac mac);         // synopsis.cpp: a macro with a line of its own
int Widthof(Context& c, std::string_view text); // lists.cpp: -width and -offset values
void Checkprologue(Context& c);                 // prologue.cpp

} // namespace norva::mdoc
