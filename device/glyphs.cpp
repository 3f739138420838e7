#include "device/glyphs.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>

#include "base/chars.h"
#include "base/image.h"
#include "base/report.h"
#include "base/state.h"
#include "base/utf8.h"
#include "stores/strings.h"

namespace norva {

namespace {

constexpr char Backspace = 8;
constexpr char32_t Nocode = 0xFFFFFFFF;
constexpr std::size_t Maxhexdigits = 6;  // enough for Maxcode
constexpr std::size_t Minnamedigits = 4; // "u" names: at least four digits
constexpr std::string_view Charprefix = "char";
constexpr std::size_t Maxchardigits = 3;      // "charNNN": 0..255
constexpr std::size_t Expectedglyphs = 1024;  // room for the library file's glyphs at once
constexpr std::size_t Compactfloor = 1 << 16; // a text this small is never compacted
constexpr std::size_t Maxtext = std::numeric_limits<uint32_t>::max() / 2; // entries' offsets

// A defined name. Its definition (the name, blanks, the code points and, after one blank, the
// ASCII rendering) lies in the store's text, where a NUL ends it; the glyph itself is made when
// it is first asked for. Most runs ask for a handful of the hundreds of glyphs of the library's
// table, which is read on every run.
struct Entry {
    uint32_t at;      // where the definition begins in the text
    uint32_t namelen; // the bytes of the name
};

// The entry that a code point stands for.
struct Codeclaim {
    char32_t code;
    uint32_t entry;
};

// One of the store's tables: a vector of its own, or, in a table read from a state image, the
// image's bytes, read where they lie until the table first changes (own). Most runs ask for a
// few glyphs, and copying the table out of the image cost more than the rest of their start.
template <Plainbytes T> class Table {
  public:
    std::size_t size() const { return bytes_ != nullptr ? count_ : own_.size(); }
    bool empty() const { return size() == 0; }
    T operator[](std::size_t i) const {
        if (bytes_ == nullptr) return own_[i];
        T x;
        std::memcpy(&x, bytes_ + i * sizeof(T), sizeof(T));
        return x;
    }
    // Whether good holds for every element: the whole table is read, without a test of where
    // it lies or an early end for each element, as an image's tables are checked before use.
    template <class Good> bool every(Good good) const {
        bool all = true;
        if (bytes_ == nullptr) {
            for (const T& x : own_) all &= good(x);
            return all;
        }
        for (std::size_t i = 0; i < count_; ++i) {
            T x;
            std::memcpy(&x, bytes_ + i * sizeof(T), sizeof(T));
            all &= good(x);
        }
        return all;
    }
    void borrow(std::string_view bytes) {
        own_.clear();
        bytes_ = bytes.data();
        count_ = bytes.size() / sizeof(T);
    }
    std::vector<T>& own() {
        if (bytes_ != nullptr) {
            own_.resize(count_);
            if (count_ > 0) std::memcpy(own_.data(), bytes_, count_ * sizeof(T));
            bytes_ = nullptr;
        }
        return own_;
    }

  private:
    std::vector<T> own_;
    const char* bytes_ = nullptr;
    std::size_t count_ = 0;
};

// The text of the definitions, the store's own or an image's (as Table).
class Definitions {
  public:
    const char* data() const {
        return borrowed_.data() != nullptr ? borrowed_.data() : own_.data();
    }
    std::size_t size() const {
        return borrowed_.data() != nullptr ? borrowed_.size() : own_.size();
    }
    void borrow(std::string_view bytes) {
        own_.clear();
        borrowed_ = bytes;
    }
    std::string& own() {
        if (borrowed_.data() != nullptr) {
            own_.assign(borrowed_);
            borrowed_ = {};
        }
        return own_;
    }

  private:
    std::string own_;
    std::string_view borrowed_;
};

// The glyph table: the device's part of the formatter.
struct Store final : StageState {
    Definitions text;        // the definitions, each ending in a NUL, and the table file's
                             // other lines
    std::size_t garbage = 0; // bytes of the text that no entry holds
    Table<Entry> entries;    // in the order in which their names were first defined: the
                             // earliest one wins a code point
    Table<uint32_t> slots;   // the names, hashed (open addressing): an entry's index + 1,
                             // or 0 for a free slot
    std::unordered_map<uint32_t, Glyph> made; // the glyphs made so far, by entry
    NameMap<Glyph> computed;                  // "uXXXX" and "charNNN" glyphs made so far
    Table<Codeclaim> bycode;                  // code point and entry, by code point
    bool stale = false;                       // bycode must be rebuilt before it is read
    // A table from a state image, not read yet, and what holds its bytes while the tables read
    // them there.
    std::string_view pending;
    std::shared_ptr<const void> image_owner;
};

// The tables of the store's own, before they change.
void Own(Store& store) {
    store.text.own();
    store.entries.own();
    store.slots.own();
    store.bycode.own();
}

[[gnu::cold, gnu::noinline]] void Readpending(Store& store);

// The table, read from an image first when it comes from one: the test stays on the fast path of
// every lookup.
inline Store& Glyphs(Formatter& f) {
    Store& store = stagePart<Store>(f.stages.glyphs);
    if (!store.pending.empty()) [[unlikely]]
        Readpending(store);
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

bool isControlCode(char32_t code) {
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
        return code <= 0xFF && !isControlCode(code) ? code : Nocode;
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

// The field that starts at p, up to a blank or the end.
std::string_view Fieldat(const char* p) {
    std::size_t n = 0;
    while (p[n] != '\0' && !isBlank(p[n])) ++n;
    return {p, n};
}

// The parts of a definition that begins at its name.
struct Definition {
    std::string_view name;
    std::string_view codes;
    const char* ascii;
};

// Splits a definition; false when the name or the code points are missing or a code point is
// malformed.
bool Split(const char* p, Definition& definition) {
    const std::string_view name = Fieldat(p);
    if (name.empty()) return false;
    p += name.size();
    while (isBlank(*p)) ++p;
    const std::string_view codes = Fieldat(p);
    if (codes.empty() || !Eachcode(codes, Parsehex, [](char32_t) {})) return false;
    p += codes.size();
    if (*p != '\0') ++p; // the one blank before the ASCII rendering
    definition = {name, codes, p};
    return true;
}

std::string_view Nameof(const Store& store, const Entry& entry) {
    return {store.text.data() + entry.at, entry.namelen};
}

// The index of the entry of name, or -1; slot is where it is or would go.
int Findentry(const Store& store, std::string_view name, std::size_t& slot) {
    if (store.slots.empty()) return -1;
    const std::size_t mask = store.slots.size() - 1;
    const std::size_t hash = NameHash{}(name);
    // A slot naming no entry (in a damaged image) is passed over, and a table without a free
    // slot ends the search after every slot.
    slot = hash & mask;
    for (std::size_t probes = 0; probes < store.slots.size(); ++probes) {
        const uint32_t held = store.slots[slot];
        if (held == 0) return -1;
        if (held <= store.entries.size() && Nameof(store, store.entries[held - 1]) == name)
            return static_cast<int>(held - 1);
        slot = (slot + 1) & mask;
    }
    return -1;
}

// Keeps the slots at most half full.
void Makeroom(Store& store) {
    if ((store.entries.size() + 1) * 2 <= store.slots.size()) return;
    std::vector<uint32_t>& slots = store.slots.own();
    slots.assign(std::max<std::size_t>(slots.size() * 2, Expectedglyphs * 2), 0);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = 0; i < store.entries.size(); ++i) {
        std::size_t slot = NameHash{}(Nameof(store, store.entries[i])) & mask;
        while (slots[slot] != 0) slot = (slot + 1) & mask;
        slots[slot] = static_cast<uint32_t>(i + 1);
    }
}

// The glyph of a definition that Split() took.
Glyph Makeglyph(const Definition& definition) {
    Glyph glyph{};
    long width = 0;
    Eachcode(definition.codes, Parsehex, [&](char32_t code) {
        Appendutf8(glyph.utf8, code);
        width += Width(code);
    });
    glyph.ascii = Convascii(definition.ascii);
    glyph.asciiwidth = Asciiwidth(glyph.ascii);
    glyph.utf8width = Clampwidth(width);
    return glyph;
}

// Every entry's definition was split when it was defined; one from a damaged image that does not
// split gives an empty glyph.
Glyph Makeglyph(const Store& store, const Entry& entry) {
    Definition definition{};
    if (!Split(store.text.data() + entry.at, definition)) return Glyph{};
    return Makeglyph(definition);
}

// The glyph of entry i, made when first asked for.
const Glyph* Glyphof(Store& store, std::size_t i) {
    auto [at, added] = store.made.try_emplace(static_cast<uint32_t>(i));
    if (added) at->second = Makeglyph(store, store.entries[i]);
    return &at->second;
}

// Defines the glyph whose definition the text holds from at on; false when it is malformed.
bool Define(Store& store, std::size_t at) {
    Definition definition{};
    if (at > Maxtext || !Split(store.text.data() + at, definition)) return false;
    const Entry entry{static_cast<uint32_t>(at), static_cast<uint32_t>(definition.name.size())};
    std::size_t slot = 0;
    const int found = Findentry(store, definition.name, slot);
    if (found >= 0) {
        const char* old = store.text.data() + store.entries[found].at;
        store.garbage += std::strlen(old) + 1;
        store.entries.own()[found] = entry;
        // A glyph already made changes where it is: its pointer stays valid.
        if (auto made = store.made.find(found); made != store.made.end())
            made->second = Makeglyph(definition);
    } else {
        if (store.entries.empty()) store.entries.own().reserve(Expectedglyphs);
        Makeroom(store);
        Findentry(store, definition.name, slot);
        store.entries.own().push_back(entry);
        store.slots.own()[slot] = static_cast<uint32_t>(store.entries.size());
    }
    store.computed.clear();
    store.stale = true;
    return true;
}

// Redefinitions leave their old text behind: once that is more than half of the text, the
// definitions in force are copied together again, so that a document that redefines glyphs
// over and over keeps its memory.
void Compact(Store& store) {
    if (store.text.size() < Compactfloor || store.garbage * 2 < store.text.size()) return;
    std::string text;
    text.reserve(store.text.size() - store.garbage);
    for (Entry& entry : store.entries.own()) {
        const char* definition = store.text.data() + entry.at;
        entry.at = static_cast<uint32_t>(text.size());
        text.append(definition, std::strlen(definition) + 1);
    }
    store.text.own().swap(text);
    store.garbage = 0;
}

// Makes bycode answer again: for each code point the entry named after it, else the earliest
// entry with that single code point.
void Rebuild(Store& store) {
    struct Claim {
        char32_t code;
        bool byname; // the entry is named after the code point
        uint32_t entry;
    };
    std::vector<Claim> claims;
    claims.reserve(store.entries.size());
    for (std::size_t i = 0; i < store.entries.size(); ++i) {
        const std::string_view name = Nameof(store, store.entries[i]);
        const char32_t namedfor = name.starts_with('u') ? Singlecode(name) : Nocode;
        char32_t single = Nocode;
        if (namedfor == Nocode) {
            Definition definition{};
            Split(store.text.data() + store.entries[i].at, definition);
            int count = 0;
            Eachcode(definition.codes, Parsehex,
                     [&](char32_t code) { single = count++ == 0 ? code : Nocode; });
        }
        const char32_t code = namedfor != Nocode ? namedfor : single;
        if (code != Nocode) claims.push_back({code, namedfor != Nocode, static_cast<uint32_t>(i)});
    }
    std::sort(claims.begin(), claims.end(), [](const Claim& a, const Claim& b) {
        if (a.code != b.code) return a.code < b.code;
        if (a.byname != b.byname) return a.byname;
        return a.entry < b.entry;
    });
    std::vector<Codeclaim>& bycode = store.bycode.own();
    bycode.clear();
    for (const Claim& claim : claims)
        if (bycode.empty() || bycode.back().code != claim.code)
            bycode.push_back({claim.code, claim.entry});
    store.stale = false;
}

// The glyph of a code point in the store (see Glyphforcode).
const Glyph* Codeglyph(Store& store, char32_t code) {
    if (store.stale) Rebuild(store);
    // The first claim of code or after it.
    std::size_t low = 0;
    for (std::size_t high = store.bycode.size(); low < high;) {
        const std::size_t middle = low + (high - low) / 2;
        if (store.bycode[middle].code < code)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == store.bycode.size()) return nullptr;
    const Codeclaim claim = store.bycode[low];
    if (claim.code != code || claim.entry >= store.entries.size()) return nullptr;
    return Glyphof(store, claim.entry);
}

// The ASCII rendering of one code point; a combining mark with none gives nothing when
// markquiet is set.
void Appendascii(Store& store, std::string& out, char32_t code, bool markquiet) {
    if (code >= 0x20 && code < 0x7F) {
        out += static_cast<char>(code);
        return;
    }
    if (const Glyph* glyph = Codeglyph(store, code)) {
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
        if (isControlCode(code)) good = false;
        Appendutf8(glyph.utf8, code);
        width += Width(code);
        Appendascii(store, glyph.ascii, code, !first);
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

void Badglyph(Formatter& f) {
    Report(f, Warning, Positioned, " bad character definition", nullptr);
}

} // namespace

void Doglyph(Formatter& f, const char* line, Break) {
    // The definition, from its name on, is kept in the store's text.
    const char* p = line;
    while (*p != '\0' && !isBlank(*p)) ++p; // the request's name
    while (isBlank(*p)) ++p;
    Store& store = Glyphs(f);
    Own(store);
    const std::size_t at = store.text.size();
    store.text.own().append(p);
    store.text.own() += '\0';
    if (!Define(store, at)) {
        store.text.own().resize(at);
        Badglyph(f);
    }
    Compact(store);
}

void Doglyphtable(Formatter& f, const char* line, Break) {
    const char* name = Field(f, 2, line, 1);
    if (name == nullptr) {
        Report(f, Warning, Positioned, " no file specified", nullptr);
        return;
    }
    // A file of the library directory only, as for .mso.
    const std::string path = Libraryfile(f, name);
    if (path.empty()) {
        Report(f, Warning, Positioned, " not a library file: ", name);
        return;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "r"),
                                                               std::fclose);
    Noteinput(f, path.c_str(), file.get());
    if (!file) return; // as for .mso: a library without the table has none
    std::setvbuf(file.get(), nullptr, _IONBF, 0); // read straight into the text
    // The file is read into the store's text, where its lines become NUL-terminated in place:
    // each is a definition as the request gives it, a comment or nothing.
    Store& store = Glyphs(f);
    Own(store);
    std::string& text = store.text.own();
    const std::size_t base = text.size();
    // Read in blocks of the file's size and one byte, so that a single read finds its end.
    struct stat info {};
    const std::size_t block = fstat(fileno(file.get()), &info) == 0 && info.st_size > 0
                                  ? static_cast<std::size_t>(info.st_size) + 1
                                  : std::size_t{1} << 14;
    for (std::size_t n = block; n == block;) {
        const std::size_t end = text.size();
        text.resize(end + block);
        n = std::fread(text.data() + end, 1, block, file.get());
        text.resize(end + n);
    }
    if (text.size() > base && text.back() != '\n') text += '\n';
    for (std::size_t start = base; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        text[end] = '\0';
        if (end > start && text[end - 1] == '\r') text[end - 1] = '\0';
        const std::string_view row(text.data() + start);
        const std::size_t next = end + 1;
        // What no definition holds (the request's name, comments, a carriage return) is garbage.
        std::size_t held = 0;
        if (row.starts_with(".^g") && row.size() > 3 && isBlank(row[3])) {
            std::size_t at = start + 3;
            while (isBlank(text[at])) ++at;
            if (Define(store, at))
                held = row.size() - (at - start) + 1;
            else
                Badglyph(f);
        } else if (!row.empty() && row != "." && !row.starts_with(".\\\"")) {
            Report(f, Warning, Positioned, " not a glyph definition in ", path.c_str());
        }
        store.garbage += next - start - held;
        start = next;
    }
    Compact(store);
}

const Glyph* Lookglyph(Formatter& f, std::string_view name) {
    Store& store = Glyphs(f);
    std::size_t slot = 0;
    const int found = Findentry(store, name, slot);
    return found < 0 ? nullptr : Glyphof(store, static_cast<std::size_t>(found));
}

const Glyph* Resolveglyph(Formatter& f, std::string_view name) {
    if (const Glyph* glyph = Lookglyph(f, name)) return glyph;
    // Only the "u" and "char" names stand for code points: any other name is no glyph.
    if (!name.starts_with('u') && !name.starts_with(Charprefix)) return nullptr;
    Store& store = Glyphs(f);
    if (auto at = store.computed.find(name); at != store.computed.end()) return &at->second;
    const char32_t single = Singlecode(name);
    if (single != Nocode) {
        if (const Glyph* glyph = Glyphforcode(f, single)) return glyph;
    }
    return Compute(store, name);
}

const Glyph* Glyphforcode(Formatter& f, char32_t code) {
    return Codeglyph(Glyphs(f), code);
}

namespace {

void Saveglyph(ImageWriter& out, const Glyph& glyph) {
    out.text(glyph.ascii);
    out.text(glyph.utf8);
    out.value(glyph.asciiwidth);
    out.value(glyph.utf8width);
}

Glyph Loadglyph(ImageReader& in) {
    Glyph glyph{};
    glyph.ascii = in.text();
    glyph.utf8 = in.text();
    glyph.asciiwidth = in.value<int16_t>();
    glyph.utf8width = in.value<int16_t>();
    return glyph;
}

// Whether the parts of a loaded table hold together: every definition within the text and ended
// there, a free slot left for every search. (The slots and the claims of code points are many:
// the searches pass over those that name no entry.)
bool Consistent(const Store& store) {
    const std::size_t size = store.text.size();
    if (size > 0 && store.text.data()[size - 1] != '\0') return false;
    if (!store.entries.every([size](const Entry& entry) {
            return (entry.at < size) & (entry.namelen <= size - entry.at);
        }))
        return false;
    const std::size_t entries = store.entries.size();
    const std::size_t slots = store.slots.size();
    if ((slots & (slots - 1)) != 0 || (slots > 0 && slots <= entries)) return false;
    if (slots == 0 && entries != 0) return false;

    for (const auto& [entry, glyph] : store.made)
        if (entry >= store.entries.size()) return false;
    return true;
}

// Writes the table: the definitions in force only, without the table file's other lines.
void Savetable(const Store& store, ImageWriter& out) {
    std::string text;
    std::vector<Entry> entries(store.entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i] = store.entries[i];
        const char* definition = store.text.data() + entries[i].at;
        entries[i].at = static_cast<uint32_t>(text.size());
        text.append(definition, std::strlen(definition) + 1);
    }
    out.text(text);
    out.value(uint64_t{0}); // the garbage
    out.elements(entries);
    out.count(store.slots.size());
    for (std::size_t i = 0; i < store.slots.size(); ++i) out.value(store.slots[i]);
    out.count(store.made.size());
    for (const auto& [entry, glyph] : store.made) {
        out.value(entry);
        Saveglyph(out, glyph);
    }
    out.count(store.computed.size());
    for (const auto& [name, glyph] : store.computed) {
        out.text(name);
        Saveglyph(out, glyph);
    }
    out.count(store.bycode.size());
    for (std::size_t i = 0; i < store.bycode.size(); ++i) {
        out.value(store.bycode[i].code);
        out.value(store.bycode[i].entry);
    }
    out.value(store.stale);
}

// The table from the bytes that Savetable wrote, its tables read where they lie; an empty one
// when they are not such a table.
void Readpending(Store& store) {
    ImageReader in(store.pending);
    std::shared_ptr<const void> owner = std::move(store.image_owner);
    store = Store{};
    store.image_owner = std::move(owner);
    store.text.borrow(in.text());
    store.garbage = static_cast<std::size_t>(in.value<uint64_t>());
    store.entries.borrow(in.view(in.count(sizeof(Entry)) * sizeof(Entry)));
    store.slots.borrow(in.view(in.count(sizeof(uint32_t)) * sizeof(uint32_t)));
    for (std::size_t n = in.count(); n > 0 && !in.failed(); --n) {
        const uint32_t entry = in.value<uint32_t>();
        store.made.emplace(entry, Loadglyph(in));
    }
    for (std::size_t n = in.count(); n > 0 && !in.failed(); --n) {
        std::string name(in.text());
        store.computed.emplace(std::move(name), Loadglyph(in));
    }
    store.bycode.borrow(in.view(in.count(sizeof(Codeclaim)) * sizeof(Codeclaim)));
    store.stale = in.value<bool>();
    if (in.failed() || in.left() != 0 || !Consistent(store)) store = Store{};
}

} // namespace

void Saveglyphs(Formatter& f, ImageWriter& out) {
    ImageWriter table;
    Savetable(Glyphs(f), table);
    out.text(table.bytes());
}

bool Loadglyphs(Formatter& f, ImageReader& in, const HeldImage& image) {
    Store& store = stagePart<Store>(f.stages.glyphs);
    store = Store{};
    store.pending = in.text();
    if (!store.pending.empty()) store.image_owner = image.owner;
    return !in.failed();
}

const Glyph& Unknownglyph() {
    static const Glyph unknown{"<?>", "\xEF\xBF\xBD", 3, 1};
    return unknown;
}

} // namespace norva
