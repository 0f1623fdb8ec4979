#include "core/util/text_compare.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orrindale {
namespace {

int Sign(int v) {
    return (v > 0) - (v < 0);
}

TEST(CompareTextAscii, FoldsOnlyAsciiLettersAndComparesUnsignedBytes) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"", "", 0},
        {"abc", "ABC", 0},
        {"a", "B", -1},
        {"ab", "abc", -1},  // a prefix sorts first
        {"abc", "ab", 1},
        {"_", "a", 1},                // "a" is compared as "A" (0x41) and "_" is 0x5F
        {"\xC3\xA9", "z", 1},         // bytes of a non-ASCII letter are above every ASCII byte
        {"\xC3\xA9", "\xC3\x89", 1},  // é and É differ: only a..z are folded
        {"A10", "A2", -1},            // plain text order, not numeric
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sign(CompareTextAscii(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(Sign(CompareTextAscii(c.b, c.a)), -c.sign) << c.b << " vs " << c.a;
        EXPECT_EQ(SameTextAscii(c.a, c.b), c.sign == 0);
    }
}

TEST(FoldCase, FoldsLettersOfEveryCoveredScript) {
    struct Case {
        const char* text;
        const char* folded;
    };
    const Case cases[] = {
        {"Chevrolet GMC", "chevrolet gmc"},
        {"ÉCOLE Ça", "école ça"},
        {"ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞ", "àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþ"},
        {"×÷ßÿ", "×÷ßÿ"},  // signs and letters without a capital stay
        {"ŁÓDŹ ŻÓŁĆ ĘĄ Ÿ", "łódź żółć ęą ÿ"},
        {"ŠKODA Ő Ű Ĳ Œ", "škoda ő ű ĳ œ"},
        {"İ ı ſ", "i ı s"},
        {"ΑΒΓ ΆΈΏ ς", "αβγ άέώ σ"},
        {"ПРИВЕТ ЁЖИК Ї", "привет ёжик ї"},
        {"ẞ Ạ Ỳ", "ß ạ ỳ"},
        {"日本 ✓", "日本 ✓"},                      // untouched
        {"A\xC3(B\xFF\x80Z", "a\xC3(b\xFF\x80z"},  // invalid bytes kept as they are
        {"\xE0\x80\x81", "\xE0\x80\x81"},          // an overlong form is not a letter
    };
    for (const auto& c : cases) EXPECT_EQ(FoldCase(c.text), c.folded) << c.text;
}

TEST(SameTextIgnoreCase, AccentedCapitalsEqualTheirSmallLetters) {
    EXPECT_TRUE(SameTextIgnoreCase("ÉLAN Motors", "élan MOTORS"));
    EXPECT_TRUE(SameTextIgnoreCase("Škoda", "ŠKODA"));
    EXPECT_FALSE(SameTextIgnoreCase("élan", "elan"));  // accents count
    EXPECT_FALSE(SameTextIgnoreCase("abc", "abcd"));
}

TEST(CompareTextIgnoreCase, AccentedWordsSortBesideTheirPlainForm) {
    std::vector<std::string> words = {"zebra", "Ed",    "éclair", "ECLAIR", "Öl",
                                      "oil",   "apple", "Ángel",  "_x",     "10"};
    std::sort(words.begin(), words.end(),
              [](const std::string& a, const std::string& b) { return CompareTextIgnoreCase(a, b) < 0; });
    const std::vector<std::string> expected = {"10",     "_x", "Ángel", "apple", "ECLAIR",
                                               "éclair", "Ed", "oil",   "Öl",    "zebra"};
    EXPECT_EQ(words, expected);
}

TEST(CompareTextIgnoreCase, AgreesWithTheSortKeyAndWithEquality) {
    // The quick path for ASCII texts must give the same answer as the keys.
    const std::vector<std::string> texts = {"",       "a", "A",    "ab", "aB\x01", std::string("ab\0", 3),
                                            "ab\x01", "B", "é",    "É",  "e",      "eclair",
                                            "éclair", "Z", "\xFF", "~",  "ÿ",      std::string("a\0b", 3)};
    for (const auto& a : texts) {
        for (const auto& b : texts) {
            const int byKey = Sign(TextSortKey(a).compare(TextSortKey(b)));
            EXPECT_EQ(Sign(CompareTextIgnoreCase(a, b)), byKey) << a << " vs " << b;
            EXPECT_EQ(byKey == 0, SameTextIgnoreCase(a, b)) << a << " vs " << b;
        }
    }
}

}  // namespace
}  // namespace orrindale
