/*
 * Text helpers: blank trimming, the part-number sort key, joining and splitting, comma-separated
 * lists with quoting, the wildcard match of report selectors, counting UTF-8 characters from the
 * end and strict integer parsing. AppendNonBlank tests the piece with TrimBlanks before calling
 * JoinNonEmpty. DelimitedText writes entries through AppendDelimitedEntry and AppendQuotedField,
 * and SortedDelimitedText orders them by TextSortKey first. ParseShortYear and ListItemAsInteger
 * read numbers through ParseIntOr.
 */
#include "core/util/text_util.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "core/util/text_compare.h"

namespace orrindale {

// The trims return views into the argument, so they must not outlive it; an all-blank text gives
// an empty view.
std::string_view TrimBlanks(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size() && IsBlank(text[begin])) ++begin;
    return TrimRightBlanks(text.substr(begin));
}

std::string_view TrimRightBlanks(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && IsBlank(text[end - 1])) --end;
    return text.substr(0, end);
}

namespace {

constexpr bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr std::size_t kRunWidth = 12;
constexpr int kMaxRuns = 10;
constexpr std::size_t kMaxKeyLength = 128;

}  // namespace

std::string PartSortKey(std::string_view text) {
    std::string key;
    int runs = 0;
    std::size_t i = 0;
    // After 10 runs the rest is ignored, so "A1B2C3D4E5F" keys the same as "A1B2C3D4E5".
    while (i < text.size() && runs < kMaxRuns) {
        const char c = text[i];
        const bool digit = IsAsciiDigit(c);
        if (!digit && !IsAsciiLetter(c)) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < text.size() && (digit ? IsAsciiDigit(text[end]) : IsAsciiLetter(text[end]))) ++end;
        const std::string_view run = text.substr(i, end - i);
        // A run of 12 or more gets no padding and is kept whole. Left zeros put digit runs in
        // numeric order ("000000000009" before "000000000012"), and trailing blanks sort below
        // letters, so "AB" precedes "ABC".
        const std::size_t pad = run.size() < kRunWidth ? kRunWidth - run.size() : 0;
        if (digit) {
            key.append(pad, '0');
            key += run;
        } else {
            key += run;
            key.append(pad, ' ');
        }
        ++runs;
        i = end;
    }
    if (key.size() > kMaxKeyLength) key.resize(kMaxKeyLength);
    return key;
}

std::string JoinNonEmpty(std::string_view text, std::string_view piece, std::string_view separator) {
    if (text.empty()) return std::string(piece);
    std::string out;
    out.reserve(text.size() + separator.size() + piece.size());
    out += text;
    out += separator;
    out += piece;
    return out;
}

std::string AppendNonBlank(std::string_view text, std::string_view piece, std::string_view separator) {
    if (TrimBlanks(piece).empty()) return std::string(text);
    return JoinNonEmpty(text, piece, separator);
}

std::vector<std::string> SplitText(std::string_view separator, std::string_view text) {
    std::vector<std::string> pieces;
    if (text.empty()) return pieces;
    if (separator.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) break;
        pieces.emplace_back(text.substr(start, at - start));
        // The search resumes after the whole separator, so occurrences never overlap: "aaa" cut at
        // "aa" gives "" and "a".
        start = at + separator.size();
    }
    pieces.emplace_back(text.substr(start));
    return pieces;
}

void AppendQuotedField(std::string& out, std::string_view value) {
    out += '"';
    for (char c : value) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void AppendDelimitedEntry(std::string& out, std::string_view entry) {
    if (std::any_of(entry.begin(), entry.end(), [](char c) { return IsBlank(c) || c == ',' || c == '"'; }))
        AppendQuotedField(out, entry);
    else
        out += entry;
}

std::string DelimitedText(const std::vector<std::string>& list) {
    // Without this case the list would write nothing, the same as an empty list.
    if (list.size() == 1 && list.front().empty()) return "\"\"";
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out += ',';
        AppendDelimitedEntry(out, list[i]);
    }
    return out;
}

std::string SortedDelimitedText(const std::vector<std::string>& list) {
    if (list.size() < 2) return DelimitedText(list);
    struct Item {
        std::string key;
        const std::string* text;
    };
    std::vector<Item> items;
    items.reserve(list.size());
    // Each key is built once per entry rather than per comparison; the pointers stay valid because
    // list is not changed.
    for (const auto& entry : list) items.push_back({TextSortKey(entry), &entry});
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.key < b.key; });
    std::vector<std::string> sorted;
    sorted.reserve(items.size());
    for (const auto& item : items) sorted.push_back(*item.text);
    return DelimitedText(sorted);
}

bool WildcardMatch(std::string_view text, std::string_view pattern) {
    // match(i, j): does the rest of text from i match the rest of pattern from j? Filled from the
    // ends backwards, one row of text position at a time, following the rules:
    //   rest of pattern exactly "*"        -> true
    //   text used up                        -> rest of pattern used up too
    //   pattern used up (text is not)       -> false
    //   pattern starts with "*"             -> match(i, j + 1) or match(i + 1, j)
    //   otherwise                           -> same first character (ASCII case) and match(i + 1, j + 1)
    const std::size_t n = text.size();
    const std::size_t m = pattern.size();
    if (m == 1 && pattern[0] == '*') return true;
    // next holds row i + 1 and cur holds row i. Because j runs downwards, cur[j + 1] is filled
    // before cur[j] needs it, and after the last swap next holds row 0.
    std::vector<char> next(m + 1), cur(m + 1);
    for (std::size_t i = n + 1; i-- > 0;) {
        for (std::size_t j = m + 1; j-- > 0;) {
            bool r;
            // This test precedes the text-used-up test so that a final single "*" matches an empty
            // rest. For "**" with an empty text it fails at j = 0. An empty pattern matches only
            // an empty text.
            if (j + 1 == m && pattern[j] == '*') {
                r = true;
            } else if (i == n) {
                r = (j == m);
            } else if (j == m) {
                r = false;
            } else if (pattern[j] == '*') {
                r = cur[j + 1] || next[j];
            } else {
                r = AsciiUpper(text[i]) == AsciiUpper(pattern[j]) && next[j + 1];
            }
            cur[j] = r;
        }
        std::swap(next, cur);
    }
    return next[0] != 0;
}

std::string RightChars(std::string_view text, int count) {
    if (count <= 0) return {};
    std::size_t start = text.size();
    int chars = 0;
    // For example, "aé" (61 C3 A9) with count 1 steps back over A9 without counting it, stops at
    // C3 and gives "é".
    while (start > 0 && chars < count) {
        --start;
        // A UTF-8 continuation byte belongs to the character that starts before it.
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) ++chars;
    }
    return std::string(text.substr(start));
}

int ParseIntOr(std::string_view text, int fallback) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) return fallback;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (!IsAsciiDigit(text[i])) return fallback;
        value = value * 10 + (text[i] - '0');
        // Capping at INT_MAX + 1 keeps the long long from overflowing yet lets "-2147483648"
        // through, negated to INT_MIN; "2147483648" fails the check below.
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return fallback;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) return fallback;
    return static_cast<int>(value);
}

bool ParseShortYear(std::string_view text, int& year) {
    constexpr int kInvalid = std::numeric_limits<int>::min();
    // INT_MIN marks failure. A text that truly gives INT_MIN is outside the 16-bit range anyway,
    // so no valid year is lost.
    const int value = ParseIntOr(TrimBlanks(text), kInvalid);
    if (value == kInvalid || value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max())
        return false;
    year = value;
    return true;
}

int ListItemAsInteger(const std::vector<std::string>& list, std::size_t index) {
    if (index >= list.size()) {
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    }
    // A non-integer entry reads as 0, the same as an entry of "0".
    return ParseIntOr(list[index], 0);
}

}  // namespace orrindale
