// Lists: Bl, It, Ta and El of every type, and the widths given to -width and -offset.
#include <cctype>

#include "mdoc/context.h"

namespace norva::mdoc {

namespace {

struct Typename {
    std::string_view name;
    Listtype type;
};

constexpr Typename Types[] = {
    {"-bullet", Listtype::Bullet}, {"-column", Listtype::Column}, {"-dash", Listtype::Dash},
    {"-diag", Listtype::Diag},     {"-enum", Listtype::Enum},     {"-hang", Listtype::Hang},
    {"-hyphen", Listtype::Dash},   {"-inset", Listtype::Inset},   {"-item", Listtype::Item},
    {"-ohang", Listtype::Ohang},   {"-tag", Listtype::Tag},
};

// Matches the whole word, hyphen and case included; "-dash" and "-hyphen" give the same type.
Listtype Typeof(std::string_view arg) {
    for (const Typename& row : Types)
        if (row.name == arg) return row.type;
    return Listtype::None;
}

// The distance from the heads to the bodies when the list gives no -width.
int Defaultwidth(Listtype type) {
    // Begin uses these values as they are, whereas a given -width gets two columns added; the gap
    // after the head is already part of them.
    switch (type) {
    case Listtype::Bullet:
    case Listtype::Dash: return 4;
    case Listtype::Enum: return 5;
    case Listtype::Tag:
    case Listtype::Hang: return 8;
    default: return 0;
    }
}

// A scaled width such as 4n, 1.5i or 2m, in columns; -1 when the text is none.
int Scaledwidth(std::string_view text) {
    std::size_t i = 0;
    double value = 0;
    bool digits = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        value = value * 10 + (text[i++] - '0');
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
            value += (text[i] - '0') * scale;
            scale /= 10;
            digits = true;
        }
    }
    // Exactly one unit letter must end the text. "4" and "4nn" both give -1, and Widthof then
    // measures them as plain text.
    if (!digits || i + 1 != text.size()) return -1;
    switch (text[i]) {
    case 'n':
    case 'm':
    case 'M': return int(value);
    // An inch is ten columns, so 1.5i gives 15. The conversions to int drop the fraction: 2.5n
    // gives 2.
    case 'i': return int(value * 10);
    case 'c': return int(value * 10 / 2.54);
    case 'P': return int(value * 10 / 6);
    case 'p': return int(value * 10 / 72 + 0.5);
    case 'u': return int(value / 24);
    case 'v': return int(value);
    default: return -1;
    }
}

Block* Currentlist(Context& c) {
    // The pointer goes into c.blocks, so it must be taken again after blocks are added or closed.
    return c.Innermost(Mac::Bl);
}

// Bl -type [-width w] [-offset o] [-compact] [column ...]
void Begin(Context& c) {
    Block block = c.Newblock(Mac::Bl);
    int width = -1, offset = 0;
    for (; c.pos < c.end; ++c.pos) {
        std::string_view arg = c.args[c.pos].text;
        // A quoted word is never a list type, so a column may be headed "-tag". Only the first
        // type counts; later ones are passed over.
        Listtype type = c.args[c.pos].quoted ? Listtype::None : Typeof(arg);
        if (type != Listtype::None && block.type == Listtype::None) {
            block.type = type;
        } else if (arg == "-width" && c.pos + 1 < c.end) {
            // The increment steps over the value, so the loop does not read it as an argument of
            // its own. A -width at the very end has no value and is ignored.
            width = Widthof(c, c.args[++c.pos].text);
        } else if (arg == "-offset" && c.pos + 1 < c.end) {
            offset = Widthof(c, c.args[++c.pos].text);
        } else if (arg == "-compact") {
            block.compact = true;
        } else if (block.type == Listtype::Column && (c.args[c.pos].quoted || arg[0] != '-')) {
            // Each column is its sample text plus a gap of four: "Name" makes a column of 8.
            // Samples count only after -column has set the type.
            block.columns.push_back(c.out.Host().Width(arg) + 4);
        }
    }
    if (block.type == Listtype::None) {
        c.Warn("Bl without a list type: -item taken");
        block.type = Listtype::Item;
    }
    block.base = c.out.Indent() + offset;
    if (block.type == Listtype::Column) c.out.Adjust(false); // the cells keep their columns
    // With -width 10 the body starts 12 columns in, which leaves two blanks after a head of full
    // width.
    block.width = width >= 0 ? width + 2 : Defaultwidth(block.type);
    c.blocks.push_back(std::move(block));
}

void Endrow(Context& c, Block& list) {
    // A negative cell means that no row is open.
    if (list.cell < 0) return;
    c.out.Break();
    list.cell = -1;
}

// The cells of a column list item on its own line: one more than its cell separators.
int Cellsonline(const Context& c) {
    int cells = 1;
    for (std::size_t i = c.pos; i < c.end; ++i)
        if (c.args[i].tab || (!c.args[i].quoted && c.args[i].text == "Ta")) ++cells;
    return cells;
}

// Item has already counted this row, so items is 1 for the first one, and only that one gets space
// before it.
void Row(Context& c, Block& list) {
    if (list.items == 1 && !list.compact)
        c.out.Space();
    else
        c.out.Break();
    int cells = Cellsonline(c);
    // Lines that wrap belong to the last cell, so the indent is the start of that cell's column.
    // With base 0, columns 8 and 10 and three cells, it is 18, while the row itself starts at 0.
    // Cells beyond the declared columns add nothing.
    int last = std::min<int>(cells - 1, int(list.columns.size()));
    int indent = list.base;
    for (int i = 0; i < last; ++i) indent += list.columns[std::size_t(i)];
    c.out.Indent(indent);
    c.out.Tempindent(list.base);
    list.cell = 0;
    list.cellstart = list.base;
    c.out.Startmeasure();
}

// Ta: the cell ends; the next begins at its column, on the same line when the cell left room.
void Nextcell(Context& c) {
    Block* list = Currentlist(c);
    if (!list || list->type != Listtype::Column || list->cell < 0) {
        c.Warn("Ta outside a column list");
        return;
    }
    int used = c.out.Measure();
    std::size_t cell = std::size_t(list->cell);
    if (cell < list->columns.size()) {
        int width = list->columns[cell];
        int next = list->cellstart + width;
        // At least one blank must remain between cells. In a column of 12, a cell of 5 is padded
        // by 7, but one of 12 breaks the line and the next cell starts below, at its own column.
        if (used <= width - 1) {
            c.out.Pad(width - used);
        } else {
            c.out.Break();
            c.out.Tempindent(next);
        }
        list->cellstart = next;
    }
    // Past the declared columns the cell is only counted, with no padding or move.
    ++list->cell;
    c.out.Startmeasure();
}

void Symbolhead(Context& c, Block& list) {
    c.out.Indent(list.base + list.width);
    c.out.Tempindent(list.base);
    c.out.Startmeasure();
    switch (list.type) {
    case Listtype::Bullet: c.out.Word("\\(bu", 'R'); break;
    case Listtype::Dash: c.out.Word("\\-", 'R'); break;
    default: {
        std::string number = std::to_string(list.items) + ".";
        c.out.Word(number, 'R');
        break;
    }
    }
    int used = c.out.Measure();
    // Two blanks must fit after the symbol. At the default width of 5 a head of 3 columns such as
    // "10." stays on the line, while "100." puts the body on the next.
    if (used + 2 <= list.width)
        c.out.Totag();
    else
        c.out.Break();
}

// It: a new item of the innermost list.
void Item(Context& c) {
    Block* list = Currentlist(c);
    if (!list) {
        c.Warn("It outside a list");
        c.out.Break();
        c.pos = c.end;
        return;
    }
    // Closing blocks may change c.blocks, so the list is kept by index and its pointer taken
    // afresh afterwards. The previous head ends first, while its block is still there to be read.
    std::size_t index = std::size_t(list - c.blocks.data());
    if (c.inhead) Endhead(c);
    c.Closeblocks(index + 1, "before It", true);
    list = &c.blocks[index];
    Endrow(c, *list);
    ++list->items;
    // An Xo or enclosure left open in the previous item would otherwise keep Endline from ending
    // the new head.
    c.xodepth = 0;
    c.headopen = 0;
    if (list->type == Listtype::Column) {
        Row(c, *list);
        return;
    }
    if (list->compact)
        c.out.Break();
    else
        c.out.Space();
    switch (list->type) {
    case Listtype::Bullet:
    case Listtype::Dash:
    case Listtype::Enum: Symbolhead(c, *list); return;
    case Listtype::Item: c.out.Indent(list->base); return;
    case Listtype::Tag:
    case Listtype::Hang:
        c.out.Indent(list->base + list->width);
        c.out.Tempindent(list->base);
        break;
    default: c.out.Indent(list->base); break;
    }
    // From here the rest of the line is the head, measured from this point until Endhead places
    // the body. The types that returned above have no such head.
    c.inhead = true;
    c.headblock = int(index);
    c.out.Startmeasure();
    if (list->type == Listtype::Diag) {
        c.literalargs = true;
        while (c.More()) c.Plain(c.args[c.pos++], 'B');
    }
}

} // namespace

int Widthof(Context& c, std::string_view text) {
    // The order decides: "Ds" would otherwise be measured as two letters, and a macro name such as
    // "Fl" gives its table width of 10, not its length.
    if (text == "indent") return Displayindent;
    if (text == "left") return 0;
    if (text == "Ds") return 6;
    Mac mac = Findmacro(text);
    if (mac != Mac::None) return Info(mac).width;
    int scaled = Scaledwidth(text);
    return scaled >= 0 ? scaled : c.out.Host().Width(text);
}

void Endhead(Context& c) {
    c.inhead = false;
    // The list may be gone by now, and then there is nothing to place.
    if (c.headblock < 0 || std::size_t(c.headblock) >= c.blocks.size()) return;
    const Block& list = c.blocks[std::size_t(c.headblock)];
    int used = c.out.Measure();
    switch (list.type) {
    case Listtype::Tag:
        // An empty head lets the body start at once at its indent. With a width of 12, a head of
        // 10 still shares its line with the body, and one of 11 forces a break.
        if (used == 0)
            c.out.Tempindent(list.base + list.width);
        else if (used + 2 <= list.width)
            c.out.Totag();
        else
            c.out.Break();
        break;
    case Listtype::Hang:
        // A head that is too wide gets no break here; the body runs on after it.
        if (used + 1 <= list.width) c.out.Totag();
        break;
    case Listtype::Ohang: c.out.Break(); break;
    case Listtype::Diag:
        c.out.Nospace();
        c.out.Word("\\~", 'R');
        break;
    default: break;
    }
}

void Lists(Context& c, Mac mac) {
    switch (mac) {
    case Mac::Bl:
        if (c.Roomforblock()) Begin(c);
        break;
    case Mac::It: Item(c); break;
    case Mac::Ta: Nextcell(c); break;
    default: {
        Block* list = Currentlist(c);
        if (!list) {
            c.Warn("El without Bl");
            return;
        }
        // Endhead reads the list's block, so it must run before the block is closed. Closing from
        // the list's own index takes the list too, whereas Item starts one above it.
        if (c.inhead) Endhead(c);
        c.Closeblocks(std::size_t(list - c.blocks.data()), "before El", false);
        break;
    }
    }
}

} // namespace norva::mdoc
