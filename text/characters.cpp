/*
 * Turns named characters and UTF-8 input into output bytes with a column width and adds them to
 * the word being collected. A name goes through Namedtext, which tries the .char definitions, then
 * the glyph table, then the device's Chartab; raw input goes through Inputtext unless a definition
 * exists for that very character. Both paths normally end in Append, which keeps the word's bytes
 * and its width Wwid in step. The definitions live in user_chars, and user_bytes with
 * user_byte_count must change along with it, since they record which plain ASCII characters are
 * defined.
 */
#include "text/characters.h"

#include <cstring>
#include <functional>
#include <unordered_map>

#include "base/report.h"
#include "base/state.h"
#include "base/utf8.h"
#include "device/chars.h"
#include "device/glyphs.h"
#include "text/piece.h"
#include "text/words.h"

namespace norva {

namespace {

constexpr char32_t Nobreakspace = 0xA0;

// Bytes that may follow at p, up to the longest sequence, without reading past the end.
std::string_view Sequence(const char* p) {
    std::size_t n = 0;
    while (n < Maxutf8 && p[n] != '\0') ++n;
    return {p, n};
}

void Glyphrendering(Formatter& f, const Glyph& glyph, std::string& bytes, int& width) {
    if (Utf8(f)) {
        bytes = glyph.utf8;
        width = glyph.utf8width;
    } else {
        bytes = glyph.ascii;
        width = glyph.asciiwidth;
    }
}

// Appends a rendering: a UTF-8 rendering overstrikes as one character, an ASCII one byte by byte.
Step Append(Formatter& f, Scan& s, const std::string& bytes, int width) {
    s.mark = 0;
    const bool whole = Utf8(f) && !bytes.empty() && static_cast<unsigned char>(bytes[0]) >= 0x80;
    const int16_t failed = whole ? Addchar(f, bytes.data(), static_cast<int>(bytes.size()))
                                 : Addword(f, bytes.data(), static_cast<int>(bytes.size()));
    if (failed != 0) return Step::Stop;
    // The width grows only once the bytes are accepted, so a Stop leaves Wwid as it was.
    f.env.Wwid = static_cast<int16_t>(f.env.Wwid + width);
    return Step::Go;
}

} // namespace

// The pointer leads into the table itself: removing the name ends its use, and redefining the name
// changes the text under it.
const std::string* Userchar(Formatter& f, std::string_view name) {
    if (f.text.user_chars.empty()) return nullptr;
    const auto found = f.text.user_chars.find(name);
    return found != f.text.user_chars.end() ? &found->second : nullptr;
}

namespace {

// Marks or clears an ordinary character among the defined ones.
void Markbyte(Formatter& f, std::string_view name, bool defined) {
    if (name.size() != 1 || static_cast<unsigned char>(name[0]) >= 0x80) return;
    bool& mark = f.text.user_bytes[static_cast<unsigned char>(name[0])];
    // The count moves only when the flag flips: defining - twice counts it once, so a single
    // removal brings the count back.
    if (mark != defined) f.text.user_byte_count += defined ? 1 : -1;
    mark = defined;
}

// A character's definition taken out of the table while its text is set: inside its own
// definition a character stands for itself, as in groff.
class Definitionaside {
  public:
    // For a name that is not defined, extract gives an empty node, and both constructor and
    // destructor then leave the table and the marks alone.
    Definitionaside(Formatter& f, std::string_view name)
        : f_(f), node_(f.text.user_chars.extract(std::string(name))) {
        if (!node_.empty()) Markbyte(f_, node_.key(), false);
    }
    ~Definitionaside() {
        if (node_.empty()) return;
        Markbyte(f_, node_.key(), true);
        // Inserting a node never replaces an existing key, so a definition made under the same
        // name in the meantime stays.
        f_.text.user_chars.insert(std::move(node_));
    }
    Definitionaside(const Definitionaside&) = delete;
    Definitionaside& operator=(const Definitionaside&) = delete;

  private:
    Formatter& f_;
    NameMap<std::string>::node_type node_;
};

} // namespace

void Defineuserchar(Formatter& f, std::string_view name, std::string_view text) {
    // An empty text with a name is a real definition, a character that shows nothing; only a call
    // with both empty is ignored.
    if (text.empty() && name.empty()) return;
    // The limit holds for new names only; a full table still lets an existing one be redefined.
    if (f.text.user_chars.size() >= Maxuserchars && Userchar(f, name) == nullptr)
        Report(f, Fatal, Positioned, " out of space for character ", std::string(name).c_str());
    f.text.user_chars[std::string(name)] = text;
    Markbyte(f, name, true);
}

void Removeuserchar(Formatter& f, std::string_view name) {
    const auto found = f.text.user_chars.find(name);
    if (found == f.text.user_chars.end()) return;
    f.text.user_chars.erase(found);
    Markbyte(f, name, false);
}

bool Hasglyph(Formatter& f, std::string_view name) {
    if (Userchar(f, name) != nullptr) return true;
    if (name.size() == 1 && static_cast<unsigned char>(name[0]) >= ' ') return true;
    if (Resolveglyph(f, name) != nullptr) return true;
    // One UTF-8 sequence must cover the whole name: a two-byte é decodes to length 2 and passes,
    // while "ab" decodes to length 1 and goes on to the device's table.
    if (const Decoded d = Decode(name, 0);
        name.size() > 1 && d.length == static_cast<int>(name.size()) && d.code != Replacement)
        return true;
    const std::string key(name);
    return Lookchar(f, key.c_str(), 0, nullptr, 0) >= 0;
}

bool Namedtext(Formatter& f, std::string_view name, std::string& bytes, int& width, bool user) {
    if (const std::string* text = user ? Userchar(f, name) : nullptr) {
        // A character defined with .char is its text, set as text (to a bounded depth, since
        // its text may name it again).
        if (f.text.user_char_depth >= 20) return false;
        // Copied because the next line takes the entry out of the table while the text is still
        // needed.
        const std::string definition = *text;
        // Must outlive Formatpiece: with a defined as "(a)", the inner a finds no definition and
        // is set plainly, and the entry returns when the block ends.
        const Definitionaside aside(f, name);
        ++f.text.user_char_depth;
        const Piece piece = Formatpiece(f, definition);
        --f.text.user_char_depth;
        bytes = piece.bytes;
        width = piece.width;
        return true;
    }
    if (const Glyph* glyph = Resolveglyph(f, name)) {
        Glyphrendering(f, *glyph, bytes, width);
        return true;
    }
    const std::string key(name);
    const int row = Lookchar(f, key.c_str(), 0, nullptr, 0);
    if (row < 0) return false;
    bytes = f.stores.Chartab[row].str ? f.stores.Chartab[row].str.get() : "";
    width = f.stores.Chartab[row].width;
    return true;
}

Step Namedcharacter(Formatter& f, Scan& s, const std::string& name, const char* rest, bool user) {
    s.p = rest;
    std::string bytes;
    int width = 0;
    if (!Namedtext(f, name, bytes, width, user)) {
        if (warnsOf(f, WarningKind::character))
            reportWarning(f, WarningKind::character, "unknown character ", "\\[" + name + "]");
        return Step::Go;
    }
    // A line may break after an em dash inside a word.
    if (name == "em" && f.env.Wlen > 0) {
        s.mark = 0;
        Sendhyphenated(f, Command::userhyphen, bytes.c_str(), static_cast<int16_t>(width));
        return Step::Go;
    }
    return Append(f, s, bytes, width);
}

int Inputtext(Formatter& f, const char* p, std::string& bytes, int& width) {
    const Decoded d = Decode(Sequence(p), 0);
    // At least one byte is consumed even when nothing decodes, so the scan always moves forward.
    const int length = d.length > 0 ? d.length : 1;
    // Tested before the locale, so both locales yield a single plain space, which Inputcharacter
    // recognises and sends to Addblanks instead of Append.
    if (d.code == Nobreakspace) {
        bytes.assign(1, ' ');
        width = 1;
        return length;
    }
    if (Utf8(f)) {
        // Control characters and invalid bytes show as the replacement character.
        if (d.code == Replacement || d.code < 0xA0) {
            bytes.clear();
            Appendutf8(bytes, Replacement);
            width = 1;
        } else {
            bytes.assign(p, static_cast<std::size_t>(length));
            width = Width(d.code);
        }
        return length;
    }
    const Glyph* glyph = Glyphforcode(f, d.code);
    const Glyph& shown = glyph != nullptr ? *glyph : Unknownglyph();
    bytes = shown.ascii;
    width = shown.asciiwidth;
    return length;
}

Step Inputcharacter(Formatter& f, Scan& s) {
    std::string bytes;
    int width = 0;
    if (!f.text.user_chars.empty()) { // a UTF-8 character defined with .char
        const Decoded d = Decode(Sequence(s.p), 0);
        // Takes the same length as Inputtext would, so the name is exactly the bytes that make up
        // the character in the input.
        const std::string name(s.p, static_cast<std::size_t>(d.length > 0 ? d.length : 1));
        if (Userchar(f, name) != nullptr) return Namedcharacter(f, s, name, s.p + name.size());
    }
    s.p += Inputtext(f, s.p, bytes, width);
    if (bytes == " ") return Addblanks(f, 1) != 0 ? Step::Stop : Step::Go;
    return Append(f, s, bytes, width);
}

} // namespace norva
