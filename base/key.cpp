#include "base/key.h"

#include <cstring>

#include "base/state.h"

namespace norva {

namespace {

bool Isblank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

std::string_view Keyview(const char* name) {
    if (!Extended) {
        if (name[0] == '\0') return {};
        const std::size_t n = Isblank(name[1]) || name[1] == '\0' ? 1 : 2;
        return {name, n};
    }
    std::size_t n = 0;
    while (name[n] != '\0' && !Isblank(name[n])) ++n;
    return {name, n};
}

Key Makekey(const char* name) {
    return Key(Keyview(name));
}

} // namespace norva
