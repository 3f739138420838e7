// Sections and paragraphs (Sh, Ss, Pp), displays (Bd, D1, Dl), keeps (Bk) and font blocks (Bf).
#include "mdoc/context.h"

namespace norva::mdoc {

namespace {

Section Sectionof(std::string_view heading) {
    if (heading == "NAME") return Section::Name;
    if (heading == "SYNOPSIS") return Section::Synopsis;
    if (heading == "LIBRARY") return Section::Library;
    if (heading == "SEE ALSO") return Section::Seealso;
    if (heading == "AUTHORS") return Section::Authors;
    return Section::Other;
}

// Sh and Ss: every open block ends; the heading is written in bold at its indent.
void Heading(Context& c, Mac mac) {
    if (!c.More()) { // left out entirely, as with mandoc
        std::string message(Info(mac).name);
        message += " without a heading: it is left out";
        c.Warn(message);
        return;
    }
    Endall(c, mac == Mac::Sh ? "before Sh" : "before Ss");
    c.unfilledleak = false;
    if (mac == Mac::Sh) {
        c.out.Tabwidth(5);
        c.inbody = true;
        std::string heading;
        for (std::size_t i = c.pos; i < c.end; ++i) {
            if (i > c.pos) heading += ' ';
            heading += c.args[i].text;
        }
        c.sect = Sectionof(heading);
        if (c.sect == Section::Authors) {
            c.ansplit = -1;
            c.anseen = false;
        }
    }
    c.synprev = Mac::None;
    c.out.Break();
    c.out.Space();
    c.out.Indent(mac == Mac::Sh ? 0 : Subindent);
    c.out.Keep(false);
    c.out.Fill(true);
    char font = c.out.Basefont();
    c.out.Basefont('B');
    c.hyphenbreaks = true;
    c.Rest();
    c.hyphenbreaks = false;
    c.out.Basefont(font);
    c.out.Break();
    c.out.Indent(Textindent);
    c.out.Adjust(Writer::Adjustment::left); // the right margin stays ragged, as with mandoc
    c.out.Nospaceyet();
}

bool Displaytype(std::string_view arg) {
    return arg == "-literal" || arg == "-unfilled" || arg == "-filled" || arg == "-ragged" ||
           arg == "-centered";
}

// Bd -type [-offset width] [-compact]. As with mandoc, the options are read up to the first
// argument that is none; without any, the display is left out and its lines are text.
void Display(Context& c) {
    std::string_view type;
    int offset = 0;
    bool compact = false, any = false;
    while (c.pos < c.end) {
        std::string_view arg = c.args[c.pos].text;
        if (arg == "-offset") {
            ++c.pos;
            std::string_view width = c.More() ? c.args[c.pos++].text : std::string_view("0n");
            offset = width == "indent-two" ? 2 * Displayindent : Widthof(c, width);
        } else if (arg == "-compact") {
            ++c.pos;
            compact = true;
        } else if (Displaytype(arg)) {
            ++c.pos;
            if (type.empty()) type = arg;
        } else if (arg == "-file") {
            c.Warn("Bd -file is not supported: the file is left out");
            c.pos += c.pos + 1 < c.end ? 2 : 1;
        } else {
            c.scratch2 = "Bd: ";
            c.scratch2 += arg;
            c.scratch2 += " is no option: it and the arguments after it are left out";
            c.Warn(c.scratch2);
            c.pos = c.end;
            break;
        }
        any = true;
    }
    c.blocks.push_back(c.Newblock(Mac::Bd));
    if (!any) {
        c.Warn("Bd without arguments: the display is left out");
        c.blocks.back().discarded = true;
        return;
    }
    if (type.empty()) {
        c.Warn("Bd without a display type: -ragged taken");
        type = "-ragged";
    }
    c.blocks.back().literal = type == "-literal" || type == "-unfilled";
    if (compact)
        c.out.Break();
    else
        c.out.Space();
    c.out.Indent(c.out.Indent() + offset);
    // A centred display is filled, each line in the middle, as with mandoc.
    c.out.Fill(type == "-filled" || type == "-ragged" || type == "-centered");
    if (type == "-centered") c.out.Adjust(Writer::Adjustment::center);
    // As with mandoc, a literal display has tab stops every 8 columns, and the text after it
    // keeps them up to the next section.
    if (type == "-literal") c.out.Tabwidth(8);
}

} // namespace

bool Endblock(Context& c, Mac opener, Mac closer) {
    Block* block = c.Innermost(opener, true);
    if (!block) {
        std::string message(Info(closer).name);
        message += " without ";
        message += Info(opener).name;
        c.Warn(message);
        return false;
    }
    std::size_t index = std::size_t(block - c.blocks.data());
    if (c.Haschildren(index)) {
        block->pending = true;
        Mac child = Mac::None;
        if (c.blocks.size() > index + 1) child = c.blocks[index + 1].macro;
        // The text after the end of a display begins a new line, as with mandoc.
        if (child != Mac::None && opener == Mac::Bd) c.out.Break();
        for (const Openenclosure& open : c.enclosures)
            if (child == Mac::None && open.depth > index) child = Enclosureopener(open.kind);
        std::string message(Info(closer).name);
        message += " inside ";
        message += Info(child).name;
        message += ": ";
        message += Info(opener).name;
        message += " of line ";
        message += std::to_string(block->line);
        message += " ends with it";
        c.Warn(message);
        return false;
    }
    if (c.inhead) Endhead(c);
    c.Closetop();
    c.Closepending();
    return true;
}

void Endall(Context& c, std::string_view closer) {
    if (c.inhead) {
        if (c.headblock >= 0) c.Closeto(std::size_t(c.headblock) + 1, closer);
        Endhead(c);
    }
    Endreferences(c);
    Endfunction(c, closer);
    Endnmblock(c);
    c.Closeto(0, closer);
}

namespace {

// D1 and Dl: the rest of the line, indented, on lines of its own.
void Oneline(Context& c) {
    // No block is pushed: endindent holds the old indent until the line ends. The arguments stay
    // at c.pos for the caller to run.
    c.out.Break();
    c.endbreak = true;
    c.endindent = c.out.Indent();
    c.out.Indent(c.out.Indent() + Displayindent);
}

char Fontarg(std::string_view arg) {
    if (arg == "-emphasis" || arg == "Em") return 'I';
    if (arg == "-symbolic" || arg == "Sy") return 'B';
    return 'R';
}

} // namespace

void Sections(Context& c, Mac mac) {
    switch (mac) {
    case Mac::Sh:
    case Mac::Ss: Heading(c, mac); break;
    default:
        c.Noarguments(mac);
        if (c.inhead) Endhead(c);
        c.out.Space();
        c.functionargs = 0; // an argument after it takes no comma, as with mandoc
        break;
    }
}

void Displays(Context& c, Mac mac) {
    if ((mac == Mac::Bd || mac == Mac::Bk || mac == Mac::Bf) && !c.Roomforblock()) return;
    switch (mac) {
    case Mac::Bd: Display(c); break;
    case Mac::Ed:
        c.Noarguments(mac);
        Endblock(c, Mac::Bd, mac);
        break;
    case Mac::D1:
    case Mac::Dl: Oneline(c); break;
    case Mac::Bk:
        c.blocks.push_back(c.Newblock(Mac::Bk));
        if (c.More() && c.Next().text == "-words") ++c.pos;
        c.Excess(mac);
        break;
    case Mac::Ek:
        c.Noarguments(mac);
        Endblock(c, Mac::Bk, mac);
        break;
    case Mac::Bf:
        c.blocks.push_back(c.Newblock(Mac::Bf));
        if (c.More()) c.out.Basefont(Fontarg(c.args[c.pos++].text));
        c.Excess(mac);
        break;
    case Mac::Ef:
        c.Noarguments(mac);
        Endblock(c, Mac::Bf, mac);
        break;
    default: break;
    }
}

void Closeblock(Context& c, Block& block) {
    if (block.macro == Mac::Bl && block.cell >= 0) {
        block.cell = -1;
        c.out.Clearpad();
    }
    if ((block.macro == Mac::Bl || block.macro == Mac::Bd) && !block.discarded) c.out.Break();
    c.out.Fill(block.filling && !c.unfilledleak);
    c.out.Adjust(block.adjusting);
    c.out.Indent(block.indent);
    c.out.Keep(block.keeping);
    c.out.Basefont(block.font);
}

} // namespace norva::mdoc
