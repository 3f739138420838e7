// Format lines: one row of keys per row kind, the last line ending in a period.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace norva {

enum class Formatkey : unsigned char {
    Left,
    Right,
    Centre,
    Number,
    Alpha,
    Span,
    Down,
    Rule,
    Doublerule
};

struct Formatcell {
    Formatkey key = Formatkey::Left;
    char font = 0;       // 'B', 'I', 'R' or 0 for the current font
    int minwidth = 0;    // w(): the column is at least this wide
    int spacing = -1;    // blank columns between this column and the next; -1: not given
    int vert = 0;        // lines left of this cell: 0, 1 or 2 (||)
    bool equal = false;  // e: all such columns get the same width
    bool zero = false;   // z: the cell's text does not widen its column
    bool expand = false; // x: the column takes the line's free width
};

struct Formatrow {
    std::vector<Formatcell> cells;
    int rightvert = 0; // lines right of the last cell
    int lineno = 0;
    bool Isrule() const; // every cell a rule: the row draws a line and takes no data
};

struct Tablewarning {
    std::string message;
    int lineno;
};

// Reads format rows from one line into rows; says whether the line ended the format (a
// period). Unknown characters are skipped with a warning added to warnings.
bool Readformat(std::string_view line, int lineno, std::vector<Formatrow>& rows,
                std::vector<Tablewarning>& warnings);

} // namespace norva
