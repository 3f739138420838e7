// The options line of a table: `box, tab(:);` and the like.
#pragma once

#include <string_view>

namespace norva {

class Tablehost;

struct Tableoptions {
    bool center = false;
    bool expand = false;
    bool box = false;
    bool allbox = false;
    bool doublebox = false;
    bool nospaces = false; // cells lose their leading and trailing blanks
    char tab = '\t';
    char decimalpoint = '.';
};

// Reads `line` as the options line if it is one (it ends in a semicolon) and says so.
// Unknown options are warned about and skipped.
bool Readoptions(std::string_view line, int lineno, Tableoptions& options, Tablehost& host);

} // namespace norva
