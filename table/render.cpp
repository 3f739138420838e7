// Column widths, alignment, rules and boxes.
//
// Columns sit side by side, each followed by its separation (three blanks unless the format
// says otherwise); a vertical line is drawn in the middle of the separation, a frame line just
// left of the first column and one blank right of the last. Horizontal rules run from the left
// frame through that last blank, and each crossing is drawn from the lines that meet there.
#include "table/render.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

namespace norva {
namespace {

// No table is drawn wider than this: positions stay in range whatever the input.
constexpr long Maxwidth = 1L << 20;

// The weight of the line at output column p of a map of vertical lines (empty: none).
int At(const std::vector<uint8_t>& map, int p) {
    return std::size_t(p) < map.size() ? map[std::size_t(p)] : 0;
}

struct Column {
    int width = 0;
    int maxint = 0;  // numeric cells: widest part before the alignment point
    int maxfrac = 0; // and from it on
    int minwidth = 0;
    int spacing = -1;
    bool equal = false;
    bool expand = false;
    int start = 0;
    int line = -1; // column of the vertical line left of this column, -1 for none
};

// One crossing of box-drawing lines in a UTF-8 locale, by the weight (0 none, 1 light,
// 2 heavy) of its arm up, down, left and right: index up*27 + down*9 + left*3 + right.
constexpr char16_t Boxchars[81] = {
    0x0020, 0x2576, 0x257a, 0x2574, 0x2500, 0x257c, 0x2578, 0x257e, 0x2501, 0x2577, 0x250c, 0x250d,
    0x2510, 0x252c, 0x252e, 0x2511, 0x252d, 0x252f, 0x257b, 0x250e, 0x250f, 0x2512, 0x2530, 0x2532,
    0x2513, 0x2531, 0x2533, 0x2575, 0x2514, 0x2515, 0x2518, 0x2534, 0x2536, 0x2519, 0x2535, 0x2537,
    0x2502, 0x251c, 0x251d, 0x2524, 0x253c, 0x253e, 0x2525, 0x253d, 0x253f, 0x257d, 0x251f, 0x2522,
    0x2527, 0x2541, 0x2546, 0x252a, 0x2545, 0x2548, 0x2579, 0x2516, 0x2517, 0x251a, 0x2538, 0x253a,
    0x251b, 0x2539, 0x253b, 0x257f, 0x251e, 0x2521, 0x2526, 0x2540, 0x2544, 0x2529, 0x2543, 0x2547,
    0x2503, 0x2520, 0x2523, 0x2528, 0x2542, 0x254a, 0x252b, 0x2549, 0x254b};

// An output line built from left to right; what lands left of the current column (an
// overflowing cell pushed it on) is written right after it.
class Linewriter {
  public:
    void Moveto(int column) {
        if (column > width_) {
            line_.bytes.append(std::size_t(column - width_), ' ');
            width_ = column;
        }
    }
    void Put(int column, const std::string& bytes, int width) {
        Moveto(column);
        line_.bytes += bytes;
        width_ += width;
        line_.width = width_;
    }
    void Putbox(int column, int up, int down, int left, int right, bool utf8) {
        Moveto(column);
        if (utf8) {
            char16_t c = Boxchars[up * 27 + down * 9 + left * 3 + right];
            line_.bytes += char(0xe0 | (c >> 12));
            line_.bytes += char(0x80 | ((c >> 6) & 0x3f));
            line_.bytes += char(0x80 | (c & 0x3f));
        } else if ((up || down) && (left || right)) {
            line_.bytes += '+';
        } else if (up || down) {
            line_.bytes += '|';
        } else {
            line_.bytes += std::max(left, right) == 2 ? '=' : '-';
        }
        line_.width = ++width_;
    }
    Tablepiece& Line() { return line_; }
    // Starts a new line, keeping the room the last one took.
    Linewriter& Restart() {
        line_.bytes.clear();
        line_.width = width_ = 0;
        return *this;
    }

  private:
    Tablepiece line_;
    int width_ = 0;
};

class Renderer {
  public:
    Renderer(Tabledata& table, Tablehost& host) : table_(table), host_(host) {}
    void Run();

  private:
    int Spanend(const Datarow& row, std::size_t column) const;
    const Formatrow& Format(const Datarow& row) const {
        return table_.formats[std::size_t(row.format)];
    }
    void Setcolumns();
    void Measure();
    void Fillblocks();
    void Refillblocks();
    void Fill(Textblock& block, int width, char font);
    void Widen(int first, int end, int need);
    void Spreadspans();
    void Expand();
    void Place();
    int Spanwidth(int first, int end) const;
    void Rowlines(const Datarow* row, std::vector<uint8_t>& map) const;
    enum class Ruleplace : unsigned char { Inside, Frame, Outerframe };
    void Drawrule(int weight, const Datarow* above, const Datarow* below, const Datarow* gapsfrom,
                  Ruleplace place = Ruleplace::Inside);
    void Keepframe(std::vector<uint8_t>& map) const;
    void Drawrow(const Datarow& row, const Datarow* next);
    void Drawline(Linewriter& out, int at, bool bottom, int left, int right) const;
    void Drawcell(Linewriter& out, const Datarow& row, std::size_t column, int end,
                  std::size_t line, const std::vector<uint8_t>& lines);
    void Emit(Tablepiece& line);

    Tabledata& table_;
    Tablehost& host_;
    const Tableoptions& options_ = table_.options;
    std::vector<Column> columns_;
    std::map<std::pair<int, int>, std::size_t> spanindex_;
    std::vector<std::pair<std::pair<int, int>, int>> spans_; // (first, end) and width needed
    bool utf8_ = false;
    bool boxed_ = false;
    bool lined_ = false; // any vertical line at all
    int leftline_ = 0;   // weight of the line at the table's left edge
    int rightline_ = 0;
    int end_ = 0;   // the column just past the last column's text
    int right_ = 0; // the last column that rules reach
    int lead_ = 0;  // blanks before every line (a centred table)
    std::vector<uint8_t> above_, below_, horizontal_;
    Linewriter writer_;
};

int Renderer::Spanend(const Datarow& row, std::size_t column) const {
    const Formatrow& format = Format(row);
    std::size_t end = column + 1;
    while (end < columns_.size() && Cellformat(format, end).key == Formatkey::Span) ++end;
    return int(end);
}

int Renderer::Spanwidth(int first, int end) const {
    long width = 0;
    for (int c = first; c < end; ++c) {
        width += columns_[std::size_t(c)].width;
        if (c + 1 < end) width += columns_[std::size_t(c)].spacing;
    }
    return int(std::min(width, Maxwidth));
}

// The number of columns and what the format rows say about each.
void Renderer::Setcolumns() {
    std::size_t ncols = 0;
    for (const Formatrow& format : table_.formats) ncols = std::max(ncols, format.cells.size());
    for (const Datarow& row : table_.rows) ncols = std::max(ncols, row.cells.size());
    columns_.assign(ncols, Column());
    for (const Formatrow& format : table_.formats) {
        for (std::size_t c = 0; c < format.cells.size(); ++c) {
            const Formatcell& cell = format.cells[c];
            Column& column = columns_[c];
            if (cell.key != Formatkey::Span)
                column.minwidth = std::max(column.minwidth, cell.minwidth);
            column.spacing = std::max(column.spacing, cell.spacing);
            column.equal |= cell.equal;
            column.expand |= cell.expand;
        }
        for (const Formatcell& cell : format.cells) lined_ |= cell.vert > 0;
        lined_ |= format.rightvert > 0;
        if (!format.cells.empty()) leftline_ = std::max(leftline_, format.cells[0].vert);
        if (format.cells.size() == ncols) rightline_ = std::max(rightline_, format.rightvert);
    }
    // Columns right of the last one holding data are one column wide, without separations.
    std::size_t used = 0;
    for (const Datarow& row : table_.rows)
        for (std::size_t c = row.cells.size(); c-- > used;)
            if (row.cells[c].kind != Cellkind::Empty) used = c + 1;
    // Nor do they expand.
    for (std::size_t c = used; c < ncols; ++c) columns_[c].spacing = 0, columns_[c].expand = false;
    for (Column& column : columns_) {
        if (column.spacing < 0) column.spacing = 3;
        column.width = std::max(column.minwidth, 1); // an empty column still takes one
    }
}

// Widths from the cells of text: the widest cell of each column, numbers aligned.
void Renderer::Measure() {
    for (const Datarow& row : table_.rows) {
        if (row.kind != Rowkind::Cells) continue;
        const Formatrow& format = Format(row);
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            const Datacell& cell = row.cells[c];
            const Formatcell& cellformat = Cellformat(format, c);
            if (cell.kind != Cellkind::Text || cellformat.zero) continue;
            int end = Spanend(row, c);
            Column& column = columns_[c];
            if (end > int(c) + 1) {
                Widen(int(c), end, cell.text.width);
            } else if (cellformat.key == Formatkey::Number && cell.point >= 0) {
                column.maxint = std::max(column.maxint, cell.point);
                column.maxfrac = std::max(column.maxfrac, cell.text.width - cell.point);
                column.width = std::max(column.width, column.maxint + column.maxfrac);
            } else {
                column.width = std::max(column.width, cell.text.width);
            }
        }
    }
}

// Text blocks take the width their column has, or a share of the page: the page's width
// times the columns spanned over the number of columns plus one, or w() when given.
void Renderer::Fillblocks() {
    const long ncols = long(columns_.size());
    for (Datarow& row : table_.rows) {
        if (row.kind != Rowkind::Cells) continue;
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            Datacell& cell = row.cells[c];
            if (cell.kind != Cellkind::Block) continue;
            const Formatcell& format = Cellformat(Format(row), c);
            int end = Spanend(row, c);
            // Rounded to the nearest column, a half down.
            long share =
                (2 * long(host_.Pagewidth()) * (end - long(c)) + ncols) / (2 * (ncols + 1));
            int target = format.minwidth > 0 ? format.minwidth : int(std::min(share, 100000L));
            Textblock& block = table_.blocks[std::size_t(cell.block)];
            Fill(block, std::max({target, Spanwidth(int(c), end), 1}), format.font);
            if (format.zero) continue;
            if (end > int(c) + 1)
                Widen(int(c), end, block.widest);
            else
                columns_[c].width = std::max(columns_[c].width, block.widest);
        }
    }
}

void Renderer::Fill(Textblock& block, int width, char font) {
    block.width = width;
    block.lines = host_.Block(block.text, width, font);
    block.widest = 0;
    for (const Tablepiece& line : block.lines) block.widest = std::max(block.widest, line.width);
}

// Fills again the text blocks whose columns came out wider than the blocks were first
// filled to: a block takes its column's whole width.
void Renderer::Refillblocks() {
    for (Datarow& row : table_.rows) {
        if (row.kind != Rowkind::Cells) continue;
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            const Datacell& cell = row.cells[c];
            if (cell.kind != Cellkind::Block) continue;
            Textblock& block = table_.blocks[std::size_t(cell.block)];
            int width = Spanwidth(int(c), Spanend(row, c));
            if (width > block.width) Fill(block, width, Cellformat(Format(row), c).font);
        }
    }
}

// Records that columns first..end-1 together must hold need columns; the narrowest are
// widened first when the spans are resolved.
void Renderer::Widen(int first, int end, int need) {
    auto key = std::make_pair(first, end);
    auto [at, added] = spanindex_.try_emplace(key, spans_.size());
    if (added)
        spans_.push_back({key, need});
    else
        spans_[at->second].second = std::max(spans_[at->second].second, need);
}

// Spanned cells: the narrowest columns are raised to the next narrowest until the cell
// fits, then what is left is shared out evenly among them, the leftmost first.
void Renderer::Spreadspans() {
    std::vector<int> order;
    for (const auto& [range, need] : spans_) {
        auto [first, end] = range;
        int extra = need - Spanwidth(first, end);
        if (extra <= 0) continue;
        order.clear();
        for (int c = first; c < end; ++c) order.push_back(c);
        auto width = [&](int c) { return columns_[std::size_t(c)].width; };
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return width(a) < width(b); });
        std::size_t low = 1;
        int level = width(order[0]);
        while (low < order.size() && width(order[low]) == level) ++low;
        while (low < order.size() && long(width(order[low]) - level) * long(low) <= extra) {
            extra -= (width(order[low]) - level) * int(low);
            level = width(order[low]);
            while (low < order.size() && width(order[low]) == level) ++low;
        }
        std::sort(order.begin(), order.begin() + long(low));
        int step = (extra + int(low) - 1) / int(low);
        for (std::size_t k = 0; k < low; ++k) {
            int add = std::min(step, extra);
            columns_[std::size_t(order[k])].width = level + add;
            extra -= add;
        }
    }
}

// e: equal columns are as wide as the widest of them; x: the free width of the line goes
// to the expanding columns in equal shares, what does not divide to the last.
void Renderer::Expand() {
    Spreadspans();
    int equal = 0;
    for (const Column& column : columns_)
        if (column.equal) equal = std::max(equal, column.width);
    for (Column& column : columns_)
        if (column.equal) column.width = equal;
    int expanding = 0;
    for (const Column& column : columns_) expanding += column.expand;
    if (expanding == 0) return;
    int frame = boxed_ ? 2 : (leftline_ > 0) + (rightline_ > 0);
    int free = host_.Linelength() - frame - Spanwidth(0, int(columns_.size()));
    if (free <= 0) return;
    int share = free / expanding;
    int seen = 0;
    for (Column& column : columns_) {
        if (!column.expand) continue;
        column.width += ++seen == expanding ? free - share * (expanding - 1) : share;
    }
}

// Column positions, the lines between them and the blanks that centre the table.
void Renderer::Place() {
    long x = leftline_ > 0 ? 1 : 0;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        Column& column = columns_[c];
        column.start = int(std::min(x, Maxwidth));
        if (c > 0) {
            const Column& before = columns_[c - 1];
            long gap = before.spacing;
            long line = long(before.start) + before.width + gap / 2;
            column.line = gap > 0 ? int(std::min(line, Maxwidth)) : -1;
        } else {
            column.line = leftline_ > 0 ? 0 : -1;
        }
        x += long(column.width) + column.spacing;
    }
    const Column& last = columns_.back();
    end_ = int(std::min(long(last.start) + last.width, Maxwidth));
    right_ = rightline_ > 0 ? end_ + 1 : end_;
    if (options_.center) {
        int size =
            (boxed_ ? 2 : (leftline_ > 0) + (rightline_ > 0)) + Spanwidth(0, int(columns_.size()));
        int indent = std::max(0, host_.Pagewidth() - host_.Linelength());
        if (size > host_.Linelength()) --size;
        int start = indent + host_.Pagewidth() > size ? (indent + host_.Pagewidth() - size) / 2 : 0;
        lead_ = start - indent;
    }
}

// The weight of the vertical line at each output column in a row of cells (null: none).
void Renderer::Rowlines(const Datarow* row, std::vector<uint8_t>& map) const {
    map.clear();
    if (row == nullptr || !lined_) return;
    map.assign(std::size_t(right_ + 2), 0);
    const Formatrow& format = Format(*row);
    const std::size_t ncols = columns_.size();
    for (std::size_t b = 0; b <= ncols; ++b) {
        int weight = b < format.cells.size() ? format.cells[b].vert
                                             : (b == format.cells.size() ? format.rightvert : 0);
        if (b < ncols && b > 0 && Cellformat(format, b).key == Formatkey::Span) continue;
        if (b == 0 || b == ncols) {
            if (boxed_) weight = options_.doublebox ? 2 : 1;
            if (!utf8_) weight = std::min(weight, 1);
        } else if (options_.allbox) {
            weight = std::max(weight, 1);
        }
        if (weight == 0) continue;
        int at = b == ncols ? (rightline_ > 0 ? end_ + 1 : -1) : columns_[b].line;
        if (at < 0) continue;
        if (!utf8_ && weight == 2) {
            map[std::size_t(at)] = 1;
            if (b < ncols && at + 1 < columns_[b].start) map[std::size_t(at) + 1] = 1;
        } else {
            map[std::size_t(at)] = uint8_t(weight);
        }
    }
}

void Renderer::Keepframe(std::vector<uint8_t>& map) const {
    for (std::size_t p = 1; p < map.size(); ++p)
        if (int(p) != end_ + 1) map[p] = 0;
}

void Renderer::Emit(Tablepiece& line) {
    host_.Line(line, line.bytes.empty() ? 0 : lead_);
}

// A horizontal rule between two rows of cells (either null at the table's top or bottom).
// gapsfrom: the row below, whose cells spanned from above leave the rule open.
void Renderer::Drawrule(int weight, const Datarow* above, const Datarow* below,
                        const Datarow* gapsfrom, Ruleplace place) {
    Rowlines(above, above_);
    Rowlines(below, below_);
    if (place == Ruleplace::Inside && boxed_) { // the frame runs on through rules inside it
        int frame = options_.doublebox && utf8_ ? 2 : 1;
        for (std::vector<uint8_t>* map : {&above_, &below_}) {
            map->resize(std::size_t(right_ + 2), 0);
            (*map)[0] = (*map)[std::size_t(end_ + 1)] = uint8_t(frame);
        }
    }
    if (place == Ruleplace::Outerframe) { // crosses no line but the frame's
        Keepframe(above_);
        Keepframe(below_);
    }
    horizontal_.assign(std::size_t(right_ + 2), uint8_t(weight));
    horizontal_[std::size_t(right_ + 1)] = 0;
    // The frame keeps its crossing beside a cell spanned from above by \^ in the data (not by
    // ^ in the format).
    bool keepleft = false, keepright = false;
    if (gapsfrom != nullptr) {
        const Formatrow& format = Format(*gapsfrom);
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            bool data = c < gapsfrom->cells.size() && gapsfrom->cells[c].kind == Cellkind::Down;
            if (!data && Cellformat(format, c).key != Formatkey::Down) continue;
            keepleft |= data && c == 0;
            keepright |= data && c + 1 == columns_.size();
            int from = columns_[c].line >= 0 ? columns_[c].line + 1 : columns_[c].start;
            int to = c + 1 < columns_.size() && columns_[c + 1].line >= 0
                         ? columns_[c + 1].line
                         : columns_[c].start + columns_[c].width;
            if (c + 1 == columns_.size()) to = right_ + (rightline_ > 0 ? 0 : 1);
            for (int p = from; p < to; ++p) horizontal_[std::size_t(p)] = 0;
        }
    }
    Linewriter& out = writer_.Restart();
    for (int p = 0; p <= right_; ++p) {
        std::size_t at = std::size_t(p);
        int up = At(above_, p), down = At(below_, p);
        if (up || down) {
            int left = p > 0 ? horizontal_[at - 1] : 0;
            int right = horizontal_[at] ? horizontal_[at + 1] : 0;
            if (!horizontal_[at]) left = 0;
            if (p == 0 && keepleft) right = weight;
            if (p == right_ && rightline_ > 0 && keepright) left = weight;
            out.Putbox(p, up, down, left, right, utf8_);
        } else if (horizontal_[at]) {
            out.Putbox(p, 0, 0, weight, weight, utf8_);
        }
    }
    Emit(out.Line());
}

void Renderer::Drawcell(Linewriter& out, const Datarow& row, std::size_t column, int end,
                        std::size_t line, const std::vector<uint8_t>& lines) {
    const Formatcell& format = Cellformat(Format(row), column);
    const Column& col = columns_[column];
    const Datacell* cell = column < row.cells.size() ? &row.cells[column] : nullptr;
    int width = Spanwidth(int(column), end);
    // A rule: halfends tells which of its ends stop in the middle of a separation (bit 1 the
    // left end, 2 the right one), where half a line is drawn.
    auto rule = [&](int from, int to, int weight, int halfends) {
        for (int p = from; p <= to; ++p) {
            int left = p == from && (halfends & 1) ? 0 : weight;
            int right = p == to && (halfends & 2) ? 0 : weight;
            out.Putbox(p, 0, 0, left, right, utf8_);
        }
    };
    if (format.key == Formatkey::Rule || format.key == Formatkey::Doublerule) {
        if (line != 0) return;
        // A rule in the format reaches into the separations, up to the lines in them.
        int halfends = 0;
        int from = col.start;
        if (column == 0) {
            from = leftline_ > 0 ? 1 : 0;
        } else if (col.line >= 0) {
            from = col.line + (At(lines, col.line) ? 1 : 0);
            halfends |= At(lines, col.line) ? 0 : 1;
        }
        int to = end_;
        if (std::size_t(end) < columns_.size()) {
            int next = columns_[std::size_t(end)].line;
            to = next < 0 ? columns_[std::size_t(end)].start - 1 : next - (At(lines, next) ? 1 : 0);
            halfends |= next >= 0 && !At(lines, next) ? 2 : 0;
        }
        rule(from, to, format.key == Formatkey::Rule ? 1 : 2, halfends);
        return;
    }
    if (cell == nullptr || format.key == Formatkey::Down) return;
    const Tablepiece* text = nullptr;
    int textwidth = 0;
    switch (cell->kind) {
    case Cellkind::Rule:
    case Cellkind::Doublerule:
        if (line == 0)
            rule(col.start, col.start + width - 1, cell->kind == Cellkind::Rule ? 1 : 2, 0);
        return;
    case Cellkind::Text:
        if (line != 0) return;
        text = &cell->text;
        textwidth = text->width;
        break;
    case Cellkind::Block: {
        const Textblock& block = table_.blocks[std::size_t(cell->block)];
        if (line >= block.lines.size()) return;
        text = &block.lines[line];
        textwidth = block.widest;
        break;
    }
    default: return;
    }
    if (text->bytes.empty()) return;
    int room = std::max(0, width - textwidth);
    int at = col.start;
    switch (format.key) {
    case Formatkey::Right: at += room; break;
    case Formatkey::Centre: at += room / 2; break;
    case Formatkey::Alpha: at += 1; break;
    case Formatkey::Number:
        if (cell->point >= 0 && end == int(column) + 1) {
            int numbers = col.maxint + col.maxfrac;
            at += std::max(0, width - numbers) / 2 + col.maxint - cell->point;
        } else {
            at += room / 2;
        }
        break;
    default: break;
    }
    out.Put(at, text->bytes, text->width);
}

// A row of cells, on as many lines as its highest text block. A line that only the next row
// has starts in this one, as half a line reaching down.
void Renderer::Drawrow(const Datarow& row, const Datarow* next) {
    std::size_t height = 1;
    for (const Datacell& cell : row.cells)
        if (cell.kind == Cellkind::Block)
            height = std::max(height, table_.blocks[std::size_t(cell.block)].lines.size());
    Rowlines(&row, above_);
    Rowlines(next, below_);
    const std::size_t ncols = columns_.size();
    const Formatrow& format = Format(row);
    // A rule in the format meets the lines beside it on the row's first line.
    auto ruleweight = [&](std::size_t c, std::size_t line) {
        Formatkey key = Cellformat(format, c).key;
        return line != 0 ? 0 : key == Formatkey::Rule ? 1 : key == Formatkey::Doublerule ? 2 : 0;
    };
    for (std::size_t line = 0; line < height; ++line) {
        Linewriter& out = writer_.Restart();
        const bool bottom = line + 1 == height;
        int leftrule = 0; // the rule ending left of the next line
        for (std::size_t c = 0; c < ncols;) {
            int at = columns_[c].line;
            if (at >= 0) {
                // The second column of a double line in the C locale: the row's own, or
                // half of the next row's where this row has no line.
                bool second =
                    at + 1 < columns_[c].start &&
                    (At(above_, at + 1) || (bottom && !At(above_, at) && At(below_, at + 1)));
                Drawline(out, at, bottom, leftrule, second ? 0 : ruleweight(c, line));
                if (second) Drawline(out, at + 1, bottom, 0, ruleweight(c, line));
            }
            int end = Spanend(row, c);
            Drawcell(out, row, c, end, line, above_);
            leftrule = ruleweight(c, line);
            c = std::size_t(end);
        }
        if (rightline_ > 0) Drawline(out, end_ + 1, bottom, leftrule, 0);
        Emit(out.Line());
    }
}

// The vertical line at output column at in a row of cells (above_) over the row below
// (below_); bottom: on the row's last line. left and right: the weights of rules in the
// format that end at the line.
void Renderer::Drawline(Linewriter& out, int at, bool bottom, int left, int right) const {
    int own = At(above_, at);
    int next = bottom ? At(below_, at) : 0;
    if (own)
        out.Putbox(at, own, std::max(own, next), left, right, utf8_);
    else if (next)
        out.Putbox(at, 0, next, left, right, utf8_);
}

void Renderer::Run() {
    if (table_.rows.empty()) {
        host_.Gap(); // an empty table still ends the paragraph before it
        return;
    }
    utf8_ = host_.Utf8();
    boxed_ = options_.box || options_.allbox || options_.doublebox;
    Setcolumns();
    if (columns_.empty()) return;
    if (boxed_) leftline_ = rightline_ = options_.doublebox ? 2 : 1;
    lined_ |= boxed_;
    Measure();
    Fillblocks();
    Expand();
    Refillblocks();
    Place();

    host_.Gap();
    const Datarow* first = nullptr;
    const Datarow* last = nullptr;
    for (const Datarow& row : table_.rows) {
        if (row.kind != Rowkind::Cells) continue;
        if (first == nullptr) first = &row;
        last = &row;
    }
    int frame = options_.doublebox && utf8_ ? 2 : 1;
    if (boxed_) {
        bool twice = options_.doublebox && !utf8_;
        Drawrule(frame, nullptr, first, nullptr, twice ? Ruleplace::Outerframe : Ruleplace::Frame);
        if (twice) Drawrule(1, nullptr, first, nullptr, Ruleplace::Frame);
    }
    const std::size_t nrows = table_.rows.size();
    std::vector<const Datarow*> nextcells(nrows + 1, nullptr); // the first row of cells from r
    for (std::size_t r = nrows; r-- > 0;) {
        const Datarow& row = table_.rows[r];
        nextcells[r] = row.kind == Rowkind::Cells ? &row : nextcells[r + 1];
    }
    const Datarow* previous = nullptr; // the last row of cells drawn
    for (std::size_t r = 0; r < nrows; ++r) {
        const Datarow& row = table_.rows[r];
        const Datarow* next = nextcells[r + 1];
        if (row.kind != Rowkind::Cells) {
            // A rule row has the lines of the row of cells after it (before it at the end):
            // a rule below it crosses them.
            const Datarow* above = nullptr;
            if (r > 0) {
                const Datarow& before = table_.rows[r - 1];
                above = before.kind == Rowkind::Cells ? &before : next ? next : previous;
            }
            Drawrule(row.kind == Rowkind::Rule ? 1 : 2, above, next, nullptr);
            continue;
        }
        Drawrow(row, next);
        previous = &row;
        if (options_.allbox && next != nullptr) Drawrule(1, &row, next, next);
    }
    if (boxed_) {
        bool twice = options_.doublebox && !utf8_;
        if (twice) Drawrule(1, last, nullptr, nullptr, Ruleplace::Frame);
        Drawrule(frame, last, nullptr, nullptr, twice ? Ruleplace::Outerframe : Ruleplace::Frame);
    }
}

} // namespace

void Rendertable(Tabledata& table, Tablehost& host) {
    Renderer(table, host).Run();
}

} // namespace norva
