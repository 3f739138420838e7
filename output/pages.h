// Output page selection with -o.
#pragma once

#include <cstdint>

#include "base/formatter.h"

namespace norva {

int16_t Getpages(Formatter& f, const char* list);    // 1 when the whole list is valid
const char* Getnum(const char* p, int16_t& value);   // reads decimal digits; returns the stop
int16_t Isselpage(const Formatter& f, int16_t page); // 1 when the page is to be written

} // namespace norva
