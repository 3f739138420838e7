// The mdoc stage: the semantic manual language translated into simple roff lines for the text
// pass. One Mdoc object reads one document; it drives the formatter through an Mdochost.
#pragma once

#include <memory>
#include <string_view>

namespace norva {

// What the stage needs from the formatter.
class Mdochost {
  public:
    virtual ~Mdochost() = default;
    // A line for the text pass: text (with escapes) or a request. The stage writes only .br,
    // .sp [N], .in Nn, .ti Nn, .nf, .fi, .ad b, .na and in text \fB \fI \fR \& \e \~ and \(xx
    // named characters; escapes of the page's own text pass through untouched.
    virtual void Roff(std::string_view line) = 0;
    // A text line gathered from input lines that began at the input line origin (the writer
    // holds a line back until the next input line).
    virtual void Textline(std::string_view line, int origin) {
        (void)origin;
        Roff(line);
    }
    // After a hanging tag: when the text collected since the line was started at a negative
    // temporary indent ends before the indent, the paragraph goes on on the same line at the
    // indent; otherwise the line is broken.
    virtual void Totag() = 0;
    // Display width of roff text in columns.
    virtual int Width(std::string_view text) = 0;
    // Sets the page header and footer lines: three parts each (left, centre, right).
    virtual void Titles(std::string_view lh, std::string_view ch, std::string_view rh,
                        std::string_view lf, std::string_view cf, std::string_view rf) = 0;
    // A positioned warning about the current input line.
    virtual void Warn(std::string_view message) = 0;
    // The number of the current input line in its file (named in warnings about blocks).
    virtual int Inputline() const = 0;
    // Columns from the page offset to the right margin.
    virtual int Linelength() const = 0;
    // Whether the device writes hyperlinks, which the stage then marks (Lk, Mt, Xr).
    virtual bool Links() { return false; }
};

namespace mdoc {
struct Context;
}

// The stage, one per document: Line for every input line in order, End at the end of input.
class Mdoc {
  public:
    Mdoc();
    ~Mdoc();
    Mdoc(const Mdoc&) = delete;
    Mdoc& operator=(const Mdoc&) = delete;

    // A text line or a macro line of the document.
    void Line(std::string_view line, Mdochost& host);
    // Writes what the stage still holds back, before the formatter handles a line itself.
    void Flush(Mdochost& host);
    // The end of the document: open blocks are closed (with a warning) and all is written.
    void End(Mdochost& host);

    // Whether a request line names a macro of the language (blanks after the control
    // character allowed).
    static bool Ismacroline(std::string_view line);

  private:
    std::unique_ptr<mdoc::Context> context;
};

} // namespace norva
