#include "device/glyphs.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>

#include "driver/report.h"
#include "driver/state.h"
#include "input/strings.h"
#include "text/utf8.h"

namespace norva {

namespace {

constexpr char Backspace = 8;
constexpr char32_t Nocode = 0xFFFFFFFF;
constexpr std::size_t Maxhexdigits = 6;  // enough for Maxcode
constexpr std::size_t Minnamedigits = 4; // "u" names: at least four digits
constexpr std::string_view Charprefix = "char";
constexpr std::size_t Maxchardigits = 3;     // "charNNN": 0..255
constexpr std::size_t Expectedglyphs = 1024; // room for the library file's glyphs at once

struct Namehash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

template <typename Value>
using Namemap = std::unordered_map<std::string, Value, Namehash, std::equal_to<>>;

struct Entry {
    Glyph glyph;
    uint32_t order;    // when the name was first defined: the earliest one wins a code point
    char32_t single;   // the code point when there is only one, else Nocode
    char32_t namedfor; // the code point a "uXXXX" name stands for, else Nocode
};

struct Store {
    Namemap<Entry> names;
    Namemap<Glyph> computed; // "uXXXX" and "charNNN" glyphs made so far
    std::unordered_map<char32_t, const Entry*> bycode;
    uint32_t defined = 0;
    bool stale = false; // bycode must be rebuilt before it is read
};

Store& Glyphs() {
    static Store store;
    return store;
}

int16_t Clampwidth(long width) {
    return static_cast<int16_t>(std::clamp<long>(width, 0, std::numeric_limits<int16_t>::max()));
}

int16_t Asciiwidth(std::string_view ascii) {
    long width = 0;
    for (char c : ascii) width += c == Backspace ? -1 : 1;
    return Clampwidth(width);
}

bool Iscontrol(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code < 0xA0);
}

// 1 to Maxhexdigits hexadecimal digits of either case naming a valid code point.
bool Parsehex(std::string_view digits, char32_t& code) {
    if (digits.empty() || digits.size() > Maxhexdigits) return false;
    code = 0;
    for (char c : digits) {
        int value = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        if (value < 0) return false;
        code = code << 4 | static_cast<char32_t>(value);
    }
    return Iscode(code);
}

// One code point of a "u" name: four digits, or up to six without a leading zero.
bool Parsenamecode(std::string_view digits, char32_t& code) {
    if (digits.size() < Minnamedigits) return false;
    if (digits.size() > Minnamedigits && digits[0] == '0') return false;
    return Parsehex(digits, code);
}

// Calls each(code) for every part of text split at "_"; false at the first part that parse
// refuses (an empty part included).
template <typename Parse, typename Each>
bool Eachcode(std::string_view text, Parse parse, Each each) {
    while (true) {
        const std::size_t end = std::min(text.find('_'), text.size());
        char32_t code = 0;
        if (!parse(text.substr(0, end), code)) return false;
        each(code);
        if (end == text.size()) return true;
        text.remove_prefix(end + 1);
    }
}

// The code points of a "u" name ("u00E9", "u0065_0301"); false for any other name.
template <typename Each> bool Eachnamecode(std::string_view name, Each each) {
    if (name.size() < 2 || name[0] != 'u') return false;
    return Eachcode(name.substr(1), Parsenamecode, each);
}

// The code point a name stands for on its own ("u00E9" or "charNNN"), or Nocode.
char32_t Singlecode(std::string_view name) {
    if (name.starts_with(Charprefix)) {
        std::string_view digits = name.substr(Charprefix.size());
        if (digits.empty() || digits.size() > Maxchardigits) return Nocode;
        if (digits.size() > 1 && digits[0] == '0') return Nocode;
        char32_t code = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return Nocode;
            code = code * 10 + static_cast<char32_t>(c - '0');
        }
        return code <= 0xFF && !Iscontrol(code) ? code : Nocode;
    }
    char32_t single = Nocode;
    int count = 0;
    if (!Eachnamecode(name, [&](char32_t code) { single = code, ++count; })) return Nocode;
    return count == 1 ? single : Nocode;
}

// The string of a definition: "\\" is a backslash, "\b" a backspace, a backslash before
// anything else drops both characters, and one at the end is dropped.
std::string Convascii(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\') {
            if (++i == text.size()) break;
            if (text[i] == '\\')
                c = '\\';
            else if (text[i] == 'b')
                c = Backspace;
            else
                continue;
        }
        out += c;
    }
    return out;
}

bool Isblank(char c) {
    return c == ' ' || c == '\t';
}

// The field that starts at p, up to a blank or the end.
std::string_view Fieldat(const char* p) {
    std::size_t n = 0;
    while (p[n] != '\0' && !Isblank(p[n])) ++n;
    return {p, n};
}

// Makes bycode answer again: for each code point the entry named after it, else the earliest
// entry with that single code point.
void Rebuild(Store& store) {
    store.bycode.clear();
    store.bycode.reserve(store.names.size());
    for (const auto& [name, entry] : store.names) {
        const bool named = entry.namedfor != Nocode;
        const char32_t code = named ? entry.namedfor : entry.single;
        if (code == Nocode) continue;
        auto [at, inserted] = store.bycode.try_emplace(code, &entry);
        if (inserted) continue;
        const bool heldnamed = at->second->namedfor == code;
        if ((named && !heldnamed) || (named == heldnamed && entry.order < at->second->order))
            at->second = &entry;
    }
    store.stale = false;
}

// The ASCII rendering of one code point; a combining mark with none gives nothing when
// markquiet is set.
void Appendascii(std::string& out, char32_t code, bool markquiet) {
    if (code >= 0x20 && code < 0x7F) {
        out += static_cast<char>(code);
        return;
    }
    if (const Glyph* glyph = Glyphforcode(code)) {
        out += glyph->ascii;
        return;
    }
    if (markquiet && Width(code) == 0) return;
    out += Unknownglyph().ascii;
}

// A glyph made from the code points of a "u" or "char" name, or null when one is a control
// character.
const Glyph* Compute(Store& store, std::string_view name) {
    Glyph glyph{};
    bool first = true;
    bool good = true;
    long width = 0;
    auto add = [&](char32_t code) {
        if (Iscontrol(code)) good = false;
        Appendutf8(glyph.utf8, code);
        width += Width(code);
        Appendascii(glyph.ascii, code, !first);
        first = false;
    };
    const char32_t single = Singlecode(name);
    if (single != Nocode)
        add(single);
    else if (!Eachnamecode(name, add))
        return nullptr;
    if (!good) return nullptr;
    glyph.utf8width = Clampwidth(width);
    glyph.asciiwidth = Asciiwidth(glyph.ascii);
    return &store.computed.emplace(std::string(name), std::move(glyph)).first->second;
}

void Badglyph() {
    Report(Warning, Positioned, " bad character definition", nullptr);
}

} // namespace

int16_t Doglyph(const char* line, int16_t) {
    const char* namefield = Field(2, line, 0);
    const char* codefield = Field(3, line, 0);
    if (namefield == nullptr || codefield == nullptr) {
        Badglyph();
        return 0;
    }
    const std::string_view codes = Fieldat(codefield);
    Glyph glyph{};
    long width = 0;
    int count = 0;
    char32_t single = Nocode;
    bool good = Eachcode(codes, Parsehex, [&](char32_t code) {
        Appendutf8(glyph.utf8, code);
        width += Width(code);
        single = count++ == 0 ? code : Nocode;
    });
    if (!good) {
        Badglyph();
        return 0;
    }
    const char* rest = codes.data() + codes.size();
    if (*rest != '\0') ++rest; // the one blank before the string
    glyph.ascii = Convascii(rest);
    glyph.asciiwidth = Asciiwidth(glyph.ascii);
    glyph.utf8width = Clampwidth(width);

    Store& store = Glyphs();
    if (store.names.empty()) store.names.reserve(Expectedglyphs);
    const std::string_view name = Fieldat(namefield);
    auto [at, added] = store.names.try_emplace(std::string(name));
    if (added) {
        const char32_t namedfor = name.starts_with('u') ? Singlecode(name) : Nocode;
        at->second = Entry{std::move(glyph), store.defined++, single, namedfor};
    } else {
        at->second.glyph = std::move(glyph);
        at->second.single = single;
    }
    store.computed.clear();
    store.stale = true;
    return 0;
}

int16_t Doglyphtable(const char* line, int16_t brk) {
    const char* name = Field(2, line, 1);
    if (name == nullptr) {
        Report(Warning, Positioned, " no file specified", nullptr);
        return 0;
    }
    // A file of the library directory only, as for .mso.
    const std::string path = Libraryfile(name);
    if (path.empty()) {
        Report(Warning, Positioned, " not a library file: ", name);
        return 0;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "r"),
                                                               std::fclose);
    if (!file) return 0; // as for .mso: a library without the table has none
    std::string text;
    std::array<char, 1 << 14> block;
    for (std::size_t n; (n = std::fread(block.data(), 1, block.size(), file.get())) > 0;)
        text.append(block.data(), n);
    // Each line is a definition as the request gives it, a comment or nothing.
    std::string row;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        row.assign(text, start, end - start);
        start = end + 1;
        if (!row.empty() && row.back() == '\r') row.pop_back();
        if (row.empty() || row == "." || row.starts_with(".\\\"")) continue;
        if (row.starts_with(".^g") && row.size() > 3 && (row[3] == ' ' || row[3] == '\t'))
            Doglyph(row.c_str(), brk);
        else
            Report(Warning, Positioned, " not a glyph definition in ", path.c_str());
    }
    return 0;
}

const Glyph* Lookglyph(std::string_view name) {
    const Store& store = Glyphs();
    auto at = store.names.find(name);
    return at == store.names.end() ? nullptr : &at->second.glyph;
}

const Glyph* Resolveglyph(std::string_view name) {
    if (const Glyph* glyph = Lookglyph(name)) return glyph;
    // Only the "u" and "char" names stand for code points: any other name is no glyph.
    if (!name.starts_with('u') && !name.starts_with(Charprefix)) return nullptr;
    Store& store = Glyphs();
    if (auto at = store.computed.find(name); at != store.computed.end()) return &at->second;
    const char32_t single = Singlecode(name);
    if (single != Nocode) {
        if (const Glyph* glyph = Glyphforcode(single)) return glyph;
    }
    return Compute(store, name);
}

const Glyph* Glyphforcode(char32_t code) {
    Store& store = Glyphs();
    if (store.stale) Rebuild(store);
    auto at = store.bycode.find(code);
    return at == store.bycode.end() ? nullptr : &at->second->glyph;
}

const Glyph& Unknownglyph() {
    static const Glyph unknown{"<?>", "\xEF\xBF\xBD", 3, 1};
    return unknown;
}

void Resetglyphs() {
    Store& store = Glyphs();
    store.names.clear();
    store.computed.clear();
    store.bycode.clear();
    store.defined = 0;
    store.stale = false;
}

} // namespace norva
