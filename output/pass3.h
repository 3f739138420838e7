// Pass 3: the collected output line, the page and the gated writers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/command.h"

namespace norva {

// What pass 3 receives. A word is its bytes (word, wlen of them), its display width (len) and
// the width that must fit behind it (narg: a pending hyphen). A command may carry a string (sarg)
// and a number (narg). A message is a .tm line with the file and line it comes from; a title is
// a line already composed, written at once; a part sets a piece of the page header or footer.
class OutputSink {
  public:
    virtual void word(const char* word, int16_t wlen, int16_t len, int16_t narg) = 0;
    virtual void command(Command command, Break brk, const char* sarg, int16_t narg) = 0;
    virtual void message(const char* file, const char* text, int16_t line) = 0;
    virtual void title(const char* line) = 0;
    virtual void part(PagePart part, const char* text) = 0;

  protected:
    ~OutputSink() = default;
};

// Sends the calls to sink for its lifetime (a piece of text set on its own, or a test
// recording the calls), and to the sink before it again afterwards. With none installed the
// calls go to the output pass.
class SinkScope {
  public:
    explicit SinkScope(OutputSink& sink);
    ~SinkScope();
    SinkScope(const SinkScope&) = delete;
    SinkScope& operator=(const SinkScope&) = delete;

  private:
    OutputSink* previous_;
};

// The entry points of pass 3: each goes to the sink installed, else to the output pass.
void sendWord(const char* word, int16_t wlen, int16_t len, int16_t narg = 0);
void sendCommand(Command command, Break brk, const char* sarg = nullptr, int16_t narg = 0);
void sendMessage(const char* file, const char* text, int16_t line);
void sendTitle(const char* line);
void sendPart(PagePart part, const char* text);

// Whether an empty line waits to be written (a space after the last line set).
bool Blankpending();

// The stream the writers write to: standard output, or a test's capture stream. The writers
// gather their bytes; Flushoutput hands what is gathered to the stream.
extern std::FILE* Outstream;
void Flushoutput();

// Forgets the output gathered and not written, and the tab field and the leading blanks of the
// line being collected (a new run).
void resetOutput();

// The end of the run. With continuous rendering the footer area of the one long page is written
// here, after the last line (and its top before it when nothing was written).
void Finishpages();

// The lines of the diversion name go to the footnote area at the foot of the page, as many as
// fit with the next line of text, the rest to the pages after it; separator is the line set
// above the first footnote of each page.
void Addfootnote(const std::string& name, std::string_view separator);
// Forgets every footnote.
void Resetfootnotes();

void Putstr(const char* bytes, int n);
void Putchr(char c);
// Expands the first "%" of part to the page number; counts, and emits when put is non-zero
// (through Putchr when dest is null, else storing at *dest and advancing it).
int16_t Putpart(const char* part, int16_t pageno, int16_t put, char** dest);

} // namespace norva
