// The marks of a hyperlink in the text: the escape \X'tty: link URI' ... \X'tty: link' (groff's
// device control for terminals) and the request .^h URI ... .^h, both written by the macro
// packages when the register U asks for links. The device decides what they write
// (device/links.h): only the terminal device writes anything.
#pragma once

#include <string>
#include <string_view>

namespace norva {

struct Formatter;

// The address of a link written in roff text: the escapes that stand for characters of
// addresses (\-, \~, \(ti, \(at, \e, \&, \%, a blank ...) taken as those characters; false when it
// holds any other escape, which no address should.
bool linkAddress(std::string_view roff, std::string& uri);

// A link mark: the address starts a link for the text that follows, an empty one ends it.
void markLink(Formatter& f, std::string_view roff);

// The text of a \X escape: a link mark when it is "tty: link [URI]", else nothing.
void deviceControl(Formatter& f, std::string_view text);

} // namespace norva
