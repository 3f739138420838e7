// Lists: Bl, It, Ta and El of every type, and the widths given to -width and -offset.
#include <cctype>
#include <optional>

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

// A scaled width such as 4n, -2n, 1.5i or 2m, in columns; none when the text is none (a bare
// number is text, as with mandoc).
std::optional<int> Scaledwidth(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    double value = 0;
    bool digits = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        value = value * 10 + (text[i++] - '0');
        digits = true;
        if (value > 1e6) return std::nullopt; // no page is that wide
    }
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
            value += (text[i] - '0') * scale;
            scale /= 10;
            digits = true;
        }
    }
    if (!digits || i + 1 != text.size()) return std::nullopt;
    if (negative) value = -value;
    switch (text[i]) {
    case 'n':
    case 'm':
    case 'M': return int(value);
    case 'i': return int(value * 10);
    case 'c': return int(value * 10 / 2.54);
    case 'P': return int(value * 10 / 6);
    case 'p': return int(value * 10 / 72 + (negative ? -0.5 : 0.5));
    case 'u': return int(value / 24);
    case 'v': return int(value);
    default: return std::nullopt;
    }
}

Block* Currentlist(Context& c) {
    // The pointer goes into c.blocks, so it must be taken again after blocks are added or closed.
    return c.Innermost(Mac::Bl);
}

// The list types that take no item heads: the arguments of It are left out.
bool Headless(Listtype type) {
    return type == Listtype::Bullet || type == Listtype::Dash || type == Listtype::Enum ||
           type == Listtype::Item;
}

// The types whose -width means nothing.
bool Widthless(Listtype type) {
    return type == Listtype::Column || type == Listtype::Diag || type == Listtype::Ohang ||
           type == Listtype::Inset || type == Listtype::Item;
}

// The value of -width or -offset: the next argument, 0 when there is none.
int Widthvalue(Context& c) {
    if (c.pos >= c.end) return 0;
    return Widthof(c, c.args[c.pos++].text);
}

// A column width of a -column list.
void Column(Context& c, Block& block) {
    block.columns.push_back(c.out.Host().Width(c.args[c.pos++].text) + 4);
}

// Bl -type [-width w] [-offset o] [-compact] [column ...]. As with mandoc, the options are
// read up to the first argument that is none (the values of -column end at the next one that
// begins with a hyphen); the rest are the widths of a column list, or else left out.
void Begin(Context& c) {
    Block block = c.Newblock(Mac::Bl);
    std::optional<int> width;
    int offset = 0;
    while (c.pos < c.end) {
        std::string_view arg = c.args[c.pos].text;
        Listtype type = Typeof(arg);
        if (type != Listtype::None) {
            ++c.pos;
            if (block.type == Listtype::None) block.type = type;
            if (type == Listtype::Column)
                while (c.pos < c.end && c.args[c.pos].text.substr(0, 1) != "-") Column(c, block);
        } else if (arg == "-width") {
            ++c.pos;
            width = Widthvalue(c);
        } else if (arg == "-offset") {
            ++c.pos;
            offset = Widthvalue(c);
        } else if (arg == "-compact") {
            ++c.pos;
            block.compact = true;
        } else if (arg == "-nested") {
            ++c.pos;
        } else {
            break;
        }
    }
    if (block.type == Listtype::None) {
        c.Warn("Bl without a list type: -item taken");
        block.type = Listtype::Item;
    }
    if (c.pos < c.end) {
        if (block.type == Listtype::Column) {
            while (c.pos < c.end) Column(c, block);
        } else {
            c.scratch2 = "Bl: ";
            c.scratch2 += c.args[c.pos].text;
            c.scratch2 += " is no option: it and the arguments after it are left out";
            c.Warn(c.scratch2);
            c.pos = c.end;
        }
    }
    if (Widthless(block.type)) width.reset();
    block.base = c.out.Indent() + offset;
    block.width = width ? *width + 2 : Defaultwidth(block.type);
    c.blocks.push_back(std::move(block));
}

void Endrow(Context& c, Block& list) {
    if (list.cell < 0) return;
    c.out.Clearpad(); // empty cells at the end of a row take no room
    if (!c.out.Dirty())
        c.out.Emptyline(); // a row of empty cells is an empty line, as with mandoc
    else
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

void Row(Context& c, Block& list, int cells) {
    if (list.items == 1 && !list.compact)
        c.out.Space();
    else
        c.out.Break();
    int last = std::min<int>(cells - 1, int(list.columns.size()));
    int indent = list.base;
    for (int i = 0; i < last; ++i) indent += list.columns[std::size_t(i)];
    c.out.Indent(indent);
    c.out.Tempindent(list.base);
    list.cell = 0;
    list.implicit = false;
    list.cellstart = list.base;
    c.out.Startmeasure();
}

// Ta: the cell ends; the next begins at its column, on the same line when the cell left room.
void Nextcell(Context& c) {
    Block* list = Currentlist(c);
    if (!list || list->type != Listtype::Column || list->cell < 0) {
        // Left out, as with mandoc: with the rest of its line when it begins the line, else
        // the rest is text.
        c.Warn("Ta outside a column list");
        if (c.atstart)
            c.pos = c.end;
        else
            c.literalargs = true;
        return;
    }
    int used = c.out.Measure();
    std::size_t cell = std::size_t(list->cell);
    if (cell < list->columns.size()) {
        int width = list->columns[cell];
        int next = list->cellstart + width;
        if (used <= width - 1) {
            c.out.Pad(width - used);
        } else {
            c.out.Break();
            c.out.Tempindent(next);
        }
        list->cellstart = next;
    } else {
        c.out.Nospace(); // the cells beyond the columns join the last one
    }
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
    // The body goes on at its indent, or after a blank when the symbol reaches it.
    if (c.out.Measure() + 1 <= list.width) c.out.Totag();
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
    std::size_t index = std::size_t(list - c.blocks.data());
    for (std::size_t i = index + 1; i < c.blocks.size(); ++i)
        if (c.blocks[i].macro == Mac::Bd && c.blocks[i].literal) c.unfilledleak = true;
    c.Closeto(index + 1, "before It");
    if (c.inhead) Endhead(c);
    list = &c.blocks[index];
    Endrow(c, *list);
    ++list->items;
    c.headopen = 0;
    if (Headless(list->type) && c.More()) {
        c.Warn("It in a list without item heads: its arguments are left out");
        c.pos = c.end;
    }
    if (list->type == Listtype::Column) {
        Row(c, *list, Cellsonline(c));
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
    c.inhead = true;
    c.headblock = int(index);
    c.out.Startmeasure();
    if (list->type == Listtype::Diag) {
        c.literalargs = true;
        while (c.More()) c.Plain(c.args[c.pos++], 'B');
    }
}

} // namespace

bool Implicitrow(Context& c, int cells) {
    if (c.blocks.empty()) return false;
    Block& list = c.blocks.back();
    if (list.macro != Mac::Bl || list.type != Listtype::Column) return false;
    if (list.cell >= 0 && !list.implicit) return false;
    Endrow(c, list);
    ++list.items;
    Row(c, list, cells);
    list.implicit = true;
    return true;
}

void Cellbreak(Context& c) {
    Nextcell(c);
}

int Widthof(Context& c, std::string_view text) {
    if (text == "indent") return Displayindent;
    if (text == "left") return 0;
    if (text == "Ds") return 6;
    Mac mac = Findmacro(text);
    if (mac != Mac::None) return Info(mac).width;
    std::optional<int> scaled = Scaledwidth(text);
    return scaled ? *scaled : c.out.Host().Width(text);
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
        c.Noarguments(mac);
        Endblock(c, Mac::Bl, Mac::El);
        break;
    }
    }
}

} // namespace norva::mdoc
