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

void Resetstate() {
    // The sink installed and the stream written to belong to whoever runs the formatter (a
    // test's recorder or capture, a piece of text set alone), not to the run: they stay.
    OutputSink* const sink = the_formatter.output.installed_sink;
    std::FILE* const stream = the_formatter.output.Outstream;
    the_formatter = Formatter{};
    the_formatter.output.installed_sink = sink;
    the_formatter.output.Outstream = stream;
    // The tables each part keeps of its own; none of these reads the_formatter.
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
