// Data rows: cells, rules, text blocks and the requests met between rows.
#include "table/data.h"
#include "base/chars.h"

#include <string_view>

namespace norva {
namespace {

// The index just past the escape sequence whose backslash is at text[i].
std::size_t Skipescape(std::string_view text, std::size_t i) {
    std::size_t n = text.size();
    if (++i >= n) return n;
    char c = text[i++];
    auto argument = [&]() {
        if (i >= n) return;
        if (text[i] == '(') {
            i = std::min(n, i + 3);
        } else if (text[i] == '[') {
            std::size_t close = text.find(']', i);
            i = close == std::string_view::npos ? n : close + 1;
        } else {
            ++i;
        }
    };
    switch (c) {
    case '(': i = std::min(n, i + 2); break;
    case '[':
        --i;
        argument();
        break;
    case 'f':
    case 'F':
    case 'n':
    case '*':
    case '$':
    case 'g':
    case 'k':
    case 'm':
    case 'M':
    case 'Y':
    case 'V':
        if (c == 'n' && i < n && (text[i] == '+' || text[i] == '-')) ++i;
        argument();
        break;
    case 's':
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        if (i < n && (text[i] == '(' || text[i] == '[')) {
            argument();
        } else {
            for (int k = 0; k < 2 && i < n && isDigit(text[i]); ++k) ++i;
        }
        break;
    case 'h':
    case 'v':
    case 'w':
    case 'o':
    case 'b':
    case 'l':
    case 'L':
    case 'D':
    case 'X':
    case 'x':
    case 'N':
    case 'R':
    case 'Z':
    case 'A':
    case 'B':
    case 'C':
    case 'S':
    case 'H': {
        if (i >= n) break;
        char delimiter = text[i++];
        std::size_t close = text.find(delimiter, i);
        i = close == std::string_view::npos ? n : close + 1;
        break;
    }
    default: break;
    }
    return i;
}

// Where a numeric cell aligns, as a byte index: at \&, else at the last decimal point with
// a digit after it, else just after the last digit; -1 when the text holds no digit.
int Alignpoint(std::string_view text, char decimalpoint) {
    int mark = -1, point = -1, digit = -1;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\\') {
            if (i + 1 < text.size() && text[i + 1] == '&') mark = int(i);
            i = Skipescape(text, i);
            continue;
        }
        if (isDigit(c)) digit = int(i);
        if (c == decimalpoint && i + 1 < text.size() && isDigit(text[i + 1])) point = int(i);
        ++i;
    }
    if (mark >= 0) return mark;
    if (point >= 0) return point;
    return digit >= 0 ? digit + 1 : -1;
}

std::string_view Trimmed(std::string_view text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The request name of a control line (".sp 2" gives "sp").
std::string_view Requestname(std::string_view line) {
    std::size_t i = 1;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    return line.substr(start, i - start);
}

// Whether a request met among the rows goes to the formatter: not those that would move
// down the page, nor comments, nor .TH (the end of a table's header) and .TS.
bool Passed(std::string_view name) {
    static constexpr std::string_view kept[] = {"TH", "TS", "sp", "br", "bp", "ne"};
    if (name.empty() || name[0] == '\\') return false;
    for (std::string_view request : kept)
        if (name == request) return false;
    return true;
}

bool Iscontrol(std::string_view line) {
    return !line.empty() && (line[0] == '.' || line[0] == '\'') &&
           !(line.size() > 1 && isDigit(line[1]));
}

class Datareader {
  public:
    Datareader(const std::vector<Tableline>& lines, Tabledata& table, Tablehost& host)
        : lines_(lines), table_(table), host_(host) {}

    void Read(std::size_t first, int section);

  private:
    void Newsection(std::size_t& i);
    void Measureformats(std::size_t from);
    int Takeformat();
    void Readrow(std::size_t& i, std::string_view text);
    void Fillcell(Datacell& cell, std::string_view field, const Formatcell& format);
    std::size_t Readblock(std::size_t i, Datacell& cell, std::string_view& rest);

    const std::vector<Tableline>& lines_;
    Tabledata& table_;
    Tablehost& host_;
    std::size_t next_ = 0;  // the format row the next data row takes
    std::size_t width_ = 0; // the most cells in a format row
    int lastcells_ = -1;    // the format row taken last, repeated past the section's end
};

void Datareader::Measureformats(std::size_t from) {
    for (std::size_t r = from; r < table_.formats.size(); ++r)
        width_ = std::max(width_, table_.formats[r].cells.size());
}

void Datareader::Read(std::size_t first, int section) {
    table_.rows.reserve(lines_.size() - std::min(first, lines_.size()));
    next_ = std::size_t(section);
    Measureformats(0);
    for (std::size_t i = first; i < lines_.size(); ++i) {
        std::string_view text = lines_[i].text;
        if (Iscontrol(text)) {
            std::string_view name = Requestname(text);
            if (name == "T&")
                Newsection(i);
            else if (Passed(name))
                host_.Request(text);
            continue;
        }
        std::string_view data = Uncommented(text);
        if (data.empty() && !text.empty()) continue; // a line holding only a comment
        std::string_view bare = data.substr(0, data.find_last_not_of(" \t") + 1);
        if (bare == "_" || bare == "=") {
            Datarow& row = table_.rows.emplace_back();
            row.kind = bare == "_" ? Rowkind::Rule : Rowkind::Doublerule;
            row.lineno = lines_[i].lineno;
            continue;
        }
        Readrow(i, data);
    }
}

// .T&: the format lines that follow replace the format from the next data row on. Without
// a period to end them they are data, under the format in force.
void Datareader::Newsection(std::size_t& i) {
    const std::size_t start = table_.formats.size();
    const std::size_t at = i;
    bool ended = false;
    std::vector<Tablewarning> warnings;
    while (!ended && i + 1 < lines_.size()) {
        ++i;
        ended = Readformat(Uncommented(lines_[i].text), lines_[i].lineno, table_.formats, warnings);
    }
    if (!ended) {
        host_.Warn("table format after .T& does not end in a period: ignored", lines_[at].lineno);
        table_.formats.resize(start);
        i = at;
        return;
    }
    for (const Tablewarning& warning : warnings) host_.Warn(warning.message, warning.lineno);
    if (table_.formats.size() > start) {
        next_ = start;
        lastcells_ = -1;
        Measureformats(start);
    }
}

// The format row of the next data row. Rule rows of the format are drawn as they are met.
int Datareader::Takeformat() {
    auto& formats = table_.formats;
    while (next_ < formats.size() && formats[next_].Isrule() &&
           formats[next_].cells.size() >= width_) {
        Datarow& row = table_.rows.emplace_back();
        row.kind =
            formats[next_].cells[0].key == Formatkey::Rule ? Rowkind::Rule : Rowkind::Doublerule;
        row.lineno = formats[next_].lineno;
        ++next_;
    }
    if (next_ < formats.size()) {
        lastcells_ = int(next_++);
    } else if (lastcells_ < 0) {
        formats.emplace_back(); // a format of rules alone: plain left columns
        next_ = formats.size();
        lastcells_ = int(formats.size() - 1);
    }
    return lastcells_;
}

void Datareader::Readrow(std::size_t& i, std::string_view text) {
    const int lineno = lines_[i].lineno;
    const int format = Takeformat();
    Datarow& row = table_.rows.emplace_back();
    row.format = format;
    row.lineno = lineno;
    const char tab = table_.options.tab;
    std::size_t column = 0;
    bool warned = false;
    while (true) {
        std::size_t end = text.find(tab);
        std::string_view field = text.substr(0, end);
        std::string_view rest =
            end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const Formatrow& formatrow = table_.formats[std::size_t(format)];
        while (column < formatrow.cells.size() && formatrow.cells[column].key == Formatkey::Span)
            ++column;
        bool last = end == std::string_view::npos;
        if (column >= formatrow.cells.size() && last && Trimmed(field).empty()) break;
        if (column >= formatrow.cells.size() && !warned) {
            host_.Warn("table row has more cells than its format: extra columns added",
                       lines_[i].lineno);
            warned = true;
        }
        if (row.cells.size() <= column) row.cells.resize(column + 1);
        Datacell& cell = row.cells[column];
        cell.lineno = lines_[i].lineno;
        if (last && Trimmed(field) == "T{") {
            i = Readblock(i, cell, rest);
            Formatkey key = Cellformat(formatrow, column).key;
            if (key == Formatkey::Down || key == Formatkey::Rule || key == Formatkey::Doublerule)
                cell.kind = Cellkind::Empty; // the format draws this cell: the block is dropped
            if (rest.empty()) break;
            text = rest;
        } else {
            Fillcell(cell, field, Cellformat(formatrow, column));
            if (last) break;
            text = rest;
        }
        ++column;
    }
}

// Reads the block after the T{ on line i; returns the line of its T}, with what follows the
// T} (more cells) in rest.
std::size_t Datareader::Readblock(std::size_t i, Datacell& cell, std::string_view& rest) {
    cell.kind = Cellkind::Block;
    cell.block = int(table_.blocks.size());
    std::string& block = table_.blocks.emplace_back().text;
    rest = {};
    const int lineno = lines_[i].lineno;
    const std::size_t first = i + 1;
    while (++i < lines_.size()) {
        std::string_view text = lines_[i].text;
        if (text.substr(0, 2) == "T}") {
            rest = text.substr(2);
            if (!rest.empty() && rest[0] == table_.options.tab)
                rest.remove_prefix(1);
            else
                rest = {};
            return i;
        }
        if (i > first) block += '\n';
        block += text;
    }
    host_.Warn("table text block T{ is not closed by T}", lineno);
    return lines_.size() - 1;
}

void Datareader::Fillcell(Datacell& cell, std::string_view field, const Formatcell& format) {
    if (table_.options.nospaces) field = Trimmed(field);
    if (field.empty() || format.key == Formatkey::Rule || format.key == Formatkey::Doublerule ||
        format.key == Formatkey::Down) {
        return;
    }
    if (field == "\\_" || field == "_") {
        cell.kind = Cellkind::Rule;
    } else if (field == "\\=" || field == "=") {
        cell.kind = Cellkind::Doublerule;
    } else if (field == "\\^") {
        cell.kind = Cellkind::Down;
    } else {
        cell.kind = Cellkind::Text;
        int point =
            format.key == Formatkey::Number ? Alignpoint(field, table_.options.decimalpoint) : -1;
        if (point < 0) {
            cell.text = host_.Cell(field, format.font);
        } else {
            // Two pieces, so that the point's column is known; the font runs on across them.
            cell.text = host_.Cell(field.substr(0, std::size_t(point)), format.font);
            cell.point = cell.text.width;
            Tablepiece right = host_.Cell(field.substr(std::size_t(point)), format.font);
            cell.text.bytes += right.bytes;
            cell.text.width += right.width;
        }
    }
}

} // namespace

// The line without its comment (\" or \# to the end).
std::string_view Uncommented(std::string_view text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '\\') continue;
        if (text[i + 1] == '"' || text[i + 1] == '#') return text.substr(0, i);
        ++i;
    }
    return text;
}

const Formatcell& Cellformat(const Formatrow& row, std::size_t column) {
    static const Formatcell plain;
    return column < row.cells.size() ? row.cells[column] : plain;
}

void Readdata(const std::vector<Tableline>& lines, std::size_t first, int section, Tabledata& table,
              Tablehost& host) {
    Datareader(lines, table, host).Read(first, section);
}

} // namespace norva
