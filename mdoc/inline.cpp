// The semantic in-line macros and their fonts, the enclosures and the spacing macros.
#include <iterator>
#include <tuple>

#include "mdoc/context.h"

namespace norva::mdoc {

namespace {

// Whether the macro has nothing of its own to work on: no argument, or a macro or a closing
// delimiter next.
bool Noargument(const Context& c) {
    if (!c.More()) return true;
    const Arg& arg = c.Next();
    return arg.tab || c.Calls(arg) != Mac::None || Delimof(arg) == Delim::Close ||
           Delimof(arg) == Delim::Middle;
}

// A word argument: neither a macro, a delimiter nor a cell separator.
bool Wordnext(const Context& c) {
    return c.More() && !c.Next().tab && c.Calls(c.Next()) == Mac::None &&
           Delimof(c.Next()) == Delim::None;
}

// Words in a font; when there are none, the default text first.
void Withdefault(Context& c, char font, std::string_view text) {
    if (Noargument(c)) c.Phrase(text, font);
    c.Words(font);
}

// Fl: each argument after a hyphen; alone, a hyphen (joined to a macro that follows).
void Flag(Context& c) {
    if (Noargument(c)) {
        c.out.Word("\\-", 'B');
        if (c.More() && c.Calls(c.Next()) != Mac::None) c.out.Nospace();
    }
    c.Words('B', "-");
}

// Xr name section: "name(section)".
void Crossref(Context& c) {
    if (!Wordnext(c)) return;
    c.scratch2.clear();
    const std::string_view name = c.args[c.pos++].text;
    Appendword(c.scratch2, name);
    const std::string_view section = Wordnext(c) ? c.args[c.pos++].text : std::string_view();
    if (!section.empty()) {
        c.scratch2 += '(';
        Appendword(c.scratch2, section);
        c.scratch2 += ')';
    }
    if (c.out.Linking()) {
        std::string address("man:");
        address.append(name);
        if (!section.empty()) address.append("(").append(section).append(")");
        c.out.Linkstart(address);
    }
    c.out.Word(c.scratch2, 'R');
    c.out.Linkend();
}

// Lk uri [name]: "name: uri", or the uri alone.
void Link(Context& c) {
    if (!Wordnext(c)) return;
    std::string_view uri = c.args[c.pos++].text;
    c.out.Linkstart(uri);
    bool named = false;
    while (Wordnext(c)) {
        c.Wordof(c.args[c.pos++].text, 'I');
        named = true;
    }
    if (named) {
        c.out.Nospace();
        c.out.Word(":", 'R');
    }
    c.Wordof(uri, 'B');
    c.out.Linkend();
}

// Mt address ..., when hyperlinks are written: each address in italic, a mailto: link.
void Mailto(Context& c) {
    while (Wordnext(c)) {
        const std::string_view address = c.args[c.pos++].text;
        c.out.Linkstart(std::string("mailto:").append(address));
        c.Wordof(address, 'I');
        c.out.Linkend();
    }
    c.Words('I');
}

// An: an author, on a line of its own in the split mode.
void Author(Context& c) {
    if (c.More() && (c.Next().text == "-split" || c.Next().text == "-nosplit")) {
        c.ansplit = c.Next().text == "-split" ? 1 : 0;
        c.pos = c.end;
        return;
    }
    bool split = c.ansplit == 1 || (c.ansplit == -1 && c.sect == Section::Authors && c.anseen);
    if (c.sect == Section::Authors) c.anseen = true;
    if (split) c.out.Break();
    c.Words('R');
}

// A partial-implicit enclosure: opening delimiters before it, the rest of the line (but the
// closing delimiters at its end) inside it.
void Enclose(Context& c, std::string_view open, std::string_view close) {
    while (c.More() && Delimof(c.Next()) == Delim::Open) c.Delimiter(c.args[c.pos++]);
    std::size_t tail = c.end;
    while (tail > c.pos && Delimof(c.args[tail - 1]) == Delim::Close) --tail;
    std::size_t outer = c.end;
    c.end = tail;
    c.out.Word(open, 'R');
    c.out.Nospace();
    c.Rest();
    c.out.Nospace();
    c.out.Word(close, 'R');
    c.end = outer;
}

// The enclosures: the macros of one line (Aq ...) and the ones that open and close on lines of
// their own (Ao ... Ac).
struct Enclosure {
    Mac line, open, close;
    std::string_view left, right;
};

constexpr Enclosure Enclosures[] = {
    {Mac::Aq, Mac::Ao, Mac::Ac, "\\(la", "\\(ra"},
    {Mac::Bq, Mac::Bo, Mac::Bc, "[", "]"},
    {Mac::Brq, Mac::Bro, Mac::Brc, "{", "}"},
    {Mac::Dq, Mac::Do, Mac::Dc, "\\(lq", "\\(rq"},
    {Mac::Op, Mac::Oo, Mac::Oc, "[", "]"},
    {Mac::Pq, Mac::Po, Mac::Pc, "(", ")"},
    {Mac::Qq, Mac::Qo, Mac::Qc, "\"", "\""},
    {Mac::Sq, Mac::So, Mac::Sc, "\\(oq", "\\(cq"},
    {Mac::Ql, Mac::None, Mac::None, "\\(oq", "\\(cq"},
};
static_assert(std::size(Enclosures) <= std::tuple_size_v<decltype(Context::opened)>);

// Runs an enclosure macro; false when the macro is none.
bool Enclosuremacro(Context& c, Mac mac) {
    for (std::size_t i = 0; i < std::size(Enclosures); ++i) {
        const Enclosure& e = Enclosures[i];
        if (mac == e.line) {
            Enclose(c, e.left, e.right);
        } else if (mac == e.open) {
            ++c.opened[i];
            if (c.inhead) ++c.headopen; // the head goes on to the closing macro
            c.out.Word(e.left, 'R');
            c.out.Nospace();
        } else if (mac == e.close) {
            if (c.opened[i] == 0) {
                std::string message(Info(mac).name);
                message += " without ";
                message += Info(e.open).name;
                c.Warn(message);
                return true;
            }
            --c.opened[i];
            if (c.headopen > 0) --c.headopen;
            c.out.Nospace();
            c.out.Word(e.right, 'R');
        } else {
            continue;
        }
        return true;
    }
    return false;
}

// Eo and Ec take their delimiter from an argument.
std::string_view Ownarg(Context& c) {
    if (!c.More() || c.Calls(c.Next()) != Mac::None) return {};
    return c.args[c.pos++].text;
}

} // namespace

void Inline(Context& c, Mac mac) {
    switch (mac) {
    case Mac::Ad:
    case Mac::Em:
    case Mac::Va: c.Words('I'); break;
    case Mac::Mt:
        if (c.out.Linking())
            Mailto(c);
        else
            c.Words('I');
        break;
    case Mac::Sx:
        c.hyphenbreaks = true;
        c.Words('I');
        c.hyphenbreaks = false;
        break;
    case Mac::Ar: Withdefault(c, 'I', "file ..."); break;
    case Mac::Pa: Withdefault(c, 'I', "~"); break;
    case Mac::Cm:
    case Mac::Ic:
    case Mac::Ms:
    case Mac::Sy: c.Words('B'); break;
    case Mac::Fl: Flag(c); break;
    case Mac::An: Author(c); break;
    case Mac::Xr: Crossref(c); break;
    case Mac::Lk: Link(c); break;
    case Mac::Nd:
        c.out.Word("\\(en", 'R');
        c.hyphenbreaks = true;
        c.Words('R');
        c.hyphenbreaks = false;
        break;
    case Mac::Db:
    case Mac::Hf:
    case Mac::Tg: c.pos = c.end; break;
    default: c.Words('R'); break; // Dv Er Ev Fr Li No Tn
    }
}

void Enclosures(Context& c, Mac mac) {
    if (Enclosuremacro(c, mac)) return;
    switch (mac) {
    case Mac::En: Enclose(c, c.esopen, c.esclose); break;
    case Mac::Eo: {
        std::string_view open = Ownarg(c);
        if (!open.empty()) c.Wordof(open, 'R');
        c.out.Nospace();
        break;
    }
    case Mac::Ec: {
        c.out.Nospace();
        std::string_view close = Ownarg(c);
        if (!close.empty()) c.Wordof(close, 'R');
        break;
    }
    case Mac::Es:
        c.esopen = Ownarg(c);
        c.esclose = Ownarg(c);
        break;
    case Mac::Xo: ++c.xodepth; break;
    case Mac::Xc:
        if (c.xodepth == 0)
            c.Warn("Xc without Xo");
        else
            --c.xodepth;
        break;
    default: break;
    }
}

void Spacingmacros(Context& c, Mac mac) {
    switch (mac) {
    case Mac::Ns: // no effect at the start of a line
        if (!c.atstart) c.out.Nospace();
        break;
    case Mac::Ap:
        c.out.Nospace();
        c.out.Word("'", 'R');
        c.out.Nospace();
        break;
    case Mac::Pf:
        if (c.More()) c.Wordof(c.args[c.pos++].text, 'R');
        c.out.Nospace();
        break;
    default: { // Sm
        bool on = !c.out.Spacing();
        if (c.More()) on = c.Next().text != "off";
        c.pos = c.end;
        c.out.Spacing(on);
        break;
    }
    }
}

} // namespace norva::mdoc
