// Hyphenation patterns of one language and the algorithm that applies them (Liang's, as TeX and
// the hyphenation library of LibreOffice use it), with the exception words given by hand. A leaf:
// it knows nothing of the formatter, only pattern text and words as lower-case code points.
//
// Why our own reader and not libhyphen: the pattern files of libhyphen (Debian's hyphen-*
// packages, /usr/share/hyphen/hyph_*.dic) are plain Liang patterns plus the sub-patterns its
// state machine needs, which Liang's algorithm takes as they are (a sub-pattern carries the
// values its patterns give, so they change no result). Reading them ourselves into a trie takes
// about as long as libhyphen's loader, needs no library at build time (the build works without
// it and the program stays one static binary), gives the minimum lengths of groff's .hy modes and
// the .hw exceptions a place of their own, and keeps the state inside the formatter.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace norva {

class HyphenPatterns {
  public:
    // Reads the patterns of a file in libhyphen's format: the character set on the first line
    // (UTF-8 or ISO8859-1), then one pattern a line ("a1b", ".ex3"); keyword lines
    // (LEFTHYPHENMIN ...) and the replacements of non-standard hyphenation ("ab/a=b,1,2") are
    // passed over, "%" starts a comment. False, with the reason in error, when the file holds
    // no pattern or has a character set this reader does not know.
    bool load(std::string_view text, std::string& error);
    bool empty() const { return nodes_.size() <= 1; }
    std::size_t count() const { return patterns_; }

    // The values of word (lower-case letters, without the dots of its ends): values[i] for
    // i in 1 .. size - 1 is the highest pattern value between letter i - 1 and letter i, odd
    // where the word may break. values is resized to word.size() + 1 (its capacity kept).
    void apply(std::u32string_view word, std::vector<std::uint8_t>& values);

  private:
    // A trie of the patterns' letters: the children of a node are a list through sibling.
    struct Node {
        char32_t letter = 0;
        std::int32_t child = -1;
        std::int32_t sibling = -1;
        std::int32_t values = -1;     // the offset of the pattern's values in values_, if one ends
        std::uint8_t value_count = 0; // letters + 1
    };
    std::int32_t childOf(std::int32_t node, char32_t letter) const;
    std::int32_t addChild(std::int32_t node, char32_t letter);
    void add(std::u32string_view letters, const std::uint8_t* values);

    std::vector<Node> nodes_ = std::vector<Node>(1); // the root first
    // The root's children by ASCII letter, the common case of the first step of every search.
    std::array<std::int32_t, 128> ascii_root_ = emptyRoot();
    static constexpr std::array<std::int32_t, 128> emptyRoot() {
        std::array<std::int32_t, 128> root{};
        root.fill(-1);
        return root;
    }
    std::vector<std::uint8_t> values_;
    std::size_t patterns_ = 0;
    std::size_t longest_ = 0; // letters of the longest pattern
    // Rooms reused by apply: the word between its dots, and the values between its letters.
    std::u32string dotted_;
    std::vector<std::uint8_t> dotted_values_;
};

// Words hyphenated by hand (.hw): the points of each, by its lower-case letters.
class HyphenExceptions {
  public:
    // Adds word with its hyphens ("in-sa-lub-rious"), letters already lower case; a word given
    // again replaces the earlier one.
    void add(std::u32string_view hyphenated);
    // The points of word: breaks[i] for 1 .. size - 1 is 1 where it may break before letter i.
    // False when the word has no exception.
    bool find(std::u32string_view word, std::vector<std::uint8_t>& breaks) const;
    bool empty() const { return words_.empty(); }

  private:
    std::map<std::u32string, std::vector<std::uint8_t>, std::less<>> words_;
};

} // namespace norva
