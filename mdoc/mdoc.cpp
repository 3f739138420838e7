// The entry of the stage: input lines sorted into macro lines and text lines.
#include "mdoc/mdoc.h"

#include <algorithm>
#include <string>

#include "mdoc/context.h"

namespace norva {

namespace {

using mdoc::Context;
using mdoc::Mac;

// The widest line of a display that is kept whole as one word of the text pass.
constexpr int Maxwhole = 200;

bool Isblankline(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// Whether the arguments end in closing delimiters that hold a sentence end (quoted ones do
// not, as with mandoc).
bool Sentenceargs(const mdoc::Args& args) {
    bool ends = false;
    for (std::size_t i = args.Size(); i-- > 0;) {
        if (args[i].quoted || mdoc::Delimof(args[i]) != mdoc::Delim::Close) break;
        if (mdoc::closesSentence(args[i])) ends = true;
    }
    return ends;
}

void Endline(Context& c) {
    if (c.inhead && c.headopen == 0) mdoc::Endhead(c);
    if (c.endbreak) {
        c.out.Break();
        c.endbreak = false;
    }
    if (c.endindent >= 0) {
        c.out.Indent(c.endindent);
        c.endindent = -1;
    }
}

void Macroline(Context& c, Mac mac, std::string_view rest) {
    if (mac != Mac::Dd && mac != Mac::Dt && mac != Mac::Os) {
        mdoc::Checkprologue(c);
        c.started = true;
    }
    const mdoc::Block* list = c.Innermost(Mac::Bl);
    bool tabs = mac == Mac::It && list && list->type == mdoc::Listtype::Column;
    std::string_view text = mdoc::Stripcomment(rest);
    if (tabs) text.remove_prefix(std::min(text.size(), text.find_first_not_of(" \t")));
    // A paragraph macro where a column list has no item is the text of a row, as with mandoc.
    bool row = false;
    if (list && (mdoc::Info(mac).flags & mdoc::Callable))
        mdoc::Implicitrow(c, 1);
    else if (list && (mac == Mac::Pp || mac == Mac::Lp))
        row = mdoc::Implicitrow(c, 1);
    c.args.Parse(text, tabs);
    c.first = row ? Mac::It : mac;
    c.pos = 0;
    c.end = c.args.Size();
    c.literalargs = false;
    c.out.Keep(c.nmblock || c.Innermost(Mac::Bk));
    c.linestart = true;
    if (row)
        c.Wordof(mdoc::Info(mac).name, 'R');
    else
        c.Call(mac);
    c.Rest();
    Endline(c);
    c.out.Endinput((Sentenceargs(c.args) || c.forceeos) && !c.noeos);
    c.forceeos = c.noeos = false;
}

// The width of a line of a display with its tabs expanded to stops every 8 columns; with
// build, the line as one word in c.scratch: blanks and tabs become \~ .
int Tabbedwidth(Context& c, std::string_view line, bool build) {
    int column = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] != '\t') continue;
        std::string_view piece = line.substr(start, i - start);
        column += c.out.Host().Width(piece);
        if (build) mdoc::Appendword(c.scratch, piece, true);
        if (i < line.size()) {
            int blanks = 8 - column % 8;
            column += blanks;
            for (int k = 0; build && k < blanks; ++k) c.scratch += "\\~";
        }
        start = i + 1;
    }
    return column;
}

// A text line that is a row of a column list: its tabs separate the cells.
void Rowline(Context& c, std::string_view line) {
    c.out.Keep(false);
    for (std::size_t start = 0;;) {
        std::size_t tab = line.find('\t', start);
        std::string_view cell =
            line.substr(start, tab == std::string_view::npos ? tab : tab - start);
        if (!cell.empty()) {
            c.scratch.clear();
            mdoc::Appendtext(c.scratch, cell);
            c.out.Text(c.scratch);
        }
        if (tab == std::string_view::npos) break;
        mdoc::Cellbreak(c);
        start = tab + 1;
    }
    Endline(c);
    c.out.Endinput(mdoc::Sentenceend(line).language);
}

void Textline(Context& c, std::string_view line) {
    mdoc::Checkprologue(c);
    c.synprev = Mac::None;
    c.started = true;
    c.first = Mac::None;
    if (!c.blocks.empty() && c.blocks.back().type == mdoc::Listtype::Column && !Isblankline(line) &&
        mdoc::Implicitrow(c, 1 + int(std::count(line.begin(), line.end(), '\t')))) {
        Rowline(c, line);
        return;
    }
    c.out.Keep(false);
    c.scratch.clear();
    if (!c.out.Filling()) {
        if (Isblankline(line)) {
            c.out.Emptyline();
            return;
        }
        // A line wider than the page is written whole, as one word (that the text pass can
        // hold).
        int room = c.out.Host().Linelength() - c.out.Indent();
        int width = Tabbedwidth(c, line, false);
        if (width > room && width < Maxwhole)
            Tabbedwidth(c, line, true);
        else
            c.scratch = line;
    } else {
        if (Isblankline(line)) {
            c.out.Space();
            return;
        }
        mdoc::Appendtext(c.scratch, line);
    }
    c.out.Text(c.scratch);
    Endline(c);
    c.out.Endinput(mdoc::Sentenceend(line).language);
}

// The host attached to the writer for one call, and the one before it given back at its end.
class Hostattached {
  public:
    Hostattached(mdoc::Writer& out, Mdochost& host) : out_(out), before_(out.Attach(host)) {}
    ~Hostattached() { out_.Restore(before_); }
    Hostattached(const Hostattached&) = delete;
    Hostattached& operator=(const Hostattached&) = delete;

  private:
    mdoc::Writer& out_;
    Mdochost* before_;
};

} // namespace

Mdoc::Mdoc() : context(std::make_unique<Context>()) {}

Mdoc::~Mdoc() = default;

bool Mdoc::Ismacroline(std::string_view line) {
    if (line.empty() || (line[0] != '.' && line[0] != '\'')) return false;
    return mdoc::Findmacro(mdoc::Splitname(line).name) != Mac::None;
}

void Mdoc::Line(std::string_view line, Mdochost& host) {
    Context& c = *context;
    const Hostattached attached(c.out, host);
    c.out.Startadjust(); // the right margin stays ragged, as with mandoc
    if (!line.empty() && (line[0] == '.' || line[0] == '\'')) {
        mdoc::Macroname name = mdoc::Splitname(line);
        if (name.name.empty() || name.name.substr(0, 2) == "\\\"") return;
        Mac mac = mdoc::Findmacro(name.name);
        if (mac == Mac::None) {
            std::string message = "unknown macro ";
            message += name.name;
            c.Warn(message);
            return;
        }
        Macroline(c, mac, name.rest);
        return;
    }
    if (Isblankline(line)) {
        Textline(c, line);
        return;
    }
    std::string_view text = mdoc::Stripcomment(line);
    if (!text.empty()) Textline(c, text); // else a comment line
}

void Mdoc::Flush(Mdochost& host) {
    const Hostattached attached(context->out, host);
    context->out.Flush();
}

void Mdoc::End(Mdochost& host) {
    Context& c = *context;
    const Hostattached attached(c.out, host);
    mdoc::Endall(c, "at the end of the document");
    c.out.Break();
    // The formatter's layout as the next document expects it.
    c.out.Indent(0);
    c.out.Tabwidth(5);
    c.out.Fill(true);
    c.out.Adjust(mdoc::Writer::Adjustment::both);
    c.out.Flush();
}

} // namespace norva
