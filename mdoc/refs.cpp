// Bibliographic references: Rs, the %A ... %V entries and Re. The entries are kept until Re
// and written in a fixed order, joined by commas and ended by a period.
#include <algorithm>

#include "mdoc/context.h"

namespace norva::mdoc {

namespace {

// The order in which the entries are written.
constexpr Mac Order[] = {Mac::PA, Mac::PT, Mac::PB, Mac::PI, Mac::PJ, Mac::PR, Mac::PN,
                         Mac::PV, Mac::PU, Mac::PP, Mac::PQ, Mac::PC, Mac::PD, Mac::PO};

int Rank(Mac mac) {
    for (std::size_t i = 0; i < std::size(Order); ++i)
        if (Order[i] == mac) return int(i);
    return int(std::size(Order));
}

bool Has(const Context& c, Mac mac) {
    for (const Reference& ref : c.refs)
        if (ref.macro == mac) return true;
    return false;
}

// The words of one entry; a title is quoted when a book or journal holds it.
void Entry(Context& c, const Reference& ref, bool quotetitle) {
    char font = 'R';
    if (ref.macro == Mac::PB || ref.macro == Mac::PJ) font = 'I';
    if (ref.macro == Mac::PT) {
        if (!quotetitle) {
            font = 'I';
        } else {
            c.out.Word("\\(lq", 'R');
            c.out.Nospace();
        }
    }
    c.Phrase(ref.text, font);
    if (ref.macro == Mac::PT && quotetitle) {
        c.out.Nospace();
        c.out.Word("\\(rq", 'R');
    }
}

void Separator(Context& c, std::string_view mark) {
    c.out.Nospace();
    c.out.Word(mark, 'R');
}

void Write(Context& c) {
    std::stable_sort(c.refs.begin(), c.refs.end(), [](const Reference& a, const Reference& b) {
        return Rank(a.macro) < Rank(b.macro);
    });
    if (c.sect == Section::Seealso) c.out.Space();
    bool quotetitle = Has(c, Mac::PB) || Has(c, Mac::PJ);
    c.hyphenbreaks = true;
    std::size_t authors = 0;
    while (authors < c.refs.size() && c.refs[authors].macro == Mac::PA) ++authors;
    for (std::size_t i = 0; i < c.refs.size(); ++i) {
        if (i > 0 && i < authors) {
            if (authors > 2) Separator(c, ",");
            if (i + 1 == authors) c.out.Word("and", 'R');
        } else if (i > 0) {
            Separator(c, ",");
        }
        Entry(c, c.refs[i], quotetitle);
    }
    c.hyphenbreaks = false;
    if (!c.refs.empty()) Separator(c, ".");
    c.forceeos = true;
}

} // namespace

void Endreferences(Context& c) {
    if (!c.inrefs) return;
    c.Warn("Rs is not closed: Re taken");
    c.inrefs = false;
    Write(c);
    c.forceeos = false;
}

void References(Context& c, Mac mac) {
    if (mac == Mac::Rs || mac == Mac::Re) c.Noarguments(mac);
    switch (mac) {
    case Mac::Rs:
        if (c.inrefs) c.Warn("Rs inside Rs");
        c.inrefs = true;
        c.refs.clear();
        break;
    case Mac::Re:
        if (!c.inrefs) {
            c.Warn("Re without Rs");
            break;
        }
        c.inrefs = false;
        Write(c);
        break;
    default: {
        // The words, with the delimiters among them joined as in a line of text.
        std::string text;
        bool join = false;
        for (; c.pos < c.end; ++c.pos) {
            Delim delim = Delimof(c.args[c.pos]);
            if (!text.empty() && !join && delim != Delim::Close) text += ' ';
            text += c.args[c.pos].text;
            join = delim == Delim::Open;
        }
        if (!c.inrefs) {
            c.Phrase(text, mac == Mac::PB || mac == Mac::PT ? 'I' : 'R');
            break;
        }
        c.refs.push_back({mac, std::move(text)});
        break;
    }
    }
}

} // namespace norva::mdoc
