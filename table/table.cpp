// The table stage: options, format, data, then the layout.
#include "table/table.h"

#include "table/data.h"
#include "table/layout.h"
#include "table/options.h"
#include "table/render.h"

namespace norva {
namespace {

// Without a format the lines are shown as they are: every field a plain left column.
void Plainformat(const std::vector<Tableline>& lines, std::size_t first, Tabledata& table) {
    std::size_t fields = 1;
    for (std::size_t i = first; i < lines.size(); ++i) {
        std::size_t count = 1;
        // Each tab adds a field, so a line with two tabs gives three. The line with the most
        // fields sets the size of the row, which has at least one cell even without lines.
        for (char c : lines[i].text) count += c == table.options.tab;
        fields = std::max(fields, count);
    }
    Formatrow& row = table.formats.emplace_back();
    row.cells.resize(fields);
}

// The leading '.' or '\'' is dropped first, so .\" and '\" count as comments just as a bare \" or
// \# does. Blanks before the backslash are not skipped.
bool Iscomment(std::string_view text) {
    if (!text.empty() && (text[0] == '.' || text[0] == '\'')) text.remove_prefix(1);
    return text.substr(0, 2) == "\\\"" || text.substr(0, 2) == "\\#";
}

// The lines without those that hold only a comment, in kept when there are such lines.
const std::vector<Tableline>& Withoutcomments(const std::vector<Tableline>& lines,
                                              std::vector<Tableline>& kept) {
    std::size_t first = 0;
    while (first < lines.size() && !Iscomment(lines[first].text)) ++first;
    // The result refers to lines itself, uncopied, or to kept, so both must outlive it.
    if (first == lines.size()) return lines;
    kept.assign(lines.begin(), lines.begin() + long(first));
    for (std::size_t i = first; i < lines.size(); ++i)
        if (!Iscomment(lines[i].text)) kept.push_back(lines[i]);
    return kept;
}

} // namespace

void Runtable(const std::vector<Tableline>& source, Tablehost& host, bool endmissing) {
    std::vector<Tableline> kept;
    const std::vector<Tableline>& lines = Withoutcomments(source, kept);
    if (endmissing) {
        // Names the line before the first source line: 10 when source starts at 11. Leading
        // comments may already be gone from lines, hence source.
        int lineno = source.empty() ? 0 : source.front().lineno - 1;
        host.Warn(".TS without .TE: the table runs to the end of the input", lineno);
    }
    Tabledata table;
    std::size_t first = 0;
    if (!lines.empty() &&
        Readoptions(Uncommented(lines[0].text), lines[0].lineno, table.options, host))
        first = 1;
    // Held back until the format is known to have ended; the plain layout below drops them.
    std::vector<Tablewarning> warnings;
    bool ended = false;
    std::size_t data = first;
    while (!ended && data < lines.size()) {
        ended =
            Readformat(Uncommented(lines[data].text), lines[data].lineno, table.formats, warnings);
        ++data;
    }
    if (ended && !table.formats.empty()) {
        for (const Tablewarning& warning : warnings) host.Warn(warning.message, warning.lineno);
    } else {
        if (first < lines.size())
            host.Warn("table without a format line ending in a period: its lines are shown "
                      "as plain columns",
                      lines[first].lineno);
        // Rows read so far go, and the options return to their defaults except for the tab
        // character, by which Plainformat counts fields.
        table.formats.clear();
        char tab = table.options.tab;
        table.options = Tableoptions();
        table.options.tab = tab;
        Plainformat(lines, first, table);
        // Lines already tried as format are shown as data too.
        data = first;
    }
    Readdata(lines, data, 0, table, host);
    Rendertable(table, host);
}

} // namespace norva
