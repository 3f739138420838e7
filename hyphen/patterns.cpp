/*
 * Builds a trie from hyphenation pattern text, scores the gaps between a word's letters with it,
 * and keeps the break points of words given by hand. load parts each pattern into letters and
 * digits and hands them to add, which stores the digits in one shared array that the nodes refer
 * to by offset. apply walks the trie from every place of the dotted word and keeps the highest
 * value met at each gap. It works in buffers of the object, so two calls on one object must not
 * overlap.
 */
#include "hyphen/patterns.h"

#include <algorithm>
#include <array>

namespace norva {

namespace {

enum class Charset { utf8, latin1, unknown };

Charset charsetOf(std::string_view name) {
    if (name == "UTF-8" || name == "utf-8" || name == "UTF8") return Charset::utf8;
    // ISO 8859-15 differs from 8859-1 in eight letters that English and the like do not use.
    if (name == "ISO8859-1" || name == "ISO-8859-1" || name == "ISO8859-15" ||
        name == "ISO-8859-15")
        return Charset::latin1;
    return Charset::unknown;
}

// The character at text[i] and its length in bytes; a broken UTF-8 sequence is its first byte.
inline char32_t decode(std::string_view text, std::size_t& i, Charset charset) {
    const auto b = static_cast<unsigned char>(text[i++]);
    if (b < 0x80 || charset == Charset::latin1) return b;
    int more = b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : b >= 0xc0 ? 1 : 0;
    // The mask keeps the payload bits of the lead byte: for 0xc3 0xa9, more is 1, the mask 0x1f
    // and code 3, and the second byte makes it 3 << 6 | 0x29 = 0xe9.
    char32_t code = b & (0x3f >> more);
    std::size_t j = i;
    for (; more > 0; --more, ++j) {
        if (j >= text.size() || (static_cast<unsigned char>(text[j]) & 0xc0) != 0x80) return b;
        code = code << 6 | (static_cast<unsigned char>(text[j]) & 0x3f);
    }
    i = j;
    return code;
}

// What a byte of a pattern file is: the classes the reader tells apart, by a table since it
// asks about every byte.
enum Byteclass : std::uint8_t { letter, blank, newline, comment, digit };

constexpr std::array<Byteclass, 256> Byteclasses = [] {
    std::array<Byteclass, 256> classes{};
    // Every byte not named below counts as a letter, which keeps the bytes of a UTF-8 sequence,
    // the dot and the slash inside a word.
    classes.fill(letter);
    for (unsigned char c : {' ', '\t', '\r', '\f', '\v'}) classes[c] = blank;
    classes['\n'] = newline;
    classes['%'] = comment;
    for (unsigned char c = '0'; c <= '9'; ++c) classes[c] = digit;
    return classes;
}();

Byteclass classOf(char c) {
    return Byteclasses[static_cast<unsigned char>(c)];
}

} // namespace

std::int32_t HyphenPatterns::childOf(std::int32_t node, char32_t letter) const {
    if (node == 0 && letter < 128) return ascii_root_[letter];
    for (std::int32_t c = nodes_[node].child; c >= 0; c = nodes_[c].sibling)
        if (nodes_[c].letter == letter) return c;
    return -1;
}

std::int32_t HyphenPatterns::addChild(std::int32_t node, char32_t letter) {
    if (const std::int32_t c = childOf(node, letter); c >= 0) return c;
    const auto c = static_cast<std::int32_t>(nodes_.size());
    Node child;
    child.letter = letter;
    child.sibling = nodes_[node].child;
    // This may move the whole vector, so nodes are linked by index and no reference to one is held
    // across it.
    nodes_.push_back(child);
    nodes_[node].child = c;
    // childOf looks only here for an ASCII letter under the root, so a child left out would be
    // added a second time.
    if (node == 0 && letter < 128) ascii_root_[letter] = c;
    return c;
}

// A pattern given twice (as the sub-patterns of libhyphen's files may be) keeps the higher value
// at each place.
void HyphenPatterns::add(std::u32string_view letters, const std::uint8_t* values) {
    std::int32_t node = 0;
    for (char32_t letter : letters) node = addChild(node, letter);
    const std::size_t count = letters.size() + 1;
    // Taken after the last addChild, since a growing nodes_ would leave the reference dangling.
    Node& end = nodes_[node];
    if (end.values < 0) {
        end.values = static_cast<std::int32_t>(values_.size());
        end.value_count = static_cast<std::uint8_t>(count);
        values_.insert(values_.end(), values, values + count);
        ++patterns_;
    } else {
        for (std::size_t k = 0; k < count; ++k)
            values_[end.values + k] = std::max(values_[end.values + k], values[k]);
    }
    longest_ = std::max(longest_, letters.size());
}

bool HyphenPatterns::load(std::string_view text, std::string& error) {
    // The first line that holds anything names the character set.
    std::size_t at = 0;
    std::string_view first;
    while (at < text.size() && first.empty()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        first = text.substr(at, end - at);
        // After a last line without a newline this is one past the end, hence the min where the
        // scan of the patterns starts.
        at = end + 1;
        first = first.substr(0, first.find('%'));
        const std::size_t from = first.find_first_not_of(" \t\r");
        first = from == std::string_view::npos
                    ? std::string_view()
                    : first.substr(from, first.find_last_not_of(" \t\r") + 1 - from);
    }
    if (first.empty()) {
        error = "no patterns";
        return false;
    }
    const Charset charset = charsetOf(first);
    if (charset == Charset::unknown) {
        error = "character set " + std::string(first) + " not read";
        return false;
    }
    // Then the patterns, a word at a time, in one pass over the bytes.
    // A pattern of more letters than these is passed over.
    std::array<char32_t, 255> letters;
    std::array<std::uint8_t, 256> values;
    const std::size_t n = text.size();
    bool line_start = true;
    nodes_.reserve(nodes_.size() + n / 3);
    values_.reserve(values_.size() + n);
    for (std::size_t i = std::min(at, n); i < n;) {
        const Byteclass kind = classOf(text[i]);
        if (kind == newline || kind == blank) {
            line_start = line_start || kind == newline;
            ++i;
            continue;
        }
        // The newline is left for the next round, which sets line_start.
        if (kind == comment) {
            while (i < n && text[i] != '\n') ++i;
            continue;
        }
        const bool first_word = line_start;
        line_start = false;
        std::size_t count = 0;
        values[0] = 0;
        bool keyword = true, replacement = false, fits = true;
        // A digit goes into the gap before the next letter, and each letter opens a new gap
        // holding 0: "a1b" gives the letters ab with values 0 1 0, ".ex3" gives .ex with 0 0 0 3.
        // Of two digits in a row the later stays.
        for (Byteclass k; i < n && ((k = classOf(text[i])) == letter || k == digit);) {
            const char b = text[i];
            if (k == digit) {
                values[count] = static_cast<std::uint8_t>(b - '0');
                keyword = false;
                ++i;
                continue;
            }
            if (b == '/') replacement = true;
            if (!((b >= 'A' && b <= 'Z') || b == '_')) keyword = false;
            const char32_t code = decode(text, i, charset);
            // The rest of an overlong word is still consumed, or its tail would be read as a
            // pattern of its own.
            if (count == letters.size()) {
                fits = false;
                continue;
            }
            letters[count++] = code;
            values[count] = 0;
        }
        // A keyword of libhyphen (LEFTHYPHENMIN 2, NOHYPHEN -,') takes its line; the
        // replacements of non-standard hyphenation ("ab/a=b,1,2") are not patterns.
        if (keyword && first_word) {
            while (i < n && text[i] != '\n') ++i;
            continue;
        }
        if (!replacement && fits && count > 0)
            add(std::u32string_view(letters.data(), count), values.data());
    }
    if (patterns_ == 0) {
        error = "no patterns";
        return false;
    }
    return true;
}

void HyphenPatterns::apply(std::u32string_view word, std::vector<std::uint8_t>& values) {
    dotted_.assign(1, U'.');
    dotted_.append(word);
    dotted_.push_back(U'.');
    const std::size_t n = dotted_.size();
    dotted_values_.assign(n + 1, 0);
    for (std::size_t start = 0; start < n; ++start) {
        std::int32_t node = 0;
        for (std::size_t j = start; j < n && j - start < longest_; ++j) {
            node = childOf(node, dotted_[j]);
            if (node < 0) break;
            const Node& found = nodes_[node];
            // A node without values is only the beginning of longer patterns, so the walk goes on.
            if (found.values < 0) continue;
            const std::uint8_t* v = values_.data() + found.values;
            for (std::size_t k = 0; k < found.value_count; ++k)
                dotted_values_[start + k] = std::max(dotted_values_[start + k], v[k]);
        }
    }
    // dotted_values_[k] lies before dotted_[k]; letter i of the word is dotted_[i + 1].
    values.assign(word.size() + 1, 0);
    // For "ab" the dotted word is .ab. and the pattern a1b matches from start 1, so its 1 lands in
    // dotted_values_[2] and becomes values[1]. The entries at both ends stay 0.
    for (std::size_t i = 1; i < word.size(); ++i) values[i] = dotted_values_[i + 1];
}

void HyphenExceptions::add(std::u32string_view hyphenated) {
    std::u32string letters;
    // The last entry is the gap after the newest letter: "in-sa" ends as 0 0 1 0 0. A word without
    // hyphens is stored too, so find returns true for it with zeros alone.
    std::vector<std::uint8_t> breaks(1, 0);
    for (char32_t c : hyphenated) {
        if (c == U'-') {
            // A hyphen before the first letter is ignored, and doubled hyphens mark one point.
            if (!letters.empty()) breaks.back() = 1;
            continue;
        }
        letters.push_back(c);
        breaks.push_back(0);
    }
    if (letters.empty()) return;
    breaks.back() = 0; // no break after the last letter
    words_.insert_or_assign(std::move(letters), std::move(breaks));
}

bool HyphenExceptions::find(std::u32string_view word, std::vector<std::uint8_t>& breaks) const {
    const auto it = words_.find(word);
    if (it == words_.end()) return false;
    breaks.assign(it->second.begin(), it->second.end());
    return true;
}

} // namespace norva
