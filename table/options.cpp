// The options line of a table.
#include "table/options.h"

#include <string>

#include "base/chars.h"
#include "table/table.h"

namespace norva {
namespace {

// Reads a table's options line and stores its settings in a Tableoptions. Readoptions first checks
// for the closing semicolon, then cuts the line into names with optional parenthesised arguments
// and passes each pair to Applyoption, which sets the matching field. Names Applyoption does not
// know come back as false and are reported through the host, as are stray characters; neither
// stops the reading.
bool isOptionSeparator(char c) {
    return c == ' ' || c == '\t' || c == ',';
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Only name is lowered, so option must be given in lower case or it never matches a letter.
bool Samename(std::string_view name, std::string_view option) {
    if (name.size() != option.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (Lower(name[i]) != option[i]) return false;
    return true;
}

// Applies one option with its argument (the text between the parentheses, if any).
bool Applyoption(std::string_view name, std::string_view arg, Tableoptions& options) {
    // Accepted without a warning but without effect; an argument given with them is dropped.
    static constexpr std::string_view ignored[] = {"linesize",     "delim",     "nokeep", "nowarn",
                                                   "experimental", "landscape", "left"};
    if (Samename(name, "center") || Samename(name, "centre")) {
        options.center = true;
    } else if (Samename(name, "expand")) {
        options.expand = true;
    } else if (Samename(name, "box") || Samename(name, "frame")) {
        options.box = true;
    } else if (Samename(name, "allbox")) {
        options.allbox = true;
    } else if (Samename(name, "doublebox") || Samename(name, "doubleframe")) {
        options.doublebox = true;
    } else if (Samename(name, "nospaces")) {
        options.nospaces = true;
    } else if (Samename(name, "tab")) {
        // Only the first character of the argument counts, and an empty argument gives the default
        // back.
        options.tab = arg.empty() ? '\t' : arg[0];
    } else if (Samename(name, "decimalpoint")) {
        options.decimalpoint = arg.empty() ? '.' : arg[0];
    } else {
        for (std::string_view known : ignored)
            if (Samename(name, known)) return true;
        return false;
    }
    return true;
}

} // namespace

bool Readoptions(std::string_view line, int lineno, Tableoptions& options, Tablehost& host) {
    std::size_t end = line.find_last_not_of(" \t");
    // The test for npos comes first because a blank line has no last character to index. Returning
    // here leaves options untouched.
    if (end == std::string_view::npos || line[end] != ';') return false;
    line = line.substr(0, end);
    std::size_t i = 0;
    while (i < line.size()) {
        if (isOptionSeparator(line[i]) || line[i] == ';') {
            ++i;
            continue;
        }
        if (!isLetter(line[i]) && line[i] != '(') {
            host.Warn(std::string("table option character unknown, skipped: ") + line[i], lineno);
            ++i;
            continue;
        }
        std::size_t start = i;
        while (i < line.size() && isLetter(line[i])) ++i;
        std::string_view name = line.substr(start, i - start);
        std::string_view arg;
        // Looks past blanks so that `tab (:)` works too; i moves only if a parenthesis follows.
        std::size_t look = i;
        while (look < line.size() && (line[look] == ' ' || line[look] == '\t')) ++look;
        if (look < line.size() && line[look] == '(') {
            std::size_t close = line.find(')', look + 1);
            // An unclosed argument runs to the end of the line, and i then lands past it, which
            // ends the loop.
            if (close == std::string_view::npos) close = line.size();
            // For `tab(:)` look is 3 and close is 5, so one character, the colon, is taken.
            arg = line.substr(look + 1, close - look - 1);
            i = close + 1;
        }
        // A parenthesis with no name before it is skipped whole, without a warning.
        if (name.empty()) continue;
        if (!Applyoption(name, arg, options))
            host.Warn("table option unknown, skipped: " + std::string(name), lineno);
    }
    return true;
}

} // namespace norva
