// The fixed texts of the language: manual volumes, standards (St), libraries (Lb) and the
// names of systems (At, Bx, Bsx, Dx, Fx, Nx, Ox).
#pragma once

#include <string>
#include <string_view>

namespace norva::mdoc {

// The volume of a manual section: "General Commands Manual" for "1"; another section stands
// for itself.
std::string Volumename(std::string_view section);

// The title of a standard ("-ansiC"), with quotes as \(lq \(rq; empty when unknown.
std::string_view Standard(std::string_view name);

// The description of a library ("libc" gives "Standard C Library"); empty when unknown.
std::string_view Library(std::string_view name);

// The text of At with its argument ("v6" gives "Version 6 AT&T UNIX").
std::string Attext(std::string_view version);

// The text of Bx with its arguments ("4.4", "Lite2" gives "4.4BSD-Lite2").
std::string Bxtext(std::string_view version, std::string_view variant);

} // namespace norva::mdoc
