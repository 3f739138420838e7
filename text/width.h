// The width of text as it would be set: for \w and the widths the macro packages measure.
#pragma once

#include <string_view>

namespace norva {

struct Formatter;

// The display width in columns of a text with escapes: named characters take their widths,
// font changes and the zero-width escapes none, motions their distance, strings the width of
// their values.
int Textwidth(Formatter& f, std::string_view text);

} // namespace norva
