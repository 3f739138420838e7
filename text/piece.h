// Text set in isolation: a piece of roff text turned into device bytes on one line, for the
// page header and footer, titles and table cells.
#pragma once

#include <string>
#include <string_view>

namespace norva {

struct Formatter;

struct Piece {
    std::string bytes; // device bytes: overstrikes or escape strings, UTF-8 or ASCII
    int width = 0;     // display width in columns
};

// Sets text (escapes, fonts, named characters, interpolations) as one line in the font given
// ('R', 'I', 'B', or 0 for the current one), without touching the line being collected or the
// word being built. Blanks between words are single; hyphens and breaks stay as they are.
Piece Formatpiece(Formatter& f, std::string_view text, char font = 0);

} // namespace norva
