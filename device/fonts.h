// Fonts by name in the extended language.
#pragma once

#include <string_view>

namespace norva {

struct Formatter;

// Selects the font a page names (\f[name], .ft name): P or an empty name the previous font;
// the names and positions a terminal page uses map to the nearest font the device has
// (constant width is roman, bold italic is bold). Unknown names change nothing, silently.
void Selectfont(Formatter& f, std::string_view name);

// The font that name stands for after .ftr and .fp.
std::string_view Translatedfont(const Formatter& f, std::string_view name);

// Whether name is a font of the terminal device, R, I, B or BI as groff's have them (the F
// condition; a name of .ftr or .fp does not count, as in groff).
bool Isfontname(std::string_view name);

} // namespace norva
