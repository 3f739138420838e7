#include "driver/reset.h"

#include <utility>

#include "base/state.h"

namespace norva {

void Resetkeepingstores(Formatter& f) {
    Stores stores = std::move(f.stores);
    Resetstate(f);
    f.stores = std::move(stores);
}

void Resetstate(Formatter& f) {
    // The sink installed, the stream written to and a look at the text pass's lines belong to
    // whoever runs the formatter (a test's recorder or capture, a piece of text set alone), not
    // to the run: they stay.
    OutputSink* const sink = f.output.installed_sink;
    std::FILE* const stream = f.output.Outstream;
    const auto tap = f.text.pass2_tap;
    f = Formatter{};
    f.output.installed_sink = sink;
    f.output.Outstream = stream;
    f.text.pass2_tap = tap;
}

} // namespace norva
