/*
 * Tests the text helpers with table-driven cases: blank trimming, part-number sort keys, joining
 * and splitting, comma-separated quoting, wildcard matching, character-counted suffixes and
 * integer parsing. Each table pairs an input with the exact output, and a failing case streams its
 * input into the message. The part-number order test feeds PartSortKey results to
 * CompareTextAscii, the same pairing a sort of part numbers uses.
 */
#include "core/util/text_util.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/util/text_compare.h"

namespace orrindale {
namespace {

using Strings = std::vector<std::string>;

// Tab, CR and LF are cut with the spaces. The UTF-8 no-break space C2 A0 is a two-byte sequence
// and survives at both ends. A text of only blanks becomes empty.
TEST(TrimBlanks, RemovesSpacesAndControlCharactersOnly) {
    EXPECT_EQ(TrimBlanks(" \t x y \r\n"), "x y");
    EXPECT_EQ(TrimRightBlanks(" \tx y \r\n"), " \tx y");
    EXPECT_EQ(TrimBlanks("\xC2\xA0x\xC2\xA0"), "\xC2\xA0x\xC2\xA0");  // a no-break space is not cut
    EXPECT_EQ(TrimBlanks("   "), "");
}

// Each ASCII letter or digit run becomes one block of twelve characters, and everything else is
// dropped. For "AB-12", "AB" is padded on the right with ten spaces, "-" vanishes, and "12" gets
// ten leading zeros. Runs of twelve or more characters are kept as they are.
TEST(PartSortKey, BuildsPaddedRuns) {
    struct Case {
        std::string text;
        std::string key;
    };
    // Ten zeros bring a two-digit run up to twelve characters.
    const std::string z10(10, '0');
    const Case cases[] = {
        {"", ""},
        {"-/ .#", ""},
        {"AB-12", "AB" + std::string(10, ' ') + z10 + "12"},
        {"ab12cd", "ab" + std::string(10, ' ') + z10 + "12" + "cd" + std::string(10, ' ')},
        {"\xC3\x84"
         "7",
         std::string(11, '0') + "7"},        // non-ASCII bytes are skipped
        {"1234567890123", "1234567890123"},  // 12 or more digits: unpadded
        {"ABCDEFGHIJKLM", "ABCDEFGHIJKLM"},
        {"007", std::string(9, '0') + "007"},
    };
    for (const auto& c : cases) EXPECT_EQ(PartSortKey(c.text), c.key) << c.text;
}

// The eleventh run, "11", is dropped, so the key with eleven runs equals the one with ten, while
// ten runs still differ from nine. Each of the ten 14-digit runs stays unpadded: 10 × 14 = 140
// characters, cut to 128.
TEST(PartSortKey, KeepsTenRunsAndAtMost128Characters) {
    EXPECT_EQ(PartSortKey("1 2 3 4 5 6 7 8 9 10 11"), PartSortKey("1 2 3 4 5 6 7 8 9 10"));
    EXPECT_NE(PartSortKey("1 2 3 4 5 6 7 8 9 10"), PartSortKey("1 2 3 4 5 6 7 8 9"));
    std::string longRuns;
    // i % 9 cycles the digits so the tenth run is '1' again. The '-' keeps neighbouring runs
    // apart.
    for (int i = 0; i < 10; ++i) longRuns += std::string(14, static_cast<char>('1' + i % 9)) + "-";
    EXPECT_EQ(PartSortKey(longRuns).size(), 128u);
}

// Digit blocks start with '0' (0x30), which is below any letter, so the pure numbers come first,
// and 9 → ...0009 sorts before 10 → ...0010. "A-1" and "A 1 B" share the first two blocks, and the
// shorter key wins. "a2" folds to the same letter block, so its 0002 places it after them and
// before A10's 0010.
TEST(PartSortKey, SortsPartNumbersTheWayTheyRead) {
    Strings parts = {"B1", "A10", "a2", "A-1", "A 1 B", "10-2", "9"};
    std::sort(parts.begin(), parts.end(), [](const std::string& a, const std::string& b) {
        return CompareTextAscii(PartSortKey(a), PartSortKey(b)) < 0;
    });
    EXPECT_EQ(parts, (Strings{"9", "10-2", "A-1", "A 1 B", "a2", "A10", "B1"}));
}

// The separator is added only when the first text is non-empty. The second piece is appended even
// when empty, so "a" and "" give "a; ".
TEST(JoinNonEmpty, AppendsEvenAnEmptyPiece) {
    EXPECT_EQ(JoinNonEmpty("", "x", "; "), "x");
    EXPECT_EQ(JoinNonEmpty("a", "", "; "), "a; ");
    EXPECT_EQ(JoinNonEmpty("a", "b", "; "), "a; b");
    EXPECT_EQ(JoinNonEmpty("", "", "; "), "");
}

// A piece made only of blanks is skipped. Any other piece keeps its spaces, so " b " after "a"
// gives "a;  b " with two spaces.
TEST(AppendNonBlank, SkipsBlankPiecesAndKeepsOthersUntrimmed) {
    EXPECT_EQ(AppendNonBlank("a", " \t ", "; "), "a");
    EXPECT_EQ(AppendNonBlank("a", "", "; "), "a");
    EXPECT_EQ(AppendNonBlank("a", " b ", "; "), "a;  b ");
    EXPECT_EQ(AppendNonBlank("", " b", "; "), " b");
}

// The separator comes first. An empty text yields no pieces, and an empty separator yields the
// whole text. A leading or trailing separator yields an empty piece. In "aaa" with "aa", the match
// at 0 leaves "" and the scan resumes at index 2, giving "a".
TEST(SplitText, CutsAtEveryOccurrence) {
    struct Case {
        const char* separator;
        const char* text;
        Strings pieces;
    };
    const Case cases[] = {
        {"; ", "", {}},
        {"", "a; b", {"a; b"}},
        {"; ", "a", {"a"}},
        {"; ", "a; ; b", {"a", "", "b"}},
        {"; ", "a; b; ", {"a", "b", ""}},
        {"; ", "; ", {"", ""}},
        {"; ", "a;b", {"a;b"}},
        {"aa", "aaa", {"", "a"}},  // scanning continues after an occurrence
    };
    for (const auto& c : cases) EXPECT_EQ(SplitText(c.separator, c.text), c.pieces) << c.text;
}

// Every value is quoted, also one that needs no quotes, and appended after what is there.
TEST(AppendQuotedField, QuotesAnyValueAndDoublesItsQuotes) {
    // Each value gets surrounding quotes with inner quotes doubled. Commas, CR and LF stay inside
    // the quotes. The "x," prefix shows the field is appended to the existing text.
    const std::pair<const char*, const char*> cases[] = {
        {"", "\"\""},
        {"plain", "\"plain\""},
        {"\"", "\"\"\"\""},
        {"a,\"b\"\r\nc", "\"a,\"\"b\"\"\r\nc\""},
    };
    for (const auto& [value, quoted] : cases) {
        std::string out = "x,";
        AppendQuotedField(out, value);
        EXPECT_EQ(out, std::string("x,") + quoted) << value;
    }
}

// Entries are joined by commas and quoted only when they hold a space, tab, comma or quote. An
// empty entry among others stays bare ("a,,b"). A list holding one empty entry gives a quoted "",
// which differs from the empty list's result.
TEST(DelimitedText, QuotesEntriesWithBlanksCommasAndQuotes) {
    EXPECT_EQ(DelimitedText({}), "");
    EXPECT_EQ(DelimitedText({""}), "\"\"");
    EXPECT_EQ(DelimitedText({"a", "", "b"}), "a,,b");
    EXPECT_EQ(DelimitedText({"x y", "1,2", "say \"hi\"", "tab\there", "plain"}),
              "\"x y\",\"1,2\",\"say \"\"hi\"\"\",\"tab\there\",plain");
}

// "Apple" and "apple" compare equal ignoring case. "Éclair" lands between "b c" and "egg" because
// É sorts beside E. The input list is sorted as a copy.
TEST(SortedDelimitedText, SortsACopyIgnoringCase) {
    const Strings list = {"pear", "Apple", "b c", "apple", "Éclair", "egg"};
    EXPECT_EQ(SortedDelimitedText(list), "Apple,apple,\"b c\",Éclair,egg,pear");
    EXPECT_EQ(list.front(), "pear");  // the list itself is unchanged
    EXPECT_EQ(SortedDelimitedText({"z y"}), "\"z y\"");
    EXPECT_EQ(SortedDelimitedText({}), "");
}

// Only "*" is special. Without a leading "*" the text must start with the pattern's first part,
// and without a trailing "*" it must end with the last part. In "a**" against "a", the text runs
// out while "**" remains, so the match fails. Against "ab", the stars take the "b".
TEST(WildcardMatch, FollowsTheSelectorRules) {
    struct Case {
        const char* text;
        const char* pattern;
        bool match;
    };
    const Case cases[] = {
        {"", "*", true},
        {"anything", "*", true},
        {"B", "b*", true},      // a letter and "*": that letter alone ...
        {"brake", "B*", true},  // ... or any text starting with it, either case
        {"Abrake", "B*", false},
        {"front brake pad", "*BRAKE*", true},
        {"front brake pad", "*brake", false},
        {"front brake", "*brake", true},
        {"ab", "a*b", true},
        {"axxb", "a*b", true},
        {"axxbc", "a*b", false},
        {"abcbd", "a*b*d", true},
        {"a", "a**", false},  // text used up, rest "**" is neither empty nor "*"
        {"ab", "a**", true},
        {"", "**", false},
        {"", "", true},
        {"a", "", false},
        {"", "a*", false},
        {"é", "É*", false},  // only ASCII letters ignore case
        {"é", "é*", true},
        {"a*c", "a*", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WildcardMatch(c.text, c.pattern), c.match)
            << '"' << c.text << "\" vs \"" << c.pattern << '"';
    }
}

// Twelve stars over 3000 'a's give a backtracking search a huge number of ways to place the stars.
// The test requires an answer both when the final 'b' is missing and when it is present.
TEST(WildcardMatch, ManyStarsOnALongTextFinishQuickly) {
    // A naive recursive matcher takes exponential time on this; the answer must still come.
    const std::string text(3000, 'a');
    EXPECT_FALSE(WildcardMatch(text, "*a*a*a*a*a*a*a*a*a*a*a*a*b"));
    EXPECT_TRUE(WildcardMatch(text + "b", "*a*a*a*a*a*a*a*a*a*a*a*a*b"));
}

// The count is in UTF-8 characters: "café" with 2 gives "fé", which is three bytes. A count of
// zero or less gives "", and a count beyond the length gives the whole text.
TEST(RightChars, CountsCharactersNotBytes) {
    EXPECT_EQ(RightChars("book.xlsx", 5), ".xlsx");
    EXPECT_EQ(RightChars("ab", 5), "ab");
    EXPECT_EQ(RightChars("café", 2), "fé");
    EXPECT_EQ(RightChars("日本語", 1), "語");
    EXPECT_EQ(RightChars("abc", 0), "");
    EXPECT_EQ(RightChars("abc", -3), "");
    EXPECT_EQ(RightChars("", 3), "");
}

// Leading spaces and a sign are accepted, but trailing spaces, decimals and hex forms are not.
// 2147483648 is one past the int maximum, so it yields the fallback, -1 here.
TEST(ParseIntOr, ReadsDecimalIntegersOnly) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {
        {"2005", 2005},
        {"  12", 12},
        {"-5", -5},
        {"+7", 7},
        {"007", 7},
        {"12 ", -1},
        {"1.5", -1},
        {"", -1},
        {"-", -1},
        {"abc", -1},
        {"$1F", -1},
        {"0x1F", -1},
        {"2147483647", std::numeric_limits<int>::max()},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", -1},
        {"99999999999999999999", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseIntOr(c.text, -1), c.value) << c.text;
}

// An entry that does not parse gives 0. An index past the end throws std::out_of_range.
TEST(ListItemAsInteger, ReadsAnEntryOrZero) {
    const Strings list = {"2010", "n/a"};
    EXPECT_EQ(ListItemAsInteger(list, 0), 2010);
    EXPECT_EQ(ListItemAsInteger(list, 1), 0);
    EXPECT_THROW(ListItemAsInteger(list, 2), std::out_of_range);
}

}  // namespace
}  // namespace orrindale
