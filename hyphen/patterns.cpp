#include "hyphen/patterns.h"

#include <algorithm>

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
char32_t decode(std::string_view text, std::size_t& i, Charset charset) {
    const auto b = static_cast<unsigned char>(text[i++]);
    if (b < 0x80 || charset == Charset::latin1) return b;
    int more = b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : b >= 0xc0 ? 1 : 0;
    char32_t code = b & (0x3f >> more);
    std::size_t j = i;
    for (; more > 0; --more, ++j) {
        if (j >= text.size() || (static_cast<unsigned char>(text[j]) & 0xc0) != 0x80) return b;
        code = code << 6 | (static_cast<unsigned char>(text[j]) & 0x3f);
    }
    i = j;
    return code;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// A line that sets an option of libhyphen rather than giving a pattern.
bool isKeyword(std::string_view word) {
    return !word.empty() && word.front() >= 'A' && word.front() <= 'Z' &&
           std::all_of(word.begin(), word.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || c == '_'; });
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
    nodes_.push_back(child);
    nodes_[node].child = c;
    if (node == 0 && letter < 128) ascii_root_[letter] = c;
    return c;
}

// A pattern given twice (as the sub-patterns of libhyphen's files may be) keeps the higher value
// at each place.
void HyphenPatterns::add(std::u32string_view letters, const std::uint8_t* values) {
    std::int32_t node = 0;
    for (char32_t letter : letters) node = addChild(node, letter);
    const std::size_t count = letters.size() + 1;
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
    std::size_t at = 0;
    auto nextLine = [&text, &at]() {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (const std::size_t comment = line.find('%'); comment != std::string_view::npos)
            line = line.substr(0, comment);
        return line;
    };
    std::string_view first;
    while (at < text.size() && first.find_first_not_of(" \t\r") == std::string_view::npos)
        first = nextLine();
    const std::size_t from = first.find_first_not_of(" \t\r");
    if (from == std::string_view::npos) {
        error = "no patterns";
        return false;
    }
    first = first.substr(from, first.find_last_not_of(" \t\r") + 1 - from);
    const Charset charset = charsetOf(first);
    if (charset == Charset::unknown) {
        error = "character set " + std::string(first) + " not read";
        return false;
    }
    std::u32string letters;
    std::vector<std::uint8_t> values;
    while (at < text.size()) {
        const std::string_view line = nextLine();
        for (std::size_t i = 0; i < line.size();) {
            while (i < line.size() && isBlank(line[i])) ++i;
            std::size_t end = i;
            while (end < line.size() && !isBlank(line[end])) ++end;
            const std::string_view word = line.substr(i, end - i);
            i = end;
            // Keywords and the replacements of non-standard hyphenation are not patterns.
            if (word.empty() || isKeyword(word) || word.find('/') != std::string_view::npos)
                continue;
            letters.clear();
            values.assign(1, 0);
            for (std::size_t j = 0; j < word.size();) {
                if (word[j] >= '0' && word[j] <= '9') {
                    values.back() = static_cast<std::uint8_t>(word[j++] - '0');
                    continue;
                }
                letters.push_back(decode(word, j, charset));
                values.push_back(0);
            }
            if (!letters.empty() && letters.size() < 255) add(letters, values.data());
        }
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
            if (found.values < 0) continue;
            const std::uint8_t* v = values_.data() + found.values;
            for (std::size_t k = 0; k < found.value_count; ++k)
                dotted_values_[start + k] = std::max(dotted_values_[start + k], v[k]);
        }
    }
    // dotted_values_[k] lies before dotted_[k]; letter i of the word is dotted_[i + 1].
    values.assign(word.size() + 1, 0);
    for (std::size_t i = 1; i < word.size(); ++i) values[i] = dotted_values_[i + 1];
}

void HyphenExceptions::add(std::u32string_view hyphenated) {
    std::u32string letters;
    std::vector<std::uint8_t> breaks(1, 0);
    for (char32_t c : hyphenated) {
        if (c == U'-') {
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
