#include "base/state.h"

#include "device/glyphs.h"
#include "output/divert.h"
#include "output/pass3.h"
#include "requests/requests.h"
#include "table/host.h"
#include "text/characters.h"

#include <cmath>

#include "mdoc/route.h"

namespace norva {

int16_t Toint16(double value) {
    if (!std::isfinite(value)) return 0;
    double whole = std::trunc(value);
    if (whole >= -32768.0 && whole <= 32767.0) return static_cast<int16_t>(whole);
    double low = std::fmod(whole, 65536.0); // exact for doubles; keeps the sign of whole
    return static_cast<int16_t>(static_cast<int32_t>(low));
}

Formatter the_formatter;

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
}

} // namespace norva
