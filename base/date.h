// Today's date as documents print it.
#pragma once

#include <string>

namespace norva {

// The local date, or the date of SOURCE_DATE_EPOCH when that is set, as "May 1, 2020".
std::string Datestring();

} // namespace norva
