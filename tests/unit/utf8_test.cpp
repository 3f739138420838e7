// UTF-8 decoding and encoding, and the display width of characters.
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/widths.h"

namespace norva {
namespace {

// Checks that Decode and Encode are inverses on valid text, and that Width and Displaywidth count
// columns rather than bytes. Decode reports a code point with the bytes it took: 0 at the end of
// the text, 1 with Replacement for an invalid byte, and otherwise the length of the sequence. A
// caller can therefore walk over arbitrary bytes by adding up the lengths, as Scan does. Most
// tests run over tables of cases, and further ones sweep the lead bytes and code points in loops.
struct Decodecase {
    std::string_view bytes;
    char32_t code;
    int length;
};

TEST(Utf8, DecodesValidSequences) {
    // The rows sit at the edges: the first and last code of each length, and the codes on both
    // sides of the surrogates. As an example, C3 A9 gives (3 << 6) + 0x29 = 0xE9. The NUL row
    // needs an explicit length, since a view made from a plain literal would end before it. The
    // last row shows that bytes behind a sequence do not count.
    const Decodecase cases[] = {
        {"A", 0x41, 1},
        {std::string_view("\0", 1), 0, 1},
        {"\x7F", 0x7F, 1},
        {"\xC2\x80", 0x80, 2},
        {"\xC3\xA9", 0xE9, 2},
        {"\xDF\xBF", 0x7FF, 2},
        {"\xE0\xA0\x80", 0x800, 3},
        {"\xE2\x80\x94", 0x2014, 3},
        {"\xED\x9F\xBF", 0xD7FF, 3},
        {"\xEE\x80\x80", 0xE000, 3},
        {"\xEF\xBF\xBD", 0xFFFD, 3},
        {"\xEF\xBF\xBF", 0xFFFF, 3},
        {"\xF0\x90\x80\x80", 0x10000, 4},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {"\xC3\xA9rest", 0xE9, 2},
    };
    for (const auto& c : cases) {
        // Names the failing row, as the expectations below would show only the numbers.
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        const Decoded d = Decode(c.bytes, 0);
        EXPECT_EQ(d.code, c.code);
        EXPECT_EQ(d.length, c.length);
    }
}

struct Invalidcase {
    // Serves only to label a failure; several rows share one kind.
    const char* kind;
    std::string_view bytes;
};

// Every byte that does not start a valid sequence is one replacement character.
TEST(Utf8, InvalidBytesTakeOneByteEach) {
    // Several rows are just beyond a limit: E0 9F BF would give 0x7FF, which fits in two bytes, ED
    // A0 80 the first surrogate 0xD800, and F4 90 80 80 the value 0x110000. In the last row only
    // the first C3 is invalid; taking more than one byte would swallow the start of the valid C3
    // A9.
    const Invalidcase cases[] = {
        {"stray continuation", "\x80"},
        {"stray continuation", "\xBF"},
        {"overlong", "\xC0\xAF"},
        {"overlong", "\xC1\xBF"},
        {"overlong", "\xE0\x80\xAF"},
        {"overlong", "\xE0\x9F\xBF"},
        {"overlong", "\xF0\x80\x80\xAF"},
        {"overlong", "\xF0\x8F\xBF\xBF"},
        {"surrogate", "\xED\xA0\x80"},
        {"surrogate", "\xED\xBF\xBF"},
        {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"above U+10FFFF", "\xF5\x80\x80\x80"},
        {"above U+10FFFF", "\xF7\xBF\xBF\xBF"},
        {"above U+10FFFF", "\xF8\x88\x80\x80\x80"},
        {"never a lead", "\xFE"},
        {"never a lead", "\xFF"},
        {"truncated at the end", "\xC3"},
        {"truncated at the end", "\xE2\x80"},
        {"truncated at the end", "\xF0\x9F\x98"},
        {"cut by another byte", "\xC3\x41"},
        {"cut by another byte", "\xE2\x80\x41"},
        {"cut by another byte", "\xF0\x9F\x98\x41"},
        {"cut by another byte", "\xC3\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + testing::PrintToString(std::string(c.bytes)));
        const Decoded d = Decode(c.bytes, 0);
        // The code alone does not show an error, because U+FFFD can also be encoded in the text;
        // then its length is 3.
        EXPECT_EQ(d.code, Replacement);
        EXPECT_EQ(d.length, 1);
    }
}

TEST(Utf8, ViewEndsASequence) {
    // The bytes after the view must not be read: a sequence cut by its end is invalid.
    const std::string full = "x\xE2\x80\x94";
    // The views hold E2 and then E2 80. The missing bytes do follow in memory, so a decoder that
    // read past the view would return 0x2014 here.
    for (std::size_t size = 2; size < full.size(); ++size) {
        const Decoded d = Decode(std::string_view(full.data(), size), 1);
        EXPECT_EQ(d.code, Replacement);
        EXPECT_EQ(d.length, 1);
    }
    EXPECT_EQ(Decode(full, 1).code, 0x2014u);
    // A position at or past the end is allowed and gives length 0, so a caller can tell the end
    // from an invalid byte.
    EXPECT_EQ(Decode(full, 4).length, 0);
    EXPECT_EQ(Decode(full, 99).length, 0);
    EXPECT_EQ(Decode("", 0).length, 0);
}

// Decodes text from front to back. The loop ends only because Decode takes at least one byte at
// any position before the end; a length of 0 there would repeat forever.
std::vector<char32_t> Scan(std::string_view text) {
    std::vector<char32_t> codes;
    std::size_t at = 0;
    while (at < text.size()) {
        const Decoded d = Decode(text, at);
        codes.push_back(d.code);
        at += static_cast<std::size_t>(d.length);
    }
    // Landing beyond the end would mean that a sequence claimed bytes the text does not have.
    EXPECT_EQ(at, text.size());
    return codes;
}

TEST(Utf8, ScanLosesAndSplitsNothing) {
    // a, an em dash, a truncated sequence, b, a stray byte, e acute, a lone lead, an emoji and
    // a truncated four-byte lead.
    const std::string_view text = "a\xE2\x80\x94\xE2\x80\x62\x80\xC3\xA9\xED\xF0\x9F\x98\x80\xF0";
    const std::vector<char32_t> expected{'a',     0x2014,      Replacement, Replacement,
                                         'b',     Replacement, 0xE9,        Replacement,
                                         0x1F600, Replacement};
    EXPECT_EQ(Scan(text), expected);
}

// Every lead byte with every second byte, followed by continuation bytes: a sequence is either
// one invalid byte or exactly the encoding of the code point it gives.
TEST(Utf8, DecodingAgreesWithEncoding) {
    // Bytes below 0x80 are left out as leads, since they stand for themselves.
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int second = 0; second <= 0xFF; ++second) {
            // The tails are the lowest and highest continuation bytes and a byte that is none.
            // With 'A', two-byte sequences stay valid while longer ones break at the third byte.
            for (char tail : {'\x80', '\xBF', 'A'}) {
                // The array has no NUL at its end, so the view gets its size explicitly.
                const char bytes[] = {static_cast<char>(lead), static_cast<char>(second), tail,
                                      tail};
                const Decoded d = Decode(std::string_view(bytes, sizeof bytes), 0);
                ASSERT_GE(d.length, 1);
                if (d.length == 1) {
                    ASSERT_EQ(d.code, Replacement);
                    continue;
                }
                // Tested before the code is encoded again, so that a surrogate or a value that is
                // too large fails here.
                ASSERT_TRUE(Iscode(d.code));
                char again[Maxutf8];
                ASSERT_EQ(Encode(d.code, again), d.length);
                // Encode gives the shortest form, so an overlong sequence accepted by Decode would
                // differ in length or bytes.
                ASSERT_EQ(std::string_view(again, d.length), std::string_view(bytes, d.length));
            }
        }
    }
}

TEST(Utf8, EncodesAndRoundTrips) {
    // Takes every code below 0x10000, where the lengths 1 to 3 lie, and every seventh above it to
    // keep the loop short.
    for (char32_t code = 0; code <= Maxcode; code += code < 0x10000 ? 1 : 7) {
        // Surrogates lie within the range of the loop but have no encoding.
        if (!Iscode(code)) continue;
        char bytes[Maxutf8];
        const int length = Encode(code, bytes);
        ASSERT_EQ(length, code < 0x80      ? 1
                          : code < 0x800   ? 2
                          : code < 0x10000 ? 3
                                           : 4)
            << static_cast<uint32_t>(code);
        const Decoded d = Decode(std::string_view(bytes, length), 0);
        ASSERT_EQ(d.code, code);
        ASSERT_EQ(d.length, length);
    }
    // Both ends of the surrogates, the first value past the last code point and the largest 32-bit
    // value are written as the three bytes of U+FFFD.
    for (char32_t bad :
         {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}, char32_t{0xFFFFFFFF}}) {
        std::string out;
        Appendutf8(out, bad);
        EXPECT_EQ(out, "\xEF\xBF\xBD");
    }
    // One string receives all four characters, which shows that each is added behind the others: 1
    // + 2 + 3 + 4 = 10 bytes.
    std::string out;
    for (char32_t code : {char32_t{'a'}, char32_t{0xE9}, char32_t{0x4E00}, char32_t{0x1F600}})
        Appendutf8(out, code);
    EXPECT_EQ(out, "a\xC3\xA9\xE4\xB8\x80\xF0\x9F\x98\x80");
}

// Characters that take the same number of columns for the same reason.
struct Widthgroup {
    const char* kind;
    int width;
    std::vector<char32_t> codes;
};

TEST(Utf8, WidthsOfCharacters) {
    // Many codes are range edges. U+2FFFD is wide while U+2FFFE right behind it is not, and U+D7A3
    // is wide while the joining U+D7B0 takes no column. Unassigned characters count as 1 outside
    // the ideograph planes.
    const Widthgroup groups[] = {
        {"plain", 1, {'A', ' ', '~', 0xE9, 0x416, 0x2014, 0xFFFD, 0xE000, 0x10FFFF}},
        {"spacing mark, unassigned", 1, {0x903, 0x378, 0x2FFFE, 0x40000}},
        {"halfwidth", 1, {0xFF61, 0xFFDC}},
        {"control", 0, {0x00, 0x1B, 0x7F, 0x85, 0x9F}},
        {"combining mark", 0, {0x300, 0x301, 0x36F, 0x20DD, 0xFE0F, 0x1D167}},
        {"format", 0, {0xAD, 0x200B, 0x200F, 0x2060, 0xFEFF, 0xE0001}},
        {"joining Hangul", 0, {0x1160, 0x11FF, 0xD7B0, 0xD7FF}},
        {"wide", 2, {0x1100, 0x3042, 0x4E00, 0x9FFF, 0xAC00, 0xD7A3, 0x1F600}},
        {"fullwidth", 2, {0x3000, 0xFF01, 0xFF21, 0xFFE6}},
        {"ideograph planes", 2, {0x20000, 0x2A6DF, 0x2FFFD, 0x3134A, 0x3FFFD}},
    };
    for (const auto& group : groups) {
        for (char32_t code : group.codes)
            EXPECT_EQ(Width(code), group.width)
                << group.kind << " " << std::hex << static_cast<uint32_t>(code);
    }
}

TEST(Utf8, WidthTableIsOrdered) {
    // The search needs ascending, disjoint ranges of width 0 or 2.
    const auto table = Widthtable();
    // An empty table would pass the loop below without a single check.
    ASSERT_FALSE(table.empty());
    // The lowest code at which the next range may start. Adjacent ranges are allowed; an overlap
    // or a step backwards is not.
    char32_t next = 0;
    for (const Widthrange& range : table) {
        EXPECT_GE(range.first, next);
        EXPECT_LE(range.first, range.last);
        // Width 1 needs no range: it is what a character found in none of them gets.
        EXPECT_TRUE(range.width == 0 || range.width == 2);
        next = range.last + 1;
    }
    EXPECT_LE(next, Maxcode + 1);
    // A table made from another Unicode version needs this string changed with it, and the
    // expected widths checked again.
    EXPECT_STREQ(Unicodeversion, "14.0.0");
}

TEST(Utf8, DisplayWidthOfText) {
    // The counts differ from the bytes: cafe with its combining mark has 6 bytes but 4 columns,
    // and the two wide characters have 6 bytes and 4 columns.
    EXPECT_EQ(Displaywidth(""), 0);
    EXPECT_EQ(Displaywidth("plain text"), 10);
    EXPECT_EQ(Displaywidth("caf\xC3\xA9"), 4);              // precomposed
    EXPECT_EQ(Displaywidth("cafe\xCC\x81"), 4);             // with a combining mark
    EXPECT_EQ(Displaywidth("\xE6\x97\xA5\xE6\x9C\xAC"), 4); // two wide characters
    EXPECT_EQ(Displaywidth("a\xE2\x80\x8B"
                           "b"),
              2);                               // zero-width space
    // FF, E2 and 80 become three replacement characters of one column each.
    EXPECT_EQ(Displaywidth("\xFF\xE2\x80"), 3); // three invalid bytes
    EXPECT_EQ(Displaywidth("a\tb"), 2);         // a control takes no column
}

} // namespace
} // namespace norva
