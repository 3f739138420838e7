/*
 * Scans NUL-terminated text in place: each function moves forward from the pointer it is given and
 * stops on the NUL, so a caller can go on from the returned position.
 */
#include "stores/read.h"

#include <cstring>

#include "base/state.h"
#include "stores/lex.h"

namespace norva {

const char* Skipblanks(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

std::string_view Readword(const char*& p) {
    p = Skipblanks(p);
    const char* start = p;
    while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
    return {start, static_cast<std::size_t>(p - start)};
}

const char* Readescname(Formatter& f, const char* p, std::string& name) {
    name.clear();
    const char* q = p + 1;
    if (*q == '\0') return q;
    if (*q == '(') {
        ++q;
        for (int i = 0; i < 2 && *q != '\0'; ++i) name += *q++;
        return q;
    }
    if (*q == '[' && f.language.rules.long_names) {
        // The name ends at the first ] that no escape inside it takes.
        const char* end = q + 1;
        while (*end != '\0' && *end != ']') end = *end == '\\' ? Skipescape(end) : end + 1;
        // With [ab], q is on the bracket and end on the ], so end - q - 1 gives 2 bytes. Without a
        // ] the rest of the text is the name.
        name.assign(q + 1, static_cast<std::size_t>(end - q - 1));
        return *end == ']' ? end + 1 : end;
    }
    name += *q;
    return q + 1;
}

} // namespace norva
