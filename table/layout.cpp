// Format lines: keys, modifiers, column separations and vertical lines.
#include "table/layout.h"
#include "base/chars.h"

#include <algorithm>
#include <string>

namespace norva {
namespace {

// Turns the text of a table's format lines into rows of cells, each with a key, modifiers and the
// vertical lines beside it. Readformat walks the line; Keyof decides whether a character starts a
// cell, and Readmodifiers then takes what belongs to it, with Readwidth for widths and Fontof for
// fonts. They share the index i by reference: a reader leaves it on the first character it did not
// take, and the caller goes on from there. Rows are appended to the caller's vector, so a format
// may be spread over several calls until one returns true.
bool Keyof(char c, Formatkey& key) {
    switch (c) {
    case 'l':
    case 'L': key = Formatkey::Left; return true;
    case 'r':
    case 'R': key = Formatkey::Right; return true;
    case 'c':
    case 'C': key = Formatkey::Centre; return true;
    case 'n':
    case 'N': key = Formatkey::Number; return true;
    case 'a':
    case 'A': key = Formatkey::Alpha; return true;
    case 's':
    case 'S': key = Formatkey::Span; return true;
    case '^': key = Formatkey::Down; return true;
    case '_':
    case '-': key = Formatkey::Rule; return true;
    case '=': key = Formatkey::Doublerule; return true;
    default: return false;
    }
}

// The font a name stands for on a terminal: bold, italic or roman.
char Fontof(std::string_view name) {
    // 0 means the current font, so an empty name, as from a bare f at the end of the line, does
    // not force roman.
    if (name.empty()) return 0;
    if (name == "3" || name == "4" || name.back() == 'B' || name == "BI") return 'B';
    if (name == "2" || name.back() == 'I') return 'I';
    return 'R';
}

// A width with an optional scale unit, in character columns. Reads from text[i], moves i.
int Readwidth(std::string_view text, std::size_t& i) {
    long whole = 0;
    long tenths = 0;
    bool seen = false;
    while (i < text.size() && isDigit(text[i])) {
        // Stops growing at six digits, so the scaling below cannot overflow a long; further digits
        // are still consumed.
        if (whole < 100000) whole = whole * 10 + (text[i] - '0');
        ++i;
        seen = true;
    }
    // The point counts only with a digit after it. In `lw5.` the period stays unread, so
    // Readformat still sees it as the end of the format.
    if (i + 1 < text.size() && text[i] == '.' && isDigit(text[i + 1])) {
        ++i;
        if (i < text.size() && isDigit(text[i])) tenths = text[i] - '0';
        while (i < text.size() && isDigit(text[i])) ++i;
    }
    if (!seen && tenths == 0) return 0;
    // Tenths keep one decimal place in integer arithmetic: `1.5i` gives 15, times 10 is 150, and
    // the rounding at the end makes 15 columns.
    long tenthcols = whole * 10 + tenths; // in tenths of a column
    if (i < text.size()) {
        switch (text[i]) {
        case 'i':
            tenthcols *= 10;
            ++i;
            break;
        case 'c':
            tenthcols = tenthcols * 100 / 254;
            ++i;
            break;
        case 'p':
            tenthcols = tenthcols * 10 / 72;
            ++i;
            break;
        case 'P':
            tenthcols = tenthcols * 10 / 6;
            ++i;
            break;
        case 'u':
            tenthcols /= 24;
            ++i;
            break;
        case 'n':
        case 'm':
        case 'v': ++i; break;
        default: break;
        }
    }
    // Wider than any terminal's line already: larger widths would only cost time.
    return int(std::min((tenthcols + 5) / 10, 250L));
}

// Reads the modifiers after a key at text[i]; stops at the next key, '|', ',' or '.'.
void Readmodifiers(std::string_view text, std::size_t& i, Formatcell& cell) {
    while (i < text.size()) {
        char c = text[i];
        switch (c) {
        case 'b':
        case 'B':
            cell.font = 'B';
            ++i;
            break;
        case 'i':
        case 'I':
            // Bold wins over italic in either order, since a cell holds a single font.
            cell.font = cell.font == 'B' ? 'B' : 'I';
            ++i;
            break;
        case 'e':
        case 'E':
            cell.equal = true;
            ++i;
            break;
        case 'z':
        case 'Z':
            cell.zero = true;
            ++i;
            break;
        case 'x':
        case 'X':
            cell.expand = true;
            ++i;
            break;
        case 't':
        case 'T':
        case 'u':
        case 'U':
        case 'd':
        case 'D': ++i; break;
        case 'f':
        case 'F': {
            ++i;
            while (i < text.size() && text[i] == ' ') ++i;
            std::size_t start = i;
            if (i < text.size() && text[i] == '(') {
                start = ++i;
                i = std::min(text.size(), i + 2);
            } else if (i < text.size() && text[i] == '[') {
                start = ++i;
                while (i < text.size() && text[i] != ']') ++i;
            } else if (i < text.size() && isLetterOrDigit(text[i])) {
                ++i;
                char second = i < text.size() ? text[i] : 0;
                // A second character joins the name only if it is a capital or a digit: `fCW` is
                // read whole, while in `fBl` the l is left to be the next key.
                if ((second >= 'A' && second <= 'Z') || isDigit(second)) ++i;
            }
            cell.font = Fontof(text.substr(start, i - start));
            if (i < text.size() && text[i] == ']') ++i;
            break;
        }
        case 'w':
        case 'W': {
            ++i;
            if (i < text.size() && text[i] == '(') {
                ++i;
                cell.minwidth = Readwidth(text, i);
                std::size_t close = text.find(')', i);
                // Whatever else stands before the parenthesis is dropped; without a closing one
                // the rest of the line is consumed.
                i = close == std::string_view::npos ? text.size() : close + 1;
            } else {
                cell.minwidth = Readwidth(text, i);
            }
            break;
        }
        case '(': { // a bare parenthesised size, as in `l(35)`: not a width, skipped
            std::size_t close = text.find(')', i);
            i = close == std::string_view::npos ? text.size() : close + 1;
            break;
        }
        case 'p':
        case 'P':
        case 'v':
        case 'V':
            ++i;
            // The sign and digits are taken here although they have no effect; left behind, the
            // digits would be read as column spacing.
            if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
            while (i < text.size() && isDigit(text[i])) ++i;
            break;
        default:
            if (!isDigit(c)) return;
            // The field starts at -1 for not given, so it must be zeroed before digits are added.
            // It stays below 100: for `123` it stops at 12 and the 3 is passed over.
            cell.spacing = 0;
            while (i < text.size() && isDigit(text[i])) {
                if (cell.spacing < 10) cell.spacing = cell.spacing * 10 + (text[i] - '0');
                ++i;
            }
            break;
        }
    }
}

} // namespace

bool Formatrow::Isrule() const {
    // Without this test a row with no cells would pass the loop and count as a rule.
    if (cells.empty()) return false;
    for (const Formatcell& cell : cells)
        if (cell.key != Formatkey::Rule && cell.key != Formatkey::Doublerule) return false;
    return true;
}

bool Readformat(std::string_view line, int lineno, std::vector<Formatrow>& rows,
                std::vector<Tablewarning>& warnings) {
    // A row is opened in advance so that rows.back() is valid throughout the loop; it is removed
    // again if it gets no cells.
    rows.emplace_back();
    rows.back().lineno = lineno;
    // Bars seen since the last key. They go to the next key's vert or, at a row's end, to
    // rightvert: `l|l||.` gives the cells 0 and 1 and the row 2.
    int vert = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        Formatkey key;
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (c == '|') {
            ++vert;
            ++i;
        } else if (c == ',' || c == '.') {
            Formatrow& row = rows.back();
            row.rightvert = std::min(vert, 2);
            vert = 0;
            if (c == '.') {
                if (row.cells.empty()) rows.pop_back();
                return true;
            }
            // A row still empty is reused, so doubled commas add nothing. Adding one may move the
            // vector's storage, which leaves the reference row unusable from here on.
            if (!row.cells.empty()) rows.emplace_back();
            rows.back().lineno = lineno;
            ++i;
        } else if (Keyof(c, key)) {
            Formatcell cell;
            cell.key = key;
            cell.vert = std::min(vert, 2);
            vert = 0;
            ++i;
            Readmodifiers(line, i, cell);
            rows.back().cells.push_back(cell);
        } else {
            // Modifiers may stand apart from their key: `l B` is a bold left column.
            std::size_t before = i;
            if (!rows.back().cells.empty()) Readmodifiers(line, i, rows.back().cells.back());
            // No progress means the character is no modifier or no key precedes it in this row;
            // stepping over it keeps the loop from running forever.
            if (i == before) {
                warnings.push_back(
                    {std::string("table format character unknown, skipped: ") + c, lineno});
                ++i;
            }
        }
    }
    Formatrow& row = rows.back();
    row.rightvert = std::min(vert, 2);
    if (row.cells.empty()) rows.pop_back();
    return false;
}

} // namespace norva
