/*
 * Runs the macros of a line and keeps track of what is still open. Call picks the group function
 * for a macro, and a group can come back through Rest, Words or Call, so nested macros share one
 * cursor, pos, and one limit, end. Words are built in scratch on their way to the writer, and the
 * longer warnings in scratch2. Open blocks and enclosures sit on two stacks; each enclosure
 * records how many blocks were open at its start, which lets the closing methods end both kinds
 * innermost first.
 */
#include "mdoc/context.h"

namespace norva::mdoc {

namespace {

using Group = void (*)(Context&, Mac);

// The group that runs each macro.
Group Groupof(Mac mac) {
    switch (mac) {
    case Mac::Dd:
    case Mac::Dt:
    case Mac::Os: return Prologue;
    case Mac::Sh:
    case Mac::Ss:
    case Mac::Pp:
    case Mac::Lp: return Sections;
    case Mac::Bd:
    case Mac::Ed:
    case Mac::D1:
    case Mac::Dl:
    case Mac::Bk:
    case Mac::Ek:
    case Mac::Bf:
    case Mac::Ef: return Displays;
    case Mac::Bl:
    case Mac::El:
    case Mac::It:
    case Mac::Ta: return Lists;
    case Mac::Aq:
    case Mac::Bq:
    case Mac::Brq:
    case Mac::Dq:
    case Mac::Op:
    case Mac::Pq:
    case Mac::Qq:
    case Mac::Sq:
    case Mac::Ql:
    case Mac::Ao:
    case Mac::Ac:
    case Mac::Bo:
    case Mac::Bc:
    case Mac::Bro:
    case Mac::Brc:
    case Mac::Do:
    case Mac::Dc:
    case Mac::Oo:
    case Mac::Oc:
    case Mac::Po:
    case Mac::Pc:
    case Mac::Qo:
    case Mac::Qc:
    case Mac::So:
    case Mac::Sc:
    case Mac::Eo:
    case Mac::Ec:
    case Mac::Es:
    case Mac::En:
    case Mac::Xo:
    case Mac::Xc: return Enclosures;
    case Mac::Ns:
    case Mac::Pf:
    case Mac::Ap:
    case Mac::Sm: return Spacingmacros;
    case Mac::Nm:
    case Mac::Fn:
    case Mac::Fo:
    case Mac::Fa:
    case Mac::Fc:
    case Mac::Ft:
    case Mac::Ot:
    case Mac::In:
    case Mac::Fd:
    case Mac::Vt:
    case Mac::Cd: return Synopsis;
    case Mac::At:
    case Mac::Bsx:
    case Mac::Bx:
    case Mac::Dx:
    case Mac::Fx:
    case Mac::Nx:
    case Mac::Ox:
    case Mac::Ux:
    case Mac::Bt:
    case Mac::Ud:
    case Mac::St:
    case Mac::Lb:
    case Mac::Rv:
    case Mac::Ex: return Texts;
    case Mac::Rs:
    case Mac::Re:
    case Mac::PA:
    case Mac::PB:
    case Mac::PC:
    case Mac::PD:
    case Mac::PI:
    case Mac::PJ:
    case Mac::PN:
    case Mac::PO:
    case Mac::PP:
    case Mac::PQ:
    case Mac::PR:
    case Mac::PT:
    case Mac::PU:
    case Mac::PV: return References;
    // A macro without a case above runs as an in-line one, so a new macro of another group must be
    // listed here.
    default: return Inline;
    }
}

// The macros that take their own arguments and leave the opening delimiters before them to
// the caller (those that read words and the enclosures handle delimiters themselves).
bool Leadingdelimiters(Mac mac) {
    switch (mac) {
    case Mac::At:
    case Mac::Bsx:
    case Mac::Bx:
    case Mac::Dx:
    case Mac::Fx:
    case Mac::Nx:
    case Mac::Ox:
    case Mac::Ux:
    case Mac::St:
    case Mac::Lb:
    case Mac::Fn:
    case Mac::In:
    case Mac::Xr:
    case Mac::Lk:
    case Mac::Ar:
    case Mac::Fl:
    case Mac::Mt:
    case Mac::Nm:
    case Mac::Pa: return true;
    default: return false;
    }
}

// The macros that write middle delimiters before their own text (the others after it).
bool Middlefirst(Mac mac) {
    switch (mac) {
    case Mac::Fl:
    case Mac::At:
    case Mac::Bsx:
    case Mac::Bx:
    case Mac::Dx:
    case Mac::Fx:
    case Mac::Nx:
    case Mac::Ox:
    // With false, Call stops at a middle delimiter and leaves it among the arguments: of "( | x"
    // only "(" is written before the group runs.
    case Mac::Ux: return false;
    default: return true;
    }
}

// The macros with a layout of their own in SYNOPSIS, and the arguments of Fo.
bool Synopsismacro(Mac mac) {
    switch (mac) {
    case Mac::Cd:
    case Mac::Fd:
    case Mac::Fn:
    case Mac::Fo:
    case Mac::Fa:
    case Mac::Fc:
    case Mac::Ft:
    case Mac::Ot:
    case Mac::In:
    case Mac::Vt:
    case Mac::Nm: return true;
    default: return false;
    }
}

} // namespace

// The macro that begins the line decides for the whole line, whichever macro is running now.
bool Context::Parsedline() const {
    return (Info(first).flags & Parsed) != 0;
}

Mac Context::Calls(const Arg& arg) const {
    // Quoting an argument keeps it text even when it spells a macro. Otherwise two flags must
    // agree: Parsed on the line's first macro and Callable on the one named.
    if (arg.quoted || arg.tab || arg.cell || literalargs || !Parsedline()) return Mac::None;
    Mac mac = Findmacro(arg.text);
    return mac != Mac::None && (Info(mac).flags & Callable) ? mac : Mac::None;
}

void Context::Call(Mac mac) {
    // The first call uses up linestart, and a macro called inside it sets atstart to false, so a
    // group has to read atstart before it calls anything.
    atstart = linestart;
    linestart = false;
    if (depth >= Maxdepth) { // the rest of an absurdly nested line is plain text
        // pos stays where it is, so the callers go on with the remaining arguments. depth has not
        // been raised yet, hence the return without lowering it.
        Wordof(Info(mac).name, 'R');
        return;
    }
    ++depth;
    if (sect == Section::Synopsis && !Synopsismacro(mac)) synprev = Mac::None;
    // Opening delimiters, and middle ones but before Fl, stand before the macro's own text.
    leadopen = false;
    if (Leadingdelimiters(mac))
        while (pos < end && (Delimof(args[pos]) == Delim::Open ||
                             (Delimof(args[pos]) == Delim::Middle && Middlefirst(mac)))) {
            // One opening delimiter anywhere in the run is enough for Emptymacro, even with a
            // middle one after it.
            leadopen = leadopen || Delimof(args[pos]) == Delim::Open;
            inwords = true;
            Delimiter(args[pos++]);
            inwords = false;
        }
    Groupof(mac)(*this, mac);
    --depth;
}

void Context::Rest() {
    while (pos < end) {
        // pos moves on first, so a macro called below finds its own first argument there. It may
        // read up to end, which also finishes this loop.
        const Arg& arg = args[pos++];
        if (arg.tab) {
            Call(Mac::Ta);
            continue;
        }
        Mac mac = Calls(arg);
        if (mac != Mac::None) {
            Call(mac);
        } else {
            Plain(arg, 'R');
            synprev = Mac::None;
        }
    }
}

// An opening delimiter takes no blank after it and a closing one none before it, so "( x )"
// becomes "(x)"; a middle one keeps both blanks.
bool Context::Delimiter(const Arg& arg) {
    switch (Delimof(arg)) {
    case Delim::None: return false;
    case Delim::Open:
        Wordof(arg.text, 'R');
        out.Nospaceline();
        return true;
    case Delim::Close:
        // The blank after a middle delimiter stays, as with mandoc: "( | )" is "(| )".
        if (!keepblank && !out.Aftermiddle()) out.Nospace();
        break;
    case Delim::Middle: break;
    }
    bool middle = Delimof(arg) == Delim::Middle;
    if (arg.text.size() == 1)
        out.Word(arg.text, 'R');
    else if (arg.text == "\\.")
        out.Word(".", 'R');
    else
        out.Word("|", 'R');
    if (middle && inwords && !inflag) out.Markmiddle();
    return true;
}

void Context::Plain(const Arg& arg, char font) {
    if (!Delimiter(arg)) Wordof(arg.text, font);
}

void Context::Wordof(std::string_view text, char font, std::string_view prefix) {
    // scratch is emptied before text and prefix are read, so neither may be a view into it.
    scratch.clear();
    Appendword(scratch, prefix);
    if (hyphenbreaks)
        Appendtext(scratch, text);
    else
        Appendword(scratch, text);
    // An empty argument still counts as a word: the zero-width escape stands in for it.
    if (scratch.empty()) scratch = "\\&";
    out.Word(scratch, font);
}

bool Context::Words(char font, std::string_view prefix) {
    bool any = false;
    while (pos < end) {
        const Arg& arg = args[pos];
        // The macro or tab stays unread at pos for whoever reads on.
        if (Calls(arg) != Mac::None || arg.tab) break;
        // A closing delimiter that is the first argument of a macro line keeps its blank.
        keepblank = pos == 0 && out.Held();
        ++pos;
        inwords = true;
        bool delimiter = Delimiter(arg);
        inwords = keepblank = false;
        // Delimiters do not count as words: "( )" alone gives false.
        if (delimiter) continue;
        Wordof(arg.text, font, prefix);
        any = true;
    }
    return any;
}

void Context::Phrase(std::string_view text, char font) {
    while (!text.empty()) {
        std::size_t blank = text.find(' ');
        // Without a further blank, substr takes all that is left. Two blanks in a row give an
        // empty word, which is skipped.
        std::string_view word = text.substr(0, blank);
        if (!word.empty()) Wordof(word, font);
        if (blank == std::string_view::npos) break;
        text.remove_prefix(blank + 1);
    }
}

void Context::Warn(std::string_view message) {
    out.Host().Warn(message);
}

// Overwrites scratch2, as Excess and Warnunclosed do, so text a group is building there does not
// survive the call.
void Context::Noarguments(Mac mac) {
    if (pos >= end) return;
    scratch2 = Info(mac).name;
    scratch2 += " takes no arguments: they are left out";
    Warn(scratch2);
    pos = end;
}

void Context::Emptymacro(bool droptrailing) {
    if (!leadopen) return;
    // Lowering end hides the delimiters from later reads. After "(", the arguments ")" and "."
    // both go and end meets pos; a quoted one stops the loop.
    while (droptrailing && end > pos && !args[end - 1].quoted &&
           Delimof(args[end - 1]) == Delim::Close)
        --end;
    out.Keepnospace();
}

void Context::Excess(Mac mac) {
    if (pos >= end) return;
    scratch2 = Info(mac).name;
    scratch2 += ": the arguments from ";
    scratch2 += args[pos].text;
    scratch2 += " on are left out";
    Warn(scratch2);
    pos = end;
}

bool Context::Roomforblock() {
    // Has to be asked before the block is pushed: with 99 open there is room for one more, with
    // 100 there is none.
    if (blocks.size() < Maxblocks) return true;
    Warn("blocks nested more than 100 deep: the macro is dropped");
    pos = end;
    return false;
}

// Must run before the macro changes the layout, since Closeblock puts these saved values back.
Block Context::Newblock(Mac mac) {
    Block block;
    block.macro = mac;
    block.line = out.Host().Inputline();
    block.indent = out.Indent();
    block.filling = out.Filling();
    block.adjusting = out.Adjusting();
    block.keeping = out.Keeping();
    block.font = out.Basefont();
    return block;
}

// The pointer leads into the blocks vector, so it is good only until a block is opened or closed.
// With ending, a pending inner block is passed over, and a second end macro reaches the outer one.
Block* Context::Innermost(Mac macro, bool ending) {
    for (std::size_t i = blocks.size(); i-- > 0;)
        if (blocks[i].macro == macro && !(ending && blocks[i].pending)) return &blocks[i];
    return nullptr;
}

bool Context::Haschildren(std::size_t index) const {
    if (blocks.size() > index + 1) return true;
    // An enclosure opened directly in block 1 has depth 2, as blocks 0 and 1 were open, so it
    // counts for index 1 and for index 0.
    for (const Openenclosure& open : enclosures)
        if (open.depth > index) return true;
    return false;
}

void Context::Closetop() {
    // The layout is restored while the block is still on the stack; there must be one open.
    Closeblock(*this, blocks.back());
    blocks.pop_back();
}

// Closing one block can bring up an outer one that was waiting for it, hence the loop. It stops at
// a block whose end macro has not come or that still holds an enclosure.
void Context::Closepending() {
    while (!blocks.empty() && blocks.back().pending && !Haschildren(blocks.size() - 1)) Closetop();
}

// "Bd of line 7 is not closed before Sh"
void Context::Warnunclosed(Mac macro, int line, std::string_view closer) {
    scratch2 = Info(macro).name;
    scratch2 += " of line ";
    scratch2 += std::to_string(line);
    scratch2 += " is not closed ";
    scratch2 += closer;
    Warn(scratch2);
}

// Index 0 closes everything. With index 1, two blocks and an enclosure of depth 2, the enclosure
// ends first, then block 1, and block 0 stays open.
void Context::Closeto(std::size_t index, std::string_view closer) {
    for (;;) {
        // The innermost of the two kinds is the newer one: an enclosure opened after the
        // innermost block, or that block.
        if (!enclosures.empty() && enclosures.back().depth >= index &&
            enclosures.back().depth >= blocks.size()) {
            // open refers into the vector, so the warning is written before the enclosure is
            // closed. The loop moves on only if closing removes the entry.
            const Openenclosure& open = enclosures.back();
            Warnunclosed(Enclosureopener(open.kind), open.line, closer);
            Closeenclosure(*this, enclosures.size() - 1);
            continue;
        }
        if (blocks.size() <= index) break;
        Warnunclosed(blocks.back().macro, blocks.back().line, closer);
        Closetop();
    }
}

} // namespace norva::mdoc
