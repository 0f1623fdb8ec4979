#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orrindale {

// Blanks are the bytes 0x00..0x20 (space and the control characters). No byte of a multi-byte
// UTF-8 character is a blank, so trimming never cuts a character.
constexpr bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}
std::string_view TrimBlanks(std::string_view text);       // both ends
std::string_view TrimRightBlanks(std::string_view text);  // end only

// The part-number sort key: up to 10 runs of ASCII digits (padded on the left with "0" to 12)
// and ASCII letters (padded on the right with blanks to 12); every other byte is skipped and
// ends a run; the key is cut to 128 characters. AB-12 gives "AB" + 10 blanks + "000000000012".
// Compare keys with CompareTextAscii.
std::string PartSortKey(std::string_view text);

// Piece when text is empty, otherwise text + separator + piece (piece appended even when empty).
std::string JoinNonEmpty(std::string_view text, std::string_view piece, std::string_view separator);

// Text unchanged when piece is blank; otherwise JoinNonEmpty with the untrimmed piece.
std::string AppendNonBlank(std::string_view text, std::string_view piece, std::string_view separator);

// Cuts text at every occurrence of separator, left to right. An empty text gives no pieces; an
// empty separator gives the whole text as one piece; pieces may be empty ("a; ; b" cut at "; "
// gives "a", "", "b"; a text ending in the separator gives an empty last piece).
std::vector<std::string> SplitText(std::string_view separator, std::string_view text);

// Appends value as a field of comma-separated text: enclosed in double quotes, inner double
// quotes doubled, so that it reads back as value whatever it holds.
void AppendQuotedField(std::string& out, std::string_view value);

// Appends entry as DelimitedText writes each one: as it is, or by AppendQuotedField when it holds
// a blank or other control character, a comma or a double quote.
void AppendDelimitedEntry(std::string& out, std::string_view entry);

// The entries joined by ",", an entry enclosed in double quotes (inner quotes doubled) when it
// holds a blank or other control character, a comma or a double quote. A list of one empty
// entry gives "" (two quotes), so that it reads back as one entry.
std::string DelimitedText(const std::vector<std::string>& list);

// DelimitedText of the list sorted ignoring case (CompareTextIgnoreCase; entries equal but for
// case keep their order). Lists of fewer than two entries are not sorted. The list is unchanged.
std::string SortedDelimitedText(const std::vector<std::string>& list);

// Whether text matches pattern, where "*" stands for any run of characters (also none) and every
// other character matches itself ignoring ASCII case. Kept exactly as the selectors of saved
// report definitions have always been matched: a pattern that is just "*" matches everything;
// once the text is used up, the rest of the pattern must be empty or exactly "*" ("a*" matches
// "a", "a**" does not; "**" does not match an empty text). Runs in time proportional to text
// length times pattern length.
bool WildcardMatch(std::string_view text, std::string_view pattern);

// The last count characters (UTF-8 code points, not bytes) of text; the whole text when it is
// shorter; empty for a count of 0 or less.
std::string RightChars(std::string_view text, int count);

// Text read as a decimal integer of 32 bits (leading blanks and one sign allowed, nothing after
// the digits), or fallback when it is not one or does not fit.
int ParseIntOr(std::string_view text, int fallback);

// Text read as a year of the reports: ParseIntOr's rules (blanks around allowed), and the value
// must fit 16 bits. Leaves year alone and returns false when the text is no such number.
bool ParseShortYear(std::string_view text, int& year);

// Entry index of list read as a decimal integer (ParseIntOr, 0 when it is not one).
// Throws std::out_of_range for an index outside the list.
int ListItemAsInteger(const std::vector<std::string>& list, std::size_t index);

}  // namespace orrindale
