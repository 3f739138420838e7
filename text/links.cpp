#include "text/links.h"

#include "base/chars.h"
#include "device/links.h"
#include "text/words.h"

namespace norva {

namespace {

struct Named {
    std::string_view name;
    char c;
};

// The named characters an address may be written with.
constexpr Named Addresschars[] = {{"ti", '~'}, {"at", '@'}, {"aq", '\''}, {"sl", '/'}, {"rs", '\\'},
                                  {"ha", '^'}, {"dq", '"'}, {"sh", '#'},  {"hy", '-'}, {"mi", '-'},
                                  {"pc", '.'}, {"lB", '['}, {"rB", ']'},  {"lC", '{'}, {"rC", '}'}};

bool Namedchar(std::string_view name, std::string& uri) {
    for (const Named& n : Addresschars) {
        if (n.name == name) {
            uri += n.c;
            return true;
        }
    }
    return false;
}

} // namespace

bool linkAddress(std::string_view roff, std::string& uri) {
    uri.clear();
    for (std::size_t i = 0; i < roff.size(); ++i) {
        if (roff[i] != '\\') {
            uri += roff[i];
            continue;
        }
        if (++i == roff.size()) return false;
        switch (const char c = roff[i]; c) {
        case '-':
        case '~':
        case '.':
        case '\'':
        case '`': uri += c; break;
        case ' ':
        case '0': uri += ' '; break;
        case 'e':
        case '\\': uri += '\\'; break;
        case '&':
        case '%':
        case ':':
        case '/':
        case ',':
        case ')':
        case '|':
        case '^': break;
        case '(':
            if (i + 2 >= roff.size() || !Namedchar(roff.substr(i + 1, 2), uri)) return false;
            i += 2;
            break;
        case '[': {
            const std::size_t close = roff.find(']', i);
            if (close == std::string_view::npos ||
                !Namedchar(roff.substr(i + 1, close - i - 1), uri))
                return false;
            i = close;
            break;
        }
        default: return false;
        }
    }
    return true;
}

void markLink(Formatter& f, std::string_view roff) {
    if (!writesLinks(f)) return;
    // A word that goes on after the mark has its characters so far in the link before.
    closeWordLink(f);
    while (!roff.empty() && isBlank(roff.front())) roff.remove_prefix(1);
    while (!roff.empty() && isBlank(roff.back())) roff.remove_suffix(1);
    std::string uri;
    if (roff.empty() || !linkAddress(roff, uri))
        endLink(f);
    else
        startLink(f, uri);
    // Between words (.^h) the bytes go where the next word starts afresh, which opens the link
    // again; inside a word (\X, or after \c) the characters that follow are in the link.
    openWordLink(f);
}

void deviceControl(Formatter& f, std::string_view text) {
    constexpr std::string_view Link = "tty: link";
    if (!text.starts_with(Link)) return;
    text.remove_prefix(Link.size());
    if (!text.empty() && !isBlank(text.front())) return;
    // groff's form may add key=value parameters after the address: they are not written.
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    markLink(f, text.substr(0, text.find_first_of(" \t")));
}

} // namespace norva
