// Hyperlinks on the terminal device (-d sgr): OSC 8 sequences around the characters of a
// link's text, written when the document asks for them (the register U, as groff's). Packages
// mark a link with the escape \X'tty: link URI' ... \X'tty: link' or the request .^h URI ...
// .^h; every other device writes nothing for them.
#pragma once

#include <cstddef>
#include <string_view>

namespace norva {

struct Formatter;

// The longest address written as a link; a longer one is shown without its link.
constexpr std::size_t Maxlinklength = 2048;

// Whether the device writes hyperlinks: the terminal device with the register U not 0.
bool writesLinks(Formatter& f);

// The characters that follow belong to a link to uri (already free of escapes); a uri that is
// empty or too long, or a device that writes no links, ends the link in force instead.
void startLink(Formatter& f, std::string_view uri);
void endLink(Formatter& f);

// What closes a link where a word's characters in it end.
std::string_view linkClose();

} // namespace norva
