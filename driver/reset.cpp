#include "driver/reset.h"

#include "base/state.h"
#include "device/glyphs.h"

namespace norva {

void Resetstate(Formatter& f) {
    // The sink installed and the stream written to belong to whoever runs the formatter (a
    // test's recorder or capture, a piece of text set alone), not to the run: they stay.
    OutputSink* const sink = f.output.installed_sink;
    std::FILE* const stream = f.output.Outstream;
    f = Formatter{};
    f.output.installed_sink = sink;
    f.output.Outstream = stream;
    Resetglyphs();
}

} // namespace norva
