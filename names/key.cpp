/*
 * Builds a Key from the start of a text and ignores whatever follows it.
 */
#include "names/key.h"

#include <cstring>

#include "driver/state.h"

namespace norva {

namespace {

bool Isblank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

Key Makekey(const char* name) {
    if (!Extended) {
        if (name[0] == '\0') return Key();
        // In this mode "a b" gives "a" and "abc" gives "ab".
        const std::size_t n = Isblank(name[1]) || name[1] == '\0' ? 1 : 2;
        return Key(std::string_view(name, n));
    }
    std::size_t n = 0;
    while (name[n] != '\0' && !Isblank(name[n])) ++n;
    return Key(std::string_view(name, n));
}

} // namespace norva
