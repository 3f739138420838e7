#include "driver/reset.h"

#include "base/state.h"
#include "device/glyphs.h"
#include "input/blocks.h"
#include "input/expand.h"
#include "input/pass1.h"
#include "input/reader.h"
#include "mdoc/route.h"
#include "output/divert.h"
#include "output/pass3.h"
#include "requests/requests.h"
#include "table/host.h"
#include "text/characters.h"

namespace norva {

void Resetstate() {
    the_formatter = Formatter{};
    // The tables each part keeps of its own; none of these reads the_formatter.
    Resetglyphs();
    Resetdiversions();
    Resetfootnotes();
    Resetenvironments();
    Resetuserchars();
    Resettables();
    Mdocreset();
    Resetblocks();
    resetExpansion();
    resetDefinitions();
    resetReader();
    resetOutput();
}

} // namespace norva
