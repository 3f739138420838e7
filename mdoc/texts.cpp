// Macros that write fixed text: systems (At, Bx, Bsx, Dx, Fx, Nx, Ox, Ux), St, Lb, Rv, Ex, Bt
// and Ud.
#include "mdoc/context.h"
#include "mdoc/names.h"

namespace norva::mdoc {

namespace {

// A tab, a callable macro name or a delimiter stops the words here, so that none of them is taken
// for a name or a version.
bool Wordnext(const Context& c) {
    return c.More() && !c.Next().tab && c.Calls(c.Next()) == Mac::None &&
           Delimof(c.Next()) == Delim::None;
}

// An empty result means no word came next, and c.pos then stays where it was.
std::string_view Optional(Context& c) {
    return Wordnext(c) ? c.args[c.pos++].text : std::string_view();
}

// A system name and its optional version: "FreeBSD 7.1".
void Systemversion(Context& c, std::string_view system) {
    std::string_view version = Optional(c);
    c.Phrase(system, 'R');
    if (!version.empty()) c.Wordof(version, 'R');
}

// The names that Rv and Ex name: their arguments, whatever they are (as with mandoc), or else
// (with orname) the document's name.
std::size_t Namecount(const Context& c, bool orname) {
    std::size_t count = 0;
    for (std::size_t i = c.pos; i < c.end && !c.args[i].tab; ++i) ++count;
    return count > 0 || !orname || c.name.empty() ? count : 1;
}

// "a", "a and b", "a, b, and c", in bold, each followed by "()" for functions.
void Namelist(Context& c, std::size_t count, bool function) {
    bool own = c.More() && !c.Next().tab;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0 && count > 2) {
            c.out.Nospace();
            c.out.Word(",", 'R');
        }
        if (i > 0 && i + 1 == count) c.out.Word("and", 'R');
        c.Wordof(own ? c.args[c.pos++].text : std::string_view(c.name), 'B');
        if (function) {
            c.out.Nospace();
            c.out.Word("()", 'R');
        }
    }
}

// Rv -std [function ...], on a new line.
void Returnvalues(Context& c) {
    // Skipped before the names are counted, or "-std" itself would be listed as a function.
    if (c.More() && c.Next().text == "-std") ++c.pos;
    c.out.Break();
    // Without arguments Rv does not fall back on the document's name but writes the general
    // sentence.
    std::size_t n = Namecount(c, false);
    if (n == 0) {
        c.Phrase("Upon successful completion, the value\\~0 is returned;", 'R');
    } else {
        c.Phrase("The", 'R');
        Namelist(c, n, true);
        c.Phrase(n == 1 ? "function returns the value\\~0 if successful;"
                        : "functions return the value\\~0 if successful;",
                 'R');
    }
    c.Phrase("otherwise the value\\~-1 is returned and the global variable", 'R');
    c.Wordof("errno", 'I');
    c.Phrase("is set to indicate the error.", 'R');
    c.forceeos = true;
}

// Ex -std [utility ...], on a new line.
void Exitstatus(Context& c) {
    if (c.More() && c.Next().text == "-std") ++c.pos;
    c.out.Break();
    // Unlike Rv, Ex without arguments speaks of the document itself. A count of 0, when that has
    // no name either, still takes the singular sentence.
    std::size_t n = Namecount(c, true);
    c.Phrase("The", 'R');
    Namelist(c, n, false);
    c.Phrase(n > 1 ? "utilities exit 0 on success, and\\~>0 if an error occurs."
                   : "utility exits 0 on success, and\\~>0 if an error occurs.",
             'R');
    c.forceeos = true;
}

// St [closing delimiters] name: as with mandoc, the argument after the delimiters is the name,
// whatever it is but a macro.
void Standardname(Context& c) {
    while (!c.leadopen && c.More() && Delimof(c.Next()) == Delim::Close)
        c.Delimiter(c.args[c.pos++]);
    if (!c.More() || c.Next().tab || c.Calls(c.Next()) != Mac::None ||
        (!c.leadopen && Delimof(c.Next()) != Delim::None)) {
        c.Emptymacro();
        return;
    }
    std::string_view name = c.args[c.pos++].text; // after an opening delimiter, whatever it is
    std::string_view title = Standard(name);
    if (title.empty()) { // left out, as with mandoc
        c.Warn("unknown standard: St is left out");
        c.Emptymacro(false);
        return;
    }
    c.Phrase(title, 'R');
}

void Libraryname(Context& c) {
    if (!Wordnext(c)) return;
    std::string_view name = c.args[c.pos++].text;
    bool own = c.sect == Section::Library;
    if (own) c.out.Break();
    std::string_view title = Library(name);
    if (title.empty()) {
        c.Phrase("library", 'R');
        c.scratch2 = "\\(lq";
        Appendword(c.scratch2, name);
        c.scratch2 += "\\(rq";
        c.out.Word(c.scratch2, 'R');
    } else {
        c.Phrase(title, 'R');
        c.scratch2.assign(1, '(');
        Appendword(c.scratch2, name);
        c.scratch2 += ',';
        c.out.Word(c.scratch2, 'R');
        c.scratch2 = "\\-l";
        Appendword(c.scratch2, name.substr(name.substr(0, 3) == "lib" ? 3 : 0));
        c.scratch2 += ')';
        c.out.Word(c.scratch2, 'R');
    }
    if (own) c.endbreak = true;
}

} // namespace

void Texts(Context& c, Mac mac) {
    switch (mac) {
    case Mac::At: c.Phrase(Attext(Optional(c)), 'R'); break;
    case Mac::Bx: {
        std::string_view version = Optional(c);
        std::string_view variant = Optional(c);
        c.Phrase(Bxtext(version, variant), 'R');
        break;
    }
    case Mac::Bsx: Systemversion(c, "BSD/OS"); break;
    case Mac::Dx: Systemversion(c, "DragonFly"); break;
    case Mac::Fx: Systemversion(c, "FreeBSD"); break;
    case Mac::Nx: Systemversion(c, "NetBSD"); break;
    case Mac::Ox: Systemversion(c, "OpenBSD"); break;
    case Mac::Ux: c.Phrase("UNIX", 'R'); break;
    case Mac::Bt:
        c.Noarguments(mac);
        c.Phrase("is currently in beta test.", 'R');
        c.forceeos = true;
        break;
    case Mac::Ud:
        c.Noarguments(mac);
        c.Phrase("currently under development.", 'R');
        c.forceeos = true;
        break;
    case Mac::St: Standardname(c); break;
    case Mac::Lb: Libraryname(c); break;
    case Mac::Rv: Returnvalues(c); break;
    default: Exitstatus(c); break;
    }
}

} // namespace norva::mdoc
