// The table stage: lays out the lines between .TS and .TE through the formatter it is given.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace norva {

struct Tablepiece { // formatted text: device bytes and display width
    std::string bytes;
    int width = 0;
};

class Tablehost { // what the table stage needs from the formatter
  public:
    virtual ~Tablehost() = default;
    // One line of cell text. font is the format's for this cell alone ('R', 'B' or 'I', from
    // the b, i and f modifiers) or 0 for the current font; font escapes in the text carry on
    // to the cells after it, as in running text. Cells come in reading order, with the
    // requests met between rows, so that a .ft between rows changes the rows after it.
    virtual Tablepiece Cell(std::string_view text, char font) = 0;
    // A T{ ... T} text block (its lines, joined by '\n') filled to width columns. Blocks are
    // filled once all rows are read (the widths depend on them), again if their column
    // came out wider.
    virtual std::vector<Tablepiece> Block(std::string_view text, int width, char font) = 0;
    // The blank line before a table (only a break on a page of the mdoc language); none more
    // when a paragraph's blank line is pending.
    virtual void Gap() = 0;
    // One finished output line of the table, to be put lead columns right of the current
    // indent (lead is negative when a centred table is wider than the line: it then starts
    // left of the indent, though not left of the page's margin).
    virtual void Line(const Tablepiece& line, int lead) = 0;
    // A request line met inside the table data (.ft, .ds, .nr ...): the formatter acts on it.
    // Lines that would move down the page (.sp, .br, .bp, .ne) are dropped, as tables keep
    // their rows together.
    virtual void Request(std::string_view line) = 0;
    // A positioned warning about input line `lineno` of the current file.
    virtual void Warn(std::string_view message, int lineno) = 0;
    virtual int Linelength() const = 0; // columns available at the current indent
    // The whole line length, from the page's left margin: text blocks without a width take
    // their share of it, wherever the table is indented.
    virtual int Pagewidth() const = 0;
    virtual bool Utf8() const = 0; // draw rules with box-drawing characters
};

struct Tableline {
    std::string text;
    int lineno;
};

// Lays out one table: the lines between .TS and .TE, both excluded (a `.TS H` needs nothing
// more). endmissing tells that the input ended before a .TE.
void Runtable(const std::vector<Tableline>& lines, Tablehost& host, bool endmissing);

} // namespace norva
