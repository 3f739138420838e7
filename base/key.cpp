/*
 * Cuts a name out of the text by the long_names rule, as a view into the caller's bytes that
 * Makekey copies into a Key.
 */
#include "base/key.h"

#include <cstring>

#include "base/chars.h"
#include "base/state.h"

namespace norva {

std::string_view Keyview(Formatter& f, const char* name) {
    if (!f.language.rules.long_names) {
        if (name[0] == '\0') return {};
        // The end test above makes name[1] readable.
        const std::size_t n = isBlank(name[1]) || name[1] == '\0' ? 1 : 2;
        return {name, n};
    }
    std::size_t n = 0;
    while (name[n] != '\0' && !isBlank(name[n])) ++n;
    return {name, n};
}

Key Makekey(Formatter& f, const char* name) {
    return Key(Keyview(f, name));
}

} // namespace norva
