#include "base/state.h"

#include <cmath>

namespace norva {

int16_t Toint16(double value) {
    if (!std::isfinite(value)) return 0;
    double whole = std::trunc(value);
    if (whole >= -32768.0 && whole <= 32767.0) return static_cast<int16_t>(whole);
    double low = std::fmod(whole, 65536.0); // exact for doubles; keeps the sign of whole
    return static_cast<int16_t>(static_cast<int32_t>(low));
}

} // namespace norva
