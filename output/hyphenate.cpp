#include "output/hyphenate.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "base/report.h"
#include "base/utf8.h"
#include "hyphen/patterns.h"

namespace norva {

namespace {

constexpr char Backspace = 8;

// The patterns and exceptions of one language; the patterns are read at the first word that
// needs them, once whether or not the file is there.
struct HyphenLanguage {
    HyphenPatterns patterns;
    HyphenExceptions exceptions;
    bool read = false;
};

// One character of the word being hyphenated: its bytes (an overstruck character with what is
// struck over it, after the font strings before it), its columns, its letter in lower case (0
// when it is none) and the font it is set in.
struct Cell {
    int begin = 0;
    int end = 0;
    int width = 0;
    int column = 0; // the columns of the characters before it
    char32_t letter = 0;
    char font = 'R';
};

struct HyphenationPart final : StageState {
    std::map<std::string, HyphenLanguage, std::less<>> languages;
    // The word being hyphenated, and rooms reused from one word to the next.
    const char* word = nullptr;
    int length = 0;
    std::vector<Cell> cells;
    std::vector<std::uint8_t> breaks; // breaks[k]: the word may be hyphenated before cell k
    std::u32string letters;
    std::vector<std::uint8_t> values;
    std::string head;
    std::string tail;
};

HyphenationPart& partOf(Formatter& f) {
    return stagePart<HyphenationPart>(f.stages.hyphens);
}

// The letter of code for hyphenation, in lower case; 0 for anything else. Letters are those of
// the Latin, Greek and Cyrillic alphabets, which is what pattern files hold.
char32_t Hyphencode(char32_t c) {
    if (c >= 'a' && c <= 'z') return c;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
    if (c < 0xC0 || c == 0xD7 || c == 0xF7) return 0;
    if (c <= 0xDE) return c + 0x20;
    if (c <= 0xFF) return c;
    if (c <= 0x17F) {
        // Latin Extended-A: capitals and small letters in pairs, the capital first (the
        // capital second from U+0139 to U+0148 and from U+0179).
        const bool even_first = c < 0x138 || (c >= 0x14A && c < 0x178);
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x178 || c == 0x17F)
            return c;
        return ((c % 2 == 0) == even_first) ? c + 1 : c;
    }
    if (c < 0x370) return c <= 0x24F ? c : 0;
    // Greek, the capitals with tonos too.
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 0x25;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 0x3F;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
    if (c >= 0x3AC && c <= 0x3CE) return c;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0x430 && c <= 0x45F) return c;
    return 0;
}

// The device's font string that starts at word[i], if any: its font and length.
bool Fontstring(const DeviceState& device, const char* word, int i, int n, char& font, int& len) {
    if (device.Devtype == 0) return false;
    for (const auto& [letter, str, length] :
         {std::tuple{'B', device.Boldstr.get(), device.Boldlen},
          std::tuple{'I', device.Itstr.get(), device.Itlen},
          std::tuple{Bolditalic, device.Bistr.get(), device.Bilen},
          std::tuple{'R', device.Romstr.get(), device.Romlen}}) {
        if (str != nullptr && length > 0 && i + length <= n &&
            std::memcmp(word + i, str, static_cast<std::size_t>(length)) == 0) {
            font = letter;
            len = length;
            return true;
        }
    }
    return false;
}

// The characters of the word; false when their columns do not add up to width (a construction
// this reading does not know, which is then left whole).
bool Readcells(Formatter& f, HyphenationPart& part, const char* word, int n, int width) {
    part.cells.clear();
    const std::string_view bytes(word, static_cast<std::size_t>(n));
    char font = 'R';
    int columns = 0;
    for (int i = 0; i < n;) {
        char set = 'R';
        int len = 0;
        if (Fontstring(f.device, word, i, n, set, len)) {
            font = set;
            i += len;
            continue;
        }
        Cell cell;
        cell.begin = i;
        const Decoded first = Decode(bytes, static_cast<std::size_t>(i));
        i += first.length;
        char32_t shown = first.code;
        cell.width = shown < 0x80 ? 1 : Width(shown);
        cell.font = font;
        // Overstrikes: X\bX\bX is bold, _\bX italic, _\bX\bX bold italic; the character shown is
        // the last one.
        while (i + 1 < n && word[i] == Backspace) {
            const Decoded over = Decode(bytes, static_cast<std::size_t>(i + 1));
            if (f.device.Devtype == 0)
                cell.font = shown == U'_' ? 'I' : cell.font == 'I' ? Bolditalic : 'B';
            shown = over.code;
            i += 1 + over.length;
        }
        cell.end = i;
        cell.letter = Hyphencode(shown);
        cell.column = columns;
        columns += cell.width;
        part.cells.push_back(cell);
    }
    return columns == width;
}

// The patterns of the language, read from the pattern directory at the first call; one notice
// when they cannot be read, after which its words are not hyphenated.
HyphenLanguage& Languagepatterns(Formatter& f, HyphenationPart& part) {
    auto it = part.languages.find(f.env.Hylang);
    if (it == part.languages.end())
        it = part.languages.emplace(f.env.Hylang, HyphenLanguage{}).first;
    HyphenLanguage& language = it->second;
    if (language.read) return language;
    language.read = true;
    const std::string file = Patternfile(f.run.Hyphendir, f.env.Hylang);
    std::string problem;
    if (file.empty()) {
        problem = ": not a language name";
    } else if (Fileptr in{std::fopen(file.c_str(), "rb")}; !in) {
        problem = ": " + file + ": " + std::strerror(errno);
    } else {
        std::string text;
        char block[1 << 14];
        for (std::size_t got; (got = std::fread(block, 1, sizeof block, in.get())) > 0;)
            text.append(block, got);
        std::string error;
        if (!language.patterns.load(text, error)) problem = ": " + file + ": " + error;
    }
    if (!problem.empty()) {
        const std::string message = " no hyphenation patterns for language " + f.env.Hylang +
                                    problem + "; words are not hyphenated";
        Report(f, Notice, Plain, message.c_str(), nullptr);
    }
    return language;
}

// The lengths of groff's .hy modes: the letters a piece of a word must keep before its first
// point and after its last (4: three at the end, 8: three at the start; 16 and 32: one).
int Leftmin(int mode) {
    if (mode & 8) return 3;
    return (mode & 32) ? 1 : 2;
}

int Rightmin(int mode) {
    if (mode & 4) return 3;
    return (mode & 16) ? 1 : 2;
}

// The points of the letters from cell first to cell last (not included), a run of letters
// between characters that are not letters, as "foo" and "bar" in "foo/bar".
void Hyphenaterun(Formatter& f, HyphenationPart& part, HyphenLanguage& language, int first,
                  int last) {
    const int n = last - first;
    part.letters.clear();
    for (int k = first; k < last; ++k) part.letters.push_back(part.cells[k].letter);
    // Exceptions set their points whatever the mode allows, as in groff.
    if (language.exceptions.find(part.letters, part.values)) {
        for (int i = 1; i < n; ++i) part.breaks[first + i] = part.values[i];
        return;
    }
    const int left = Leftmin(f.env.Hymode), right = Rightmin(f.env.Hymode);
    if (n < left + right) return;
    if (!language.patterns.empty()) {
        language.patterns.apply(part.letters, part.values);
        for (int i = left; i <= n - right; ++i) part.breaks[first + i] = part.values[i] % 2;
    }
}

} // namespace

std::string Patternfile(const std::string& dir, std::string_view language) {
    if (language.empty() || language.size() > 32) return {};
    for (char c : language)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-'))
            return {};
    // The names groff gives its languages, and plain language codes, by their usual region.
    static constexpr std::pair<std::string_view, std::string_view> Aliases[] = {
        {"us", "en_US"}, {"en", "en_US"}, {"de", "de_DE"}, {"den", "de_DE"},
        {"sv", "sv_SE"}, {"cs", "cs_CZ"}, {"it", "it_IT"}, {"nl", "nl_NL"},
        {"pl", "pl_PL"}, {"ru", "ru_RU"}, {"pt", "pt_PT"}, {"es", "es_ES"}};
    std::string name(language);
    for (const auto& [alias, full] : Aliases)
        if (language == alias) name = full;
    // en-us and en_us are en_US.
    if (const std::size_t cut = name.find_first_of("-_"); cut != std::string::npos) {
        name[cut] = '_';
        for (std::size_t i = 0; i < cut; ++i)
            if (name[i] >= 'A' && name[i] <= 'Z') name[i] = static_cast<char>(name[i] + 32);
        for (std::size_t i = cut + 1; i < name.size(); ++i)
            if (name[i] >= 'a' && name[i] <= 'z') name[i] = static_cast<char>(name[i] - 32);
    }
    return dir + "/hyph_" + name + ".dic";
}

void Addexceptions(Formatter& f, std::string_view words) {
    HyphenationPart& part = partOf(f);
    auto it = part.languages.find(f.env.Hylang);
    if (it == part.languages.end())
        it = part.languages.emplace(f.env.Hylang, HyphenLanguage{}).first;
    std::u32string word;
    for (std::size_t i = 0; i <= words.size();) {
        if (i == words.size() || words[i] == ' ' || words[i] == '\t') {
            if (!word.empty()) it->second.exceptions.add(word);
            word.clear();
            ++i;
            continue;
        }
        const Decoded d = Decode(words, i);
        i += static_cast<std::size_t>(d.length);
        const char32_t letter = d.code == U'-' ? U'-' : Hyphencode(d.code);
        if (letter != 0) word.push_back(letter);
    }
}

bool Findhyphens(Formatter& f, const char* word, int16_t wlen, int16_t width) {
    HyphenationPart& part = partOf(f);
    part.word = word;
    part.length = wlen;
    if (word == nullptr || wlen <= 0 || !Readcells(f, part, word, wlen, width)) return false;
    HyphenLanguage& language = Languagepatterns(f, part);
    const int n = static_cast<int>(part.cells.size());
    part.breaks.assign(static_cast<std::size_t>(n) + 1, 0);
    bool found = false;
    for (int k = 0; k < n;) {
        if (part.cells[k].letter == 0) {
            ++k;
            continue;
        }
        int end = k;
        while (end < n && part.cells[end].letter != 0) ++end;
        Hyphenaterun(f, part, language, k, end);
        k = end;
    }
    for (int k = 1; k < n; ++k) found = found || part.breaks[k] != 0;
    return found;
}

namespace {

// The hyphen row of a font: the hyphen of the character the break comes after (bold italic,
// a font of the terminal device only, takes bold's).
const Hyrow* Hyphenof(const Formatter& f, char font) {
    if (font == Bolditalic) font = 'B';
    for (int16_t i = 0; i < f.stores.Nhyph; ++i)
        if (f.stores.Hytab[i].font == font && f.stores.Hytab[i].str) return &f.stores.Hytab[i];
    return nullptr;
}

// The font string that opens font on a device of escape strings, or none.
void Openfont(const Formatter& f, char font, std::string& out) {
    if (f.device.Devtype == 0 || font == 'R') return;
    const Strptr& str = font == 'B'   ? f.device.Boldstr
                        : font == 'I' ? f.device.Itstr
                                      : f.device.Bistr;
    const int16_t len = font == 'B'   ? f.device.Boldlen
                        : font == 'I' ? f.device.Itlen
                                      : f.device.Bilen;
    if (str && len > 0) out.append(str.get(), static_cast<std::size_t>(len));
}

// Where the piece from character from starts: after the character before it, in its font.
int Piecestart(const Formatter& f, const HyphenationPart& part, int from, std::string& out) {
    if (from == 0) return 0;
    Openfont(f, part.cells[from - 1].font, out);
    return part.cells[from - 1].end;
}

int Columns(const HyphenationPart& part, int from, int to) {
    const auto end = [&part](int k) {
        return k < static_cast<int>(part.cells.size())
                   ? part.cells[k].column
                   : part.cells.back().column + part.cells.back().width;
    };
    return end(to) - end(from);
}

} // namespace

int Lasthyphen(const Formatter& f, int from, int room) {
    const auto& part = static_cast<const HyphenationPart&>(*f.stages.hyphens);
    const int n = static_cast<int>(part.cells.size());
    int width = 0, best = -1;
    for (int k = from + 1; k < n; ++k) {
        width += part.cells[k - 1].width;
        if (width > room) break;
        if (part.breaks[k] == 0) continue;
        const Hyrow* hyphen = Hyphenof(f, part.cells[k - 1].font);
        if (hyphen != nullptr && width + hyphen->width <= room) best = k;
    }
    return best;
}

int Firsthyphen(const Formatter& f, int from) {
    const auto& part = static_cast<const HyphenationPart&>(*f.stages.hyphens);
    const int n = static_cast<int>(part.cells.size());
    for (int k = from + 1; k < n; ++k)
        if (part.breaks[k] != 0 && Hyphenof(f, part.cells[k - 1].font) != nullptr) return k;
    return -1;
}

WordPiece Hyphenhead(Formatter& f, int from, int to) {
    HyphenationPart& part = partOf(f);
    const Cell& last = part.cells[to - 1];
    part.head.clear();
    const int begin = Piecestart(f, part, from, part.head);
    part.head.append(part.word + begin, static_cast<std::size_t>(last.end - begin));
    // The hyphen in the font of the character before it: overstruck like it, or inside its font
    // string, which closes after it.
    int width = Columns(part, from, to);
    if (const Hyrow* hyphen = Hyphenof(f, last.font)) {
        for (const char* p = hyphen->str.get(); *p != '\0'; ++p) {
            const auto b = static_cast<unsigned char>(*p);
            const bool mark = f.device.Devtype == 0 && b > ' ' && b < 0x7f;
            if (mark && last.font == 'B') part.head += {*p, Backspace, *p, Backspace};
            if (mark && last.font == 'I') part.head += {'_', Backspace};
            if (mark && last.font == Bolditalic) part.head += {'_', Backspace, *p, Backspace};
            part.head += *p;
        }
        width += hyphen->width;
    }
    if (f.device.Devtype != 0 && last.font != 'R' && f.device.Romstr)
        part.head.append(f.device.Romstr.get(), static_cast<std::size_t>(f.device.Romlen));
    return {part.head.data(), static_cast<int16_t>(part.head.size()), static_cast<int16_t>(width)};
}

int Restwidth(Formatter& f, int from) {
    const HyphenationPart& part = partOf(f);
    return Columns(part, from, static_cast<int>(part.cells.size()));
}

WordPiece Hyphentail(Formatter& f, int from) {
    HyphenationPart& part = partOf(f);
    part.tail.clear();
    const int begin = Piecestart(f, part, from, part.tail);
    // The rest keeps the font strings after the last character (the closing one) too.
    part.tail.append(part.word + begin, static_cast<std::size_t>(part.length - begin));
    const int width = Columns(part, from, static_cast<int>(part.cells.size()));
    return {part.tail.data(), static_cast<int16_t>(part.tail.size()), static_cast<int16_t>(width)};
}

} // namespace norva
