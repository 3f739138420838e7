// The output side of the stage: words with the spacing rules of the language, fonts, and the
// layout requests, written to the host as roff lines.
#pragma once

#include <string>
#include <string_view>

#include "mdoc/mdoc.h"

namespace norva::mdoc {

// The output of one input line is gathered into one roff line. The line is held back after the
// input line ends, so that output of the next input line that must join it without a blank
// (after an opening delimiter, before a closing one, Ns, Sm off) can still be appended.
class Writer {
  public:
    // The host writes to; the one before is given back, for Restore when a call that attached
    // it returns (a host lives only for a call, and the roff it is given may route lines into
    // the stage again, with a host of its own, before that call is over).
    Mdochost* Attach(Mdochost& h) {
        Mdochost* before = host;
        host = &h;
        return before;
    }
    void Restore(Mdochost* before) { host = before; }
    Mdochost& Host() { return *host; }

    // One word of roff text in a font ('R', 'B' or 'I'), after a blank unless joined.
    void Word(std::string_view roff, char font);
    // A text line of the page (roff text, already prepared), in the base font.
    void Text(std::string_view roff);
    // The next word follows without a blank.
    void Nospace() { nospace = true; }
    // The word just written was a middle delimiter.
    void Markmiddle() { middle = true; }
    bool Aftermiddle() const { return middle; }
    // The same, but only when it comes from the same input line (after an opening delimiter
    // or Pf, a word on the next line keeps its blank).
    void Nospaceline() {
        nospace = true;
        nospaceline = true;
    }
    // A nospace of this input line holds for the next line too.
    void Keepnospace() { nospaceline = false; }
    // The next word follows after n blanks, on the same output line.
    void Pad(int n) { pad += n; }
    // A blank before the next word at the start of the next output line, unless it joins.
    void Softpad() { softpad = true; }
    void Clearpad() { pad = 0; }
    // An input line ended; sentence: whether the language ends a sentence there.
    void Endinput(bool sentence);
    // Whether the line gathered belongs to input lines that have ended (nothing of the current
    // input line is on it yet).
    bool Held() const { return held; }

    // Sm: with spacing off, words and input lines join without blanks (but the first word
    // after the change keeps its blank).
    void Spacing(bool on) {
        if (spacing && !on) spaceonce = true;
        spacing = on;
    }
    bool Spacing() const { return spacing; }
    // Blanks between the words of one input line do not break (Bk, SYNOPSIS).
    void Keep(bool on) { keep = on; }
    bool Keeping() const { return keep; }
    // The font of text lines and of words written in 'R' (Bf).
    void Basefont(char font) { base = font; }
    char Basefont() const { return base; }

    void Break();
    // A blank line, unless the last output was one or followed a heading.
    void Space();
    // No blank line until something is written (after a heading).
    void Nospaceyet() { spaced = true; }
    void Indent(int columns);
    int Indent() const { return indent; }
    void Tempindent(int columns);
    void Fill(bool on);
    bool Filling() const { return filling != 0; }
    // How filled lines are adjusted: ragged right (.na), both margins, or centred.
    enum class Adjustment : int8_t { left, both, center };
    void Adjust(Adjustment how);
    // At the start of a document: ragged right.
    void Startadjust() {
        if (adjusting < 0) Adjust(Adjustment::left);
    }
    Adjustment Adjusting() const { return Adjustment(adjusting < 0 ? 1 : adjusting); }
    // Tab stops every so many columns from the indent (the package sets 5).
    void Tabwidth(int columns);
    // After a list head: the body goes on at the indent on the same line when the head ends
    // before it.
    void Totag();
    // An empty output line (a blank line in a display that is not filled).
    void Emptyline();
    // Writes the line held back.
    void Flush();
    // Hyperlinks, when the host writes them (text/links.h): the next word starts a link to the
    // address (roff text), and Linkend ends it after the word written last.
    void Linkstart(std::string_view address);
    void Linkend();
    bool Linking() { return host->Links(); }

    // Measures the display width of what is written from now on.
    void Startmeasure();
    int Measure();
    bool Measuring() const { return measuring; }
    // Whether anything was written since the last break or blank line.
    bool Dirty() const { return dirty || !line.empty(); }

  private:
    void Emitline();
    void Request(std::string_view request);
    void Columnrequest(std::string_view name, int columns);
    void Append(std::string_view roff);
    void Appendseparator(std::string_view roff);
    void Separate();

    Mdochost* host = nullptr;
    std::string line;     // the roff line being gathered
    std::string measure;  // what was written since Startmeasure
    std::string scratch;  // a request being built
    std::string spare;    // the room of the line set last, for the next
    std::string linkmark; // the mark that starts a link, written before the next word
    int origin = 0;       // the input line the line gathered began on
    bool held = false;    // the line belongs to an input line that has ended
    bool sentence = true; // the held line may end a sentence
    bool nospace = false;
    bool middle = false;      // the last word was a middle delimiter
    bool nospaceline = false; // nospace ends with the input line
    bool continued = false;   // the last input line ended in \c
    int pad = 0;
    bool softpad = false;
    bool spacing = true;
    bool spaceonce = false;
    bool keep = false;
    int keeprun = 0; // bytes of the words joined so far by a kept blank
    char base = 'R';
    char font = 'R'; // the font of the text pass after what was written; '?' unknown
    bool spaced = true;
    bool dirty = false;
    bool measuring = false;
    // The layout of the text pass; -1 while unknown (at the start of a document, which may
    // follow another one), so that the first request is written.
    int indent = -1;
    int filling = -1;
    int adjusting = -1;
    int tabwidth = 5;
};

} // namespace norva::mdoc
