// The semantic in-line macros and their fonts, the enclosures and the spacing macros.
#include <iterator>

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
    c.inflag = true; // a closing delimiter joins a middle one, as with mandoc
    c.Words('B', "-");
    c.inflag = false;
}

// Xr name section: "name(section)".
void Crossref(Context& c) {
    if (!Wordnext(c)) {
        c.Emptymacro();
        return;
    }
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

// Lk uri [name]: "name: uri", or the uri alone. As with mandoc, delimiters among the words of
// the name are written before the link, each after the word before it.
void Link(Context& c) {
    c.noeos = true; // a period after a link ends no sentence, as with mandoc
    while (c.More() && Delimof(c.Next()) == Delim::Close) {
        c.keepblank = c.pos == 0 && c.out.Held();
        c.Delimiter(c.args[c.pos++]);
        c.keepblank = false;
    }
    if (!Wordnext(c)) return;
    std::string_view uri = c.args[c.pos++].text;
    std::size_t last = c.pos; // after the last word of the name
    for (std::size_t i = c.pos; i < c.end && !c.args[i].tab && c.Calls(c.args[i]) == Mac::None; ++i)
        if (Delimof(c.args[i]) == Delim::None) last = i + 1;
    for (std::size_t i = c.pos; i < last; ++i) {
        Delim delim = Delimof(c.args[i]);
        if (delim == Delim::None) continue;
        if (delim != Delim::Middle) c.out.Nospace();
        c.out.Word(c.args[i].text, 'R');
    }
    c.out.Linkstart(uri);
    bool named = false;
    for (; c.pos < last; ++c.pos) {
        if (Delimof(c.args[c.pos]) != Delim::None) continue;
        c.Wordof(c.args[c.pos].text, 'I');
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
        c.ansplit = c.args[c.pos++].text == "-split" ? 1 : 0;
        c.Excess(Mac::An);
        return;
    }
    bool split = c.ansplit == 1 || (c.ansplit == -1 && c.sect == Section::Authors && c.anseen);
    if (c.sect == Section::Authors) c.anseen = true;
    if (split) c.out.Break();
    // Closing delimiters first join the word before, as with mandoc.
    while (c.More() && Delimof(c.Next()) == Delim::Close) c.Delimiter(c.args[c.pos++]);
    c.Words('R');
}

// A partial-implicit enclosure: opening delimiters before it, the rest of the line (but the
// closing delimiters at its end) inside it.
void Enclose(Context& c, std::string_view open, std::string_view close) {
    while (c.More() && Delimof(c.Next()) == Delim::Open) c.Delimiter(c.args[c.pos++]);
    std::size_t tail = c.end;
    while (tail > c.pos && !c.args[tail - 1].quoted && Delimof(c.args[tail - 1]) == Delim::Close)
        --tail;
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

constexpr Enclosure Enclosuretable[] = {
    {Mac::Aq, Mac::Ao, Mac::Ac, "\\(la", "\\(ra"},
    {Mac::Bq, Mac::Bo, Mac::Bc, "[", "]"},
    {Mac::Brq, Mac::Bro, Mac::Brc, "{", "}"},
    {Mac::Dq, Mac::Do, Mac::Dc, "\\(lq", "\\(rq"},
    {Mac::Op, Mac::Oo, Mac::Oc, "[", "]"},
    {Mac::Pq, Mac::Po, Mac::Pc, "(", ")"},
    {Mac::Qq, Mac::Qo, Mac::Qc, "\"", "\""},
    {Mac::Sq, Mac::So, Mac::Sc, "\\(oq", "\\(cq"},
    {Mac::Ql, Mac::None, Mac::None, "\\(oq", "\\(cq"},
    {Mac::None, Mac::Xo, Mac::Xc, "", ""}, // a list head over several lines
    {Mac::None, Mac::Eo, Mac::Ec, "", ""}, // the delimiters are arguments
};
constexpr uint8_t Eorow = std::size(Enclosuretable) - 1;

// Records an enclosure opened on its own line; false when there are too many.
bool Openscope(Context& c, uint8_t kind) {
    if (c.enclosures.size() >= Context::Maxblocks) {
        c.Warn("enclosures nested more than 100 deep: the closing delimiter is left out");
        return false;
    }
    c.enclosures.push_back({kind, c.blocks.size(), c.out.Host().Inputline(), c.inhead});
    if (c.inhead) ++c.headopen; // the head goes on to the closing macro
    return true;
}

// The innermost open enclosure of the kind, as a position after it; 0 when there is none.
std::size_t Openone(const Context& c, uint8_t kind) {
    std::size_t at = c.enclosures.size();
    while (at > 0 && c.enclosures[at - 1].kind != kind) --at;
    return at;
}

// Runs an enclosure macro; false when the macro is none.
bool Enclosuremacro(Context& c, Mac mac) {
    for (uint8_t i = 0; i < Eorow; ++i) {
        const Enclosure& e = Enclosuretable[i];
        if (mac == e.line) {
            Enclose(c, e.left, e.right);
        } else if (mac == e.open) {
            if (!e.left.empty()) {
                c.out.Word(e.left, 'R');
                c.out.Nospace();
            }
            Openscope(c, i);
        } else if (mac == e.close) {
            std::size_t at = Openone(c, i);
            if (at == 0) {
                std::string message(Info(mac).name);
                message += " without ";
                message += Info(e.open).name;
                c.Warn(message);
                return true;
            }
            Closeenclosure(c, at - 1);
            c.Closepending();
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

void Closeenclosure(Context& c, std::size_t at) {
    const Enclosure& e = Enclosuretable[c.enclosures[at].kind];
    if (c.enclosures[at].head && c.headopen > 0) --c.headopen;
    c.enclosures.erase(c.enclosures.begin() + std::ptrdiff_t(at));
    if (e.right.empty()) return;
    c.out.Nospace();
    c.out.Word(e.right, 'R');
}

Mac Enclosureopener(uint8_t kind) {
    return Enclosuretable[kind].open;
}

void Inline(Context& c, Mac mac) {
    switch (mac) {
    case Mac::Ad:
    case Mac::Em:
    case Mac::Va: c.Words('I'); break;
    case Mac::Mt:
        if (c.out.Linking())
            Mailto(c);
        else
            Withdefault(c, 'I', "~");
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
    case Mac::Tg: c.pos = c.end; break;
    default: c.Words('R'); break; // Dv Er Ev Fr Li No Tn
    }
}

void Enclosures(Context& c, Mac mac) {
    if (Enclosuremacro(c, mac)) return;
    switch (mac) {
    case Mac::En: c.Words('R'); break; // as with mandoc: the delimiters are Es's
    case Mac::Eo: {
        // Eo [opening delimiters] head: as with mandoc, opening delimiters stand before the
        // block, and the next argument, whatever it is, is the text it opens with.
        bool joined = false;
        while (c.More() && Delimof(c.Next()) == Delim::Open) {
            c.Wordof(c.args[c.pos++].text, 'R');
            c.out.Nospace();
            joined = true;
        }
        if (c.More() && !c.Next().tab) {
            c.Wordof(c.args[c.pos++].text, 'R');
            joined = true;
        }
        if (joined) c.out.Nospace();
        Openscope(c, Eorow);
        break;
    }
    case Mac::Ec: {
        std::size_t at = Openone(c, Eorow);
        if (at == 0) { // its delimiter is written on a line of its own, as with mandoc
            c.Warn("Ec without Eo");
            c.out.Break();
            std::string_view close = Ownarg(c);
            if (!close.empty()) c.Wordof(close, 'R');
            break;
        }
        Closeenclosure(c, at - 1);
        c.Closepending(); // a block that waited for it ends before its delimiter, as with mandoc
        std::string_view close = Ownarg(c);
        if (!close.empty()) {
            c.out.Nospace();
            c.Wordof(close, 'R');
        }
        break;
    }
    case Mac::Es: { // as with mandoc, the delimiters are written here, together
        std::string_view open = Ownarg(c), close = Ownarg(c);
        if (!open.empty()) c.Wordof(open, 'R');
        if (!close.empty()) {
            if (!open.empty()) c.out.Nospace();
            c.Wordof(close, 'R');
        }
        break;
    }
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
        c.out.Nospaceline();
        break;
    default: { // Sm [on | off]: another argument toggles and is text
        bool on = !c.out.Spacing();
        if (c.More() && (c.Next().text == "on" || c.Next().text == "off"))
            on = c.args[c.pos++].text == "on";
        c.out.Spacing(on);
        break;
    }
    }
}

} // namespace norva::mdoc
