#include "device/links.h"

#include <string>

#include "base/state.h"
#include "stores/registers.h"

namespace norva {

namespace {

// OSC 8: ESC ] 8 ; PARAMETERS ; URI ST, with ST the string terminator ESC \.
constexpr std::string_view Linkstart = "\033]8;";
constexpr std::string_view Linkend = "\033]8;;\033\\";
constexpr std::string_view Terminator = "\033\\";

// Appends the address with every byte that is not a printable ASCII character (a blank, a
// control, a byte of a UTF-8 sequence) written as %XX, so that no byte can end the sequence.
void Appendaddress(std::string& out, std::string_view uri) {
    constexpr char Hex[] = "0123456789ABCDEF";
    for (const char c : uri) {
        const auto b = static_cast<unsigned char>(c);
        if (b > ' ' && b < 0x7f) {
            out += c;
        } else {
            out += '%';
            out += Hex[b >> 4];
            out += Hex[b & 0xF];
        }
    }
}

} // namespace

bool writesLinks(Formatter& f) {
    if (!f.device.Sgr) return false;
    const int row = Findnum(f, "U");
    return row >= 0 && f.stores.Regtab[row].value != 0;
}

void startLink(Formatter& f, std::string_view uri) {
    if (uri.empty() || uri.size() > Maxlinklength || !writesLinks(f)) {
        endLink(f);
        return;
    }
    // Each link has an id of its own, so that a terminal shows the words and lines of one link,
    // each written as a link of its own, as one.
    std::string& link = f.env.link;
    link.assign(Linkstart);
    link += "id=norva";
    link += std::to_string(++f.device.Links);
    link += ';';
    Appendaddress(link, uri);
    link += Terminator;
}

void endLink(Formatter& f) {
    f.env.link.clear();
}

std::string_view linkClose() {
    return Linkend;
}

} // namespace norva
