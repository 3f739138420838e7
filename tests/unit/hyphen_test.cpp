// Liang's pattern algorithm, the reader of libhyphen's pattern files, exceptions, and the file
// a language name maps to.
#include "hyphen/patterns.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "output/hyphenate.h"

namespace norva {
namespace {

// The word with a hyphen at each odd value between its letters (ASCII words only), keeping left
// letters before the first and right after the last.
std::string Hyphenated(HyphenPatterns& patterns, std::string_view word, std::size_t left = 1,
                       std::size_t right = 1) {
    const std::u32string letters(word.begin(), word.end());
    std::vector<std::uint8_t> values;
    patterns.apply(letters, values);
    EXPECT_EQ(values.size(), word.size() + 1);
    std::string out;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (i >= left && i + right <= word.size() && values[i] % 2 == 1) out += '-';
        out += word[i];
    }
    return out;
}

HyphenPatterns Loaded(std::string_view text) {
    HyphenPatterns patterns;
    std::string error;
    EXPECT_TRUE(patterns.load(text, error)) << error;
    return patterns;
}

// The example of Liang's thesis: the values of competing patterns at each place, the highest
// winning, an even one forbidding a break that an odd one allows.
TEST(Hyphenpatterns, LiangsExample) {
    HyphenPatterns patterns =
        Loaded("UTF-8\nhy3ph\nhe2n\nhena4\nhen5at\n1na\nn2at\n1tio\n2io\no2n\n");
    EXPECT_EQ(patterns.count(), 9u);
    const std::u32string word = U"hyphenation";
    std::vector<std::uint8_t> values;
    patterns.apply(word, values);
    const std::vector<std::uint8_t> expected = {0, 0, 3, 0, 0, 2, 5, 4, 2, 0, 2, 0};
    EXPECT_EQ(values, expected);
    EXPECT_EQ(Hyphenated(patterns, "hyphenation"), "hy-phen-ation");
}

// The dots of a pattern match only at the ends of the word.
TEST(Hyphenpatterns, DotsMatchTheEnds) {
    HyphenPatterns patterns = Loaded("UTF-8\n.ab1\nc1d.\n");
    EXPECT_EQ(Hyphenated(patterns, "abcd"), "ab-c-d");
    EXPECT_EQ(Hyphenated(patterns, "xabcdx"), "xabcdx");
}

// libhyphen's files: keywords with their arguments, comments, a pattern given twice (the higher
// value kept at each place), replacements of non-standard hyphenation, patterns too long, and
// several patterns on a line as TeX writes them.
TEST(Hyphenpatterns, ReadsLibhyphenFiles) {
    const std::string longest(300, 'q');
    HyphenPatterns patterns = Loaded("UTF-8\r\nLEFTHYPHENMIN 2\nNOHYPHEN -,'\n% comment 1x\n"
                                     "a1b % after a pattern\nab3\nzz/z=z,1,1\n" +
                                     longest + "1x\nc1d e1f\n");
    EXPECT_EQ(patterns.count(), 3u);
    EXPECT_EQ(Hyphenated(patterns, "ab"), "a-b");
    EXPECT_EQ(Hyphenated(patterns, "abab"), "a-b-a-b");
    EXPECT_EQ(Hyphenated(patterns, "cdef"), "c-de-f");
    EXPECT_EQ(Hyphenated(patterns, "zzzz"), "zzzz");
}

TEST(Hyphenpatterns, CharacterSets) {
    HyphenPatterns utf8 = Loaded("UTF-8\n\xc3\xa4"
                                 "1b\n");
    std::vector<std::uint8_t> values;
    utf8.apply(U"\u00e4b", values);
    EXPECT_EQ(values[1], 1);
    HyphenPatterns latin1 = Loaded("ISO8859-1\n\xe4"
                                   "1b\n");
    latin1.apply(U"\u00e4b", values);
    EXPECT_EQ(values[1], 1);
    HyphenPatterns patterns;
    std::string error;
    EXPECT_FALSE(patterns.load("KOI8-R\na1b\n", error));
    EXPECT_EQ(error, "character set KOI8-R not read");
    EXPECT_FALSE(patterns.load("", error));
    EXPECT_FALSE(patterns.load("UTF-8\nLEFTHYPHENMIN 2\n", error));
    EXPECT_EQ(error, "no patterns");
    EXPECT_TRUE(patterns.empty());
}

TEST(Hyphenexceptions, AddFindAndReplace) {
    HyphenExceptions exceptions;
    std::vector<std::uint8_t> breaks;
    EXPECT_FALSE(exceptions.find(U"table", breaks));
    exceptions.add(U"ta-ble");
    exceptions.add(U"-odd--word-");
    ASSERT_TRUE(exceptions.find(U"table", breaks));
    EXPECT_EQ(breaks, (std::vector<std::uint8_t>{0, 0, 1, 0, 0, 0}));
    ASSERT_TRUE(exceptions.find(U"oddword", breaks));
    EXPECT_EQ(breaks, (std::vector<std::uint8_t>{0, 0, 0, 1, 0, 0, 0, 0}));
    exceptions.add(U"tab-le");
    ASSERT_TRUE(exceptions.find(U"table", breaks));
    EXPECT_EQ(breaks, (std::vector<std::uint8_t>{0, 0, 0, 1, 0, 0}));
    EXPECT_FALSE(exceptions.find(U"tables", breaks));
}

TEST(Hyphenpatterns, FileOfALanguage) {
    EXPECT_EQ(Patternfile("/p", "us"), "/p/hyph_en_US.dic");
    EXPECT_EQ(Patternfile("/p", "en"), "/p/hyph_en_US.dic");
    EXPECT_EQ(Patternfile("/p", "en-us"), "/p/hyph_en_US.dic");
    EXPECT_EQ(Patternfile("/p", "EN_gb"), "/p/hyph_en_GB.dic");
    EXPECT_EQ(Patternfile("/p", "de"), "/p/hyph_de_DE.dic");
    EXPECT_EQ(Patternfile("/p", "fr"), "/p/hyph_fr.dic");
    EXPECT_EQ(Patternfile("/p", "../etc/x"), "");
    EXPECT_EQ(Patternfile("/p", ""), "");
    EXPECT_EQ(Patternfile("/p", std::string(40, 'a')), "");
}

// The installed US English patterns (Debian's hyphen-en-us), where they are.
TEST(Hyphenpatterns, InstalledUsEnglish) {
    std::ifstream in("/usr/share/hyphen/hyph_en_US.dic", std::ios::binary);
    if (!in) GTEST_SKIP() << "hyphen-en-us is not installed";
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    HyphenPatterns patterns = Loaded(text);
    EXPECT_GT(patterns.count(), 4000u);
    // With the minimums of groff's mode 4: two letters before the first point, three after the
    // last.
    EXPECT_EQ(Hyphenated(patterns, "algorithm", 2, 3), "al-go-rithm");
    EXPECT_EQ(Hyphenated(patterns, "programming", 2, 3), "pro-gram-ming");
    EXPECT_EQ(Hyphenated(patterns, "documentation", 2, 3), "doc-u-men-ta-tion");
    EXPECT_EQ(Hyphenated(patterns, "typesetting", 2, 3), "type-set-ting");
}

} // namespace
} // namespace norva
