// Pass 3: the collected output line, the page and the gated writers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/formatter.h"

namespace norva {

// Sends the calls of f to sink for its lifetime (a piece of text set on its own, or a test
// recording the calls), and to the sink before it again afterwards. With none installed the
// calls go to the output pass.
class SinkScope {
  public:
    SinkScope(Formatter& f, OutputSink& sink);
    ~SinkScope();
    SinkScope(const SinkScope&) = delete;
    SinkScope& operator=(const SinkScope&) = delete;

  private:
    OutputState& output_;
    OutputSink* previous_;
};

// The entry points of pass 3: each goes to the sink installed, else to the output pass.
void sendWord(Formatter& f, const char* word, int16_t wlen, int16_t len, int16_t narg = 0);
void sendCommand(Formatter& f, Command command, Break brk, const char* sarg = nullptr,
                 int16_t narg = 0);
void sendMessage(Formatter& f, const char* file, const char* text, int16_t line);
void sendTitle(Formatter& f, const char* line);
void sendPart(Formatter& f, PagePart part, const char* text);

// Whether an empty line waits to be written (a space after the last line set).
bool Blankpending(const Formatter& f);

// The writers gather their bytes; Flushoutput hands what is gathered to f.output.Outstream
// (standard output, or a test's capture stream).
void Flushoutput(Formatter& f);

// The end of the run. With continuous rendering the footer area of the one long page is written
// here, after the last line (and its top before it when nothing was written).
void Finishpages(Formatter& f);

// The page of roff without a package (PageState::roff_page): the page begins (its top traps
// called) if it has not; the page is filled to its end, its traps called as it reaches them;
// a need of lines (.ne) not met before the next trap or the page's end moves there, springing
// it; the lines to the next trap or the page's end; the macros of the traps sprung called.
void Beginpage(Formatter& f);
void Ejectpage(Formatter& f);
void Spacetotrap(Formatter& f, int lines);
void Runtraps(Formatter& f);

// The lines of the diversion name go to the footnote area at the foot of the page, as many as
// fit with the next line of text, the rest to the pages after it; separator is the line set
// above the first footnote of each page.
void Addfootnote(Formatter& f, const std::string& name, std::string_view separator);

// A floating keep, the lines of the diversion name: true when they fit here (FloatPlace::here)
// and the caller sets them where it stands; else they wait for the top of the next page that
// has room. FloatPlace::bottom sets them at the foot of this page, above the footnotes, when
// they fit there and no keep waits.
enum class FloatPlace : std::uint8_t { here, bottom };
bool Placefloat(Formatter& f, const std::string& name, FloatPlace place);

// The text area in count columns of width, gap apart (1: one column again, the text going on
// under the longest column); Nextcolumn ends the column (the page, after the last).
void Setcolumns(Formatter& f, int count, int width, int gap);
void Nextcolumn(Formatter& f);

void Putstr(Formatter& f, const char* bytes, int n);
void Putchr(Formatter& f, char c);
// Expands the first "%" of part to the page number; counts, and emits when put is non-zero
// (through Putchr when dest is null, else storing at *dest and advancing it).
int16_t Putpart(Formatter& f, const char* part, int16_t pageno, int16_t put, char** dest);

} // namespace norva
