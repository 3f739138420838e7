/*
 * Decodes multibyte UTF-8 strictly, encodes code points and measures text in terminal columns. The
 * inline Decode handles ASCII and hands other bytes to Decodemultibyte, which checks the sequence
 * against what Leadof gives for its first byte. Displaywidth advances by the length of each
 * decoded character, so an invalid sequence has to report a length of 1, not 0.
 */
#include "base/utf8.h"

#include <algorithm>

#include "base/widths.h"

namespace norva {

namespace {

constexpr Decoded Invalid{Replacement, 1};

bool Iscontinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The sequence a lead byte starts: its length, the payload bits of the lead byte and the range
// the second byte must fall in (which rules out overlong forms, surrogates and values above
// Maxcode). A length of 0 marks a byte that starts nothing.
struct Lead {
    int length;
    char32_t bits;
    unsigned char low;
    unsigned char high;
};

// The tests run in ascending order and rely on those above them: 0xE0 and 0xED are taken out
// before the general three-byte line, whose range for the second byte would let overlong forms and
// surrogates through.
Lead Leadof(unsigned char byte) {
    if (byte < 0xC2) return {0, 0, 0, 0}; // continuation bytes and overlong two-byte leads
    if (byte < 0xE0) return {2, byte & 0x1Fu, 0x80, 0xBF};
    if (byte == 0xE0) return {3, 0, 0xA0, 0xBF};
    if (byte == 0xED) return {3, 0xD, 0x80, 0x9F};
    if (byte < 0xF0) return {3, byte & 0x0Fu, 0x80, 0xBF};
    if (byte == 0xF0) return {4, 0, 0x90, 0xBF};
    if (byte < 0xF4) return {4, byte & 0x07u, 0x80, 0xBF};
    if (byte == 0xF4) return {4, 4, 0x80, 0x8F};
    return {0, 0, 0, 0};
}

} // namespace

namespace utf8detail {

Decoded Decodemultibyte(std::string_view text, std::size_t at) {
    const Lead lead = Leadof(static_cast<unsigned char>(text[at]));
    // Tested before any byte after the lead is read, so a sequence cut off by the end of the text
    // is invalid.
    if (lead.length == 0 || text.size() - at < static_cast<std::size_t>(lead.length))
        return Invalid;
    const auto second = static_cast<unsigned char>(text[at + 1]);
    if (second < lead.low || second > lead.high) return Invalid;
    // For E2 82 AC the lead gives 2, the second byte makes it 0x82 and the third 0x20AC.
    char32_t code = lead.bits << 6 | (second & 0x3Fu);
    for (int i = 2; i < lead.length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if (!Iscontinuation(byte)) return Invalid;
        code = code << 6 | (byte & 0x3Fu);
    }
    return {code, lead.length};
}

// The binary search needs the ranges sorted by first and without overlap; a code in none of them
// takes one column.
int Tablewidth(char32_t code) {
    const auto table = Widthtable();
    // The last range that starts at or before code.
    auto after = std::upper_bound(table.begin(), table.end(), code,
                                  [](char32_t c, const Widthrange& r) { return c < r.first; });
    // Nothing starts at or before code, so there is no range to step back to.
    if (after == table.begin()) return 1;
    const Widthrange& range = *(after - 1);
    return code <= range.last ? range.width : 1;
}

} // namespace utf8detail

int Encode(char32_t code, char* out) {
    // Replaced before the length is chosen, so a surrogate comes out as the three bytes EF BF BD.
    if (!Iscode(code)) code = Replacement;
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = static_cast<char>(0xC0 | code >> 6);
        out[1] = static_cast<char>(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        out[0] = static_cast<char>(0xE0 | code >> 12);
        out[1] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out[2] = static_cast<char>(0x80 | (code & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | code >> 18);
    out[1] = static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out[2] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out[3] = static_cast<char>(0x80 | (code & 0x3F));
    return 4;
}

void Appendutf8(std::string& out, char32_t code) {
    char bytes[Maxutf8];
    out.append(bytes, static_cast<std::size_t>(Encode(code, bytes)));
}

int Displaywidth(std::string_view text) {
    int width = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        // Printable ASCII is counted without decoding; control bytes and DEL go on to the width
        // table.
        if (byte >= 0x20 && byte < 0x7F) {
            ++width;
            ++at;
            continue;
        }
        const Decoded d = Decode(text, at);
        width += Width(d.code);
        at += static_cast<std::size_t>(d.length);
    }
    return width;
}

} // namespace norva
