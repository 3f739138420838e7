// UTF-8 text: decoding, encoding and the display width of a character in a terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace norva {

constexpr char32_t Replacement = 0xFFFD; // stands for every byte that is not valid UTF-8
constexpr char32_t Maxcode = 0x10FFFF;
constexpr int Maxutf8 = 4; // bytes of the longest sequence

struct Decoded {
    char32_t code; // the code point, or Replacement for an invalid byte
    int length;    // bytes taken: 1..4, 0 only at the end of the text
};

namespace utf8detail {
Decoded Decodemultibyte(std::string_view text, std::size_t at);
int Tablewidth(char32_t code);
} // namespace utf8detail

// Validity of a code point: at most Maxcode and not a surrogate.
constexpr bool Iscode(char32_t code) {
    return code <= Maxcode && (code < 0xD800 || code > 0xDFFF);
}

// The character that starts at byte at of text. A byte that does not start a valid sequence (a
// stray continuation byte, a truncated or overlong sequence, a surrogate, a value above
// Maxcode) decodes as Replacement and takes exactly one byte, so that a scan always advances
// and loses nothing. At or past the end: {0, 0}. Callers test bytes below 0x80 first.
inline Decoded Decode(std::string_view text, std::size_t at) {
    if (at >= text.size()) return {0, 0};
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) return {byte, 1};
    return utf8detail::Decodemultibyte(text, at);
}

// Writes the UTF-8 bytes of code (Replacement for an invalid one) to out, which has room for
// Maxutf8 bytes; returns how many were written.
int Encode(char32_t code, char* out);
void Appendutf8(std::string& out, char32_t code);

// Columns that code takes in a terminal: 0 for combining marks, format characters (Cf) and
// control characters, 2 for East Asian Wide and Fullwidth characters, 1 otherwise.
inline int Width(char32_t code) {
    if (code >= 0x20 && code < 0x7F) return 1;
    return utf8detail::Tablewidth(code);
}

// Columns of UTF-8 text, each invalid byte counting as one Replacement.
int Displaywidth(std::string_view text);

} // namespace norva
