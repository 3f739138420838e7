// The SYNOPSIS layout and the macros it treats in its own way: Nm with its hanging indent,
// functions (Fn, Fo, Fa, Fc, Ft) broken after their arguments, In, Fd, Vt and Cd on lines of
// their own. Outside SYNOPSIS the same macros are in-line.
#include "mdoc/context.h"

namespace norva::mdoc {

namespace {

// Function declarations continue under their name, this much further in.
constexpr int Functionindent = 4;

bool Wordnext(const Context& c) {
    return c.More() && !c.Next().tab && c.Calls(c.Next()) == Mac::None &&
           Delimof(c.Next()) == Delim::None;
}

// A macro of SYNOPSIS's own layout, wherever it is called, begins a line of its own (but
// directly after an Nm line it goes on on that line, as with mandoc), with a blank line before
// it when the macro before it was Fd, Fn, Fo, In, Vt or Ft and this one another (but Fn or Fo
// after Ft), or the same one for Fn, Fo and Ft.
void Start(Context& c, Mac mac) {
    Mac prev = c.synprev;
    c.synprev = mac;
    c.synjoined = prev == Mac::Nm && mac != Mac::Nm;
    if (c.synjoined) return;
    c.out.Break();
    bool space = false;
    if (prev == mac)
        space = mac == Mac::Fn || mac == Mac::Fo || mac == Mac::Ft;
    else if (prev == Mac::Ft)
        space = mac != Mac::Fn && mac != Mac::Fo;
    else
        space = prev == Mac::Fd || prev == Mac::Fn || prev == Mac::Fo || prev == Mac::In ||
                prev == Mac::Vt;
    if (space) c.out.Space();
}

// The arguments of Nm, or the name of the document.
void Name(Context& c) {
    bool own = Wordnext(c);
    if (!own && (c.name.empty() || c.sect == Section::Name))
        c.Warn("Nm without a name, before the document named one or in NAME");
    if (own && c.name.empty()) c.name = c.Next().text;
    if (!own && !c.name.empty()) c.Wordof(c.name, 'B');
    c.Words('B');
}

// Nm at the start of a SYNOPSIS line: the lines that follow hang behind the name.
void Nameblock(Context& c) {
    Endnmblock(c);
    Start(c, Mac::Nm);
    c.nmindent = c.out.Indent();
    c.scratch2.clear();
    Appendword(c.scratch2, Wordnext(c) ? c.Next().text : std::string_view(c.name));
    int width = c.out.Host().Width(c.scratch2);
    if (c.scratch2.empty()) { // no name yet: an empty line, and the rest a little further in
        c.out.Emptyline();
        c.out.Indent(c.nmindent + 2);
    } else {
        c.out.Indent(c.nmindent + width + 1);
        c.out.Tempindent(c.nmindent);
    }
    Name(c);
    c.nmblock = true;
}

// An argument of a function; with whole, its blanks do not break (in SYNOPSIS, and always
// in Fo blocks).
void Argument(Context& c, std::string_view text, bool whole) {
    c.scratch.clear();
    Appendword(c.scratch, text, whole);
    if (c.scratch.empty()) c.scratch = "\\&";
    c.out.Word(c.scratch, 'I');
}

// The name and the opening parenthesis of a function; in SYNOPSIS the declaration hangs.
void Functionhead(Context& c, bool synopsis) {
    c.out.Keep(false);
    if (synopsis && !c.synjoined) {
        c.functionindent = c.out.Indent();
        c.out.Indent(c.functionindent + Functionindent);
        c.out.Tempindent(c.functionindent);
    }
    if (c.More() && !c.Next().tab && Delimof(c.Next()) == Delim::None) {
        c.Wordof(c.args[c.pos++].text, 'B');
        c.out.Nospace();
    }
    c.out.Word("(", 'R');
    c.out.Nospace();
}

void Functiontail(Context& c, bool synopsis) {
    c.out.Nospace();
    c.out.Word(")", 'R');
    if (synopsis) {
        c.out.Nospace();
        c.out.Word(";", 'R');
        // The declaration ends here: what follows on the line begins a new one, as with mandoc
        // (after a blank there, as mandoc writes it).
        c.out.Break();
        c.out.Indent(c.functionindent);
        c.out.Softpad();
    }
}

// Fn name [argument ...]
void Function(Context& c, bool synopsis) {
    // Closing delimiters before the name stand alone; the name is taken as written, even when
    // it names a macro, as with mandoc.
    while (c.More() && Delimof(c.Next()) == Delim::Close) {
        c.keepblank = true;
        c.Delimiter(c.args[c.pos++]);
        c.keepblank = false;
    }
    if (!c.More() || c.Next().tab || Delimof(c.Next()) != Delim::None) return;
    Functionhead(c, synopsis);
    int n = 0;
    while (Wordnext(c)) {
        if (n++ > 0) {
            c.out.Nospace();
            c.out.Word(",", 'R');
        }
        Argument(c, c.args[c.pos++].text, synopsis);
    }
    Functiontail(c, synopsis);
}

// Fo name: the arguments follow with Fa, up to Fc. Without a name the parentheses stand alone,
// as with mandoc.
void Functionblock(Context& c, bool synopsis) {
    Functionhead(c, synopsis);
    if (c.More()) {
        c.Warn("Fo takes one name: the arguments after it are left out");
        c.pos = c.end;
    }
    c.function = true;
    c.functionsyn = synopsis;
    c.functionargs = 0;
}

void Functionargs(Context& c) {
    if (!c.function) {
        c.Words('I');
        return;
    }
    c.out.Keep(false);
    while (Wordnext(c)) {
        if (c.functionargs++ > 0) {
            c.out.Nospace();
            c.out.Word(",", 'R');
        }
        Argument(c, c.args[c.pos++].text, true);
    }
}

void Include(Context& c, bool synopsis) {
    // Closing delimiters first join the word before, as with mandoc.
    while (!c.leadopen && c.More() && Delimof(c.Next()) == Delim::Close)
        c.Delimiter(c.args[c.pos++]);
    if (!Wordnext(c)) {
        c.Emptymacro();
        return;
    }
    std::string_view file = c.args[c.pos++].text;
    if (synopsis) {
        c.out.Word("#include", 'B');
        c.scratch2.assign(1, '<');
        Appendword(c.scratch2, file);
        c.scratch2 += '>';
        c.out.Word(c.scratch2, 'B');
        return;
    }
    c.out.Word("<", 'R');
    c.out.Nospace();
    c.Wordof(file, 'I');
    c.out.Nospace();
    c.out.Word(">", 'R');
}

} // namespace

void Endfunction(Context& c, std::string_view closer) {
    if (!c.function) return;
    std::string message = "Fo is not closed ";
    message += closer;
    c.Warn(message);
    c.function = false;
    Functiontail(c, c.functionsyn);
}

void Endnmblock(Context& c) {
    if (!c.nmblock) return;
    c.nmblock = false;
    c.out.Break();
    c.out.Indent(c.nmindent);
}

void Synopsis(Context& c, Mac mac) {
    bool synopsis = c.sect == Section::Synopsis && mac != Mac::Fa && mac != Mac::Fc;
    if (synopsis) {
        if (mac == Mac::Nm) {
            if (c.atstart) {
                Nameblock(c);
                return;
            }
            synopsis = false;
            c.synprev = Mac::None;
        } else {
            Start(c, mac == Mac::Ot ? Mac::Ft : mac);
        }
    }
    switch (mac) {
    case Mac::Nm: Name(c); break;
    case Mac::Fn: Function(c, synopsis); break;
    case Mac::Fo: Functionblock(c, synopsis); break;
    case Mac::Fa: Functionargs(c); break;
    case Mac::Fc:
        if (!c.function) {
            c.Warn("Fc without Fo");
            break;
        }
        c.function = false;
        Functiontail(c, c.functionsyn);
        break;
    case Mac::In: Include(c, synopsis && c.atstart); break;
    case Mac::Fd:
        c.Words('B');
        c.endbreak = true;
        break;
    case Mac::Ft:
    case Mac::Ot:
    case Mac::Vt: c.Words('I'); break;
    default: c.Words('B'); break; // Cd
    }
}

} // namespace norva::mdoc
