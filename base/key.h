// The names of macros, strings, number registers and named characters as the stores keep them.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace norva {

struct Formatter;

// Hashes names so that a map keyed by strings is searched with a view, without making a string.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
        return std::hash<std::string_view>{}(name);
    }
};

template <typename Value>
using NameMap = std::unordered_map<std::string, Value, NameHash, std::equal_to<>>;

// One or two characters in the specified language, any length in the extended one. Keys order
// as unsigned bytes with a name before its extensions, which for names of one or two characters
// is the order of their two-byte keys. Short names are held without a heap allocation.
class Key {
  public:
    Key() = default;
    explicit Key(std::string_view text) : text_(text) {}
    // The key becomes text, in the room it has.
    void Assign(std::string_view text) { text_.assign(text); }
    Key(const std::array<char, 2>& two)
        : text_(two.data(), two[0] == '\0'   ? 0
                            : two[1] == '\0' ? 1
                                             : 2) {}

    // The character at i, or 0 past the end (as the second byte of a one-character key).
    char operator[](std::size_t i) const { return i < text_.size() ? text_[i] : '\0'; }
    std::string_view View() const { return text_; }
    const char* Text() const { return text_.c_str(); }
    bool Empty() const { return text_.empty(); }
    std::size_t Size() const { return text_.size(); }
    operator std::array<char, 2>() const { return {(*this)[0], (*this)[1]}; }

    friend bool operator==(const Key& a, const Key& b) = default;
    friend bool operator==(const Key& a, const std::array<char, 2>& b) { return a == Key(b); }
    friend std::strong_ordering operator<=>(const Key& a, const Key& b) {
        return a.text_.compare(b.text_) <=> 0;
    }

  private:
    std::string text_;
};

// The key of a name given as text: in the specified language its first two characters, a blank
// or tab in the second place counting as none; in the extended language every character up to
// a blank, a tab or the end.
Key Makekey(Formatter& f, const char* name);
// The same name as a view of the text, for a search that needs no key of its own.
std::string_view Keyview(Formatter& f, const char* name);

// -1, 0 or 1 as a orders before, with or after b (bytes as unsigned, a name before its
// extensions), as std::string_view::compare orders them, without a library call for names of a
// few bytes.
inline int Nameorder(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

inline int Keycompare(std::string_view a, const Key& b) {
    return Nameorder(a, b.View());
}

// Binary search by halving over the first count rows, which are sorted by their names. Returns
// the index of the row with the key, or -1; then at is where the key would be inserted.
template <class Rows> int Searchname(const Rows& rows, int count, std::string_view key, int& at) {
    int low = 0, high = count - 1;
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        const int cmp = Keycompare(key, rows[mid].name);
        if (cmp == 0) return at = mid;
        if (cmp < 0)
            high = mid - 1;
        else
            low = mid + 1;
    }
    at = low;
    return -1;
}

// Searchname with a memory: the row last found for a name hashed to the same slot is tried
// first, and is the answer when it still holds that name (names are unique; rows only move, so
// a row that holds the name is its row).
template <class Rows, std::size_t Slots>
int Searchrecent(const Rows& rows, int count, std::string_view key,
                 std::array<int, Slots>& recent) {
    if (key.empty()) return -1;
    const std::size_t slot = (static_cast<unsigned char>(key.front()) * 31 +
                              static_cast<unsigned char>(key.back()) * 7 + key.size()) %
                             Slots;
    const int guess = recent[slot];
    if (guess < count && rows[guess].name.View() == key) return guess;
    int at = 0;
    const int row = Searchname(rows, count, key, at);
    if (row >= 0) recent[slot] = row;
    return row;
}

// Makes room for a row at index at of a store of count rows, growing the row vector when it
// is full; the rows from at on move up by one.
template <class Rows> void Openrow(Rows& rows, int count, int at) {
    if (static_cast<std::size_t>(count) == rows.size()) rows.resize(rows.size() * 2 + 1);
    for (int i = count; i > at; --i) rows[i] = std::move(rows[i - 1]);
    rows[at] = {};
}

// Closes the row at index of a store of count rows; the rows above it move down by one.
template <class Rows> void Closerow(Rows& rows, int count, int index) {
    for (int i = index; i + 1 < count; ++i) rows[i] = std::move(rows[i + 1]);
    rows[count - 1] = {};
}

} // namespace norva
