#include "mdoc/writer.h"

#include <charconv>

#include "mdoc/parse.h"

namespace norva::mdoc {

namespace {

// A kept blank joins words into one word of the text pass, whose buffer holds 255 bytes with
// the overstrikes of bold and italic: longer runs keep ordinary blanks.
constexpr int Maxkeeprun = 40;

// The tab stops set: as many as the text pass keeps.
constexpr int Maxtabstops = 30;

} // namespace

void Writer::Append(std::string_view roff) {
    line += roff;
    if (measuring) measure += roff;
}

// Appends a separator; it counts in the measure only between measured words.
void Writer::Appendseparator(std::string_view roff) {
    line += roff;
    if (measuring && !measure.empty()) measure += roff;
}

// The separator before a word written on the line being gathered.
void Writer::Separate() {
    if (softpad) {
        softpad = false;
        if (!nospace && line.empty() && pad == 0) pad = 1;
    }
    if (pad > 0) {
        if (line.empty()) Appendseparator("\\&");
        for (int i = 0; i < pad; ++i) Appendseparator(" ");
        pad = 0;
        keeprun = 0;
        return;
    }
    bool once = spaceonce;
    spaceonce = false;
    if (nospace || (!spacing && !once) || line.empty()) return;
    if (held) {
        Emitline();
        return;
    }
    if (keep && keeprun < Maxkeeprun) {
        Appendseparator("\\~");
        return;
    }
    Appendseparator(" ");
    keeprun = 0;
}

void Writer::Word(std::string_view roff, char wordfont) {
    middle = false;
    Separate();
    if (line.empty()) origin = host->Inputline();
    nospace = nospaceline = continued = false;
    held = false;
    if (wordfont == 'R') wordfont = base;
    if (wordfont != font) {
        const char escape[] = {'\\', 'f', wordfont};
        Append({escape, 3});
        font = wordfont;
    }
    if (!linkmark.empty()) {
        Append(linkmark);
        linkmark.clear();
    }
    Append(roff);
    keeprun += int(roff.size());
    dirty = true;
    spaced = false;
}

void Writer::Linkstart(std::string_view address) {
    if (!host->Links()) return;
    linkmark = "\\X'tty: link ";
    // The address is an argument of the escape, between quotes.
    for (const char c : address) {
        if (c == '\'')
            linkmark += "\\(aq";
        else
            linkmark += c;
    }
    linkmark += '\'';
}

void Writer::Linkend() {
    if (host->Links()) Append("\\X'tty: link'");
}

void Writer::Text(std::string_view roff) {
    middle = false;
    bool join = ((nospace || pad > 0 || (!spacing && !spaceonce)) && !line.empty() &&
                 roff.substr(0, 1) != " ") ||
                continued;
    continued = false;
    spaceonce = false;
    if (join) {
        Separate();
    } else {
        if (!line.empty()) Emitline();
        pad = 0;
    }
    if (line.empty()) origin = host->Inputline();
    if (softpad && !join) Appendseparator("\\& ");
    softpad = false;
    nospace = nospaceline = false;
    held = false;
    if (font != base) {
        const char escape[] = {'\\', 'f', base};
        Append({escape, 3});
        font = base;
    }
    Append(roff);
    if (roff.find("\\f") != std::string_view::npos) font = '?';
    keeprun = 0;
    dirty = true;
    spaced = false;
}

void Writer::Endinput(bool ends) {
    if (nospaceline) nospace = nospaceline = false;
    // \c at the end: the next input line goes on the output line, even after a blank.
    std::size_t backslashes = 0;
    if (line.size() >= 2 && line.back() == 'c')
        while (backslashes + 1 < line.size() && line[line.size() - 2 - backslashes] == '\\')
            ++backslashes;
    if (backslashes % 2 == 1) {
        line.resize(line.size() - 2);
        nospace = continued = true;
    }
    // A line that wrote nothing (El without Bl, a late Dd) leaves the sentence as it was.
    if (line.empty() || held) return;
    held = true;
    sentence = ends;
    keeprun = 0;
}

void Writer::Emitline() {
    if (line.empty()) return;
    if (!sentence && Sentenceend(line).pass) line += "\\&";
    if (line[0] == '.' || line[0] == '\'') line.insert(0, "\\&"); // text, not a request
    // The line is taken out before the host sets it: setting it may route lines into the stage
    // again (an input trap's macro), which then start a line of their own.
    std::string out;
    out.swap(line);
    line.swap(spare);
    held = false;
    sentence = true;
    keeprun = 0;
    host->Textline(out, origin);
    out.clear();
    spare.swap(out); // its room, for the next line
}

void Writer::Request(std::string_view request) {
    Emitline();
    host->Roff(request);
}

void Writer::Flush() {
    Emitline();
}

void Writer::Break() {
    pad = 0;
    softpad = false;
    Emitline();
    if (dirty) host->Roff(".br");
    dirty = false;
}

void Writer::Space() {
    pad = 0;
    softpad = false;
    if (spaced) return;
    Emitline();
    host->Roff(".sp");
    spaced = true;
    dirty = false;
}

// A request with a number of columns: ".in 13n".
void Writer::Columnrequest(std::string_view name, int columns) {
    scratch = name;
    scratch += ' ';
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, columns < 0 ? 0 : columns).ptr;
    scratch.append(digits, end);
    scratch += 'n';
    Request(scratch);
    // Both .in and .ti break the line themselves, so a following Break needs no .br.
    dirty = false;
}

void Writer::Indent(int columns) {
    // Clamped before the comparison, because -1 in indent means unknown and must not match a
    // caller's value.
    if (columns < 0) columns = 0;
    if (columns == indent) return;
    indent = columns;
    Columnrequest(".in", columns);
}

void Writer::Tempindent(int columns) {
    Columnrequest(".ti", columns);
}

void Writer::Fill(bool on) {
    if (int(on) == filling) return;
    filling = on;
    Request(on ? ".fi" : ".nf");
    dirty = false;
}

void Writer::Adjust(Adjustment how) {
    if (int(how) == adjusting) return;
    adjusting = int(how);
    Request(how == Adjustment::left ? ".na" : how == Adjustment::both ? ".ad b" : ".ad c");
}

void Writer::Tabwidth(int columns) {
    if (columns == tabwidth || columns <= 0) return;
    tabwidth = columns;
    scratch = ".ta";
    char digits[16];
    for (int stop = 1; stop <= Maxtabstops; ++stop) {
        auto end = std::to_chars(digits, digits + sizeof digits, stop * columns).ptr;
        scratch += ' ';
        scratch.append(digits, end);
        scratch += 'n';
    }
    Request(scratch);
}

void Writer::Totag() {
    if (!Filling()) { // each line stands alone: the body begins on the next
        Break();
        return;
    }
    Emitline();
    host->Totag();
}

void Writer::Emptyline() {
    Emitline();
    host->Roff("");
    dirty = false;
    spaced = false;
}

void Writer::Startmeasure() {
    measure.clear();
    measuring = true;
}

int Writer::Measure() {
    measuring = false;
    return measure.empty() ? 0 : host->Width(measure);
}

} // namespace norva::mdoc
