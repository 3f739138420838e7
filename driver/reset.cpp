#include "driver/reset.h"

#include "base/state.h"
#include "device/glyphs.h"
#include "input/blocks.h"
#include "input/expand.h"
#include "input/pass1.h"
#include "input/reader.h"
#include "mdoc/route.h"
#include "requests/requests.h"
#include "table/host.h"
#include "text/characters.h"

namespace norva {

void Resetstate(Formatter& f) {
    // The sink installed and the stream written to belong to whoever runs the formatter (a
    // test's recorder or capture, a piece of text set alone), not to the run: they stay.
    OutputSink* const sink = f.output.installed_sink;
    std::FILE* const stream = f.output.Outstream;
    f = Formatter{};
    f.output.installed_sink = sink;
    f.output.Outstream = stream;
    // The tables each part keeps of its own.
    Resetglyphs();
    Resetenvironments();
    Resetuserchars();
    Resettables();
    Mdocreset();
    Resetblocks();
    resetExpansion();
    resetDefinitions();
    resetReader();
}

} // namespace norva
