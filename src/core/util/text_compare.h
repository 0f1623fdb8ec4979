#pragma once

#include <string>
#include <string_view>

namespace orrindale {

// ---------------------------------------------------------------------------------------------
// ASCII case-insensitive comparison: bytes compared by unsigned value after mapping "a".."z"
// onto "A".."Z" (no other byte changes); a text that is a prefix of the other sorts first.
// Used for part-number sort keys and by the grid sort.
// ---------------------------------------------------------------------------------------------

constexpr char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Negative, zero or positive as a sorts before, equal to or after b.
int CompareTextAscii(std::string_view a, std::string_view b);
bool SameTextAscii(std::string_view a, std::string_view b);

// ---------------------------------------------------------------------------------------------
// Case-insensitive comparison of UTF-8 text for the sorted lists, filter and find.
//
// The comparison does not depend on the process locale: it folds letters with a fixed table,
// so the same texts give the same order on every machine and in every test run. Folded are
// ASCII, Latin-1 Supplement, Latin Extended-A, Latin Extended Additional, basic Greek and
// Cyrillic (upper case to lower case; final sigma to sigma; long s to s; the dotted capital I
// to i). "É" and "é" are one text; "é" and "e" are not.
//
// Order: texts are compared first with the accents of Latin-1 Supplement and Latin Extended-A
// letters removed (so "éclair" sorts between "eclair" and "ed", not after "z"), and only texts
// equal at that level are ordered by their accented letters. Other characters compare by
// code point after folding. Bytes that are not valid UTF-8 are kept as they are and compare
// by byte value.
// ---------------------------------------------------------------------------------------------

// The text with every letter folded as described above; other bytes unchanged.
std::string FoldCase(std::string_view text);

// The text with every letter of the scripts above in upper case (the inverse of the folding:
// FoldCase(UpperCase(t)) == FoldCase(t)); letters without an upper-case letter that folds back to them (ß, ŉ,
// ĸ, ı) and every other byte stay as they are.
std::string UpperCase(std::string_view text);

// True when both texts fold to the same text.
bool SameTextIgnoreCase(std::string_view a, std::string_view b);

// A byte string whose plain byte order (std::string comparison) is the order described above,
// and which is equal for two texts exactly when SameTextIgnoreCase holds. Sorted lists keep it
// per entry so that a search compares bytes only.
std::string TextSortKey(std::string_view text);

// Negative, zero or positive, by TextSortKey order.
int CompareTextIgnoreCase(std::string_view a, std::string_view b);

}  // namespace orrindale
