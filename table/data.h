// Data rows: cells split at the tab character, rules, text blocks and requests in between.
#pragma once

#include <string>
#include <vector>

#include "table/layout.h"
#include "table/options.h"
#include "table/table.h"

namespace norva {

enum class Cellkind : unsigned char { Empty, Text, Block, Rule, Doublerule, Down };

struct Datacell {
    Cellkind kind = Cellkind::Empty;
    int point = -1; // numeric cells: columns before the alignment point, -1 for none
    int block = -1; // Block: its index in Tabledata::blocks
    int lineno = 0;
    Tablepiece text; // Text: the formatted cell
};

struct Textblock {
    std::string text;              // the lines between T{ and T}, joined by '\n'
    std::vector<Tablepiece> lines; // filled when the widths are known
    int width = 0;                 // the width the lines were filled to
    int widest = 0;                // the width of the widest line
};

enum class Rowkind : unsigned char { Cells, Rule, Doublerule };

struct Datarow {
    Rowkind kind = Rowkind::Cells;
    int format = -1;             // index into Tabledata::formats (Cells rows)
    std::vector<Datacell> cells; // by column; spanned columns stay Empty
    int lineno = 0;
};

struct Tabledata {
    Tableoptions options;
    std::vector<Formatrow> formats; // every section's rows, one after the other
    std::vector<Datarow> rows;
    std::vector<Textblock> blocks;
};

// Reads the data lines lines[first...] under the format rows formats[section...] (the first
// format section), through the host for cell text and requests.
void Readdata(const std::vector<Tableline>& lines, std::size_t first, int section, Tabledata& table,
              Tablehost& host);

// The line without its comment (\" or \# to the end).
std::string_view Uncommented(std::string_view text);

// The format of column `column` in a row: a plain left column past the row's end.
const Formatcell& Cellformat(const Formatrow& row, std::size_t column);

} // namespace norva
