/*
 * Picks a file's text encoding from its first bytes and declared name, and converts Latin-1,
 * Windows-1252 and UTF-16 bytes to UTF-8, replacing what cannot be decoded with U+FFFD.
 */
#include "core/aces/text_encoding.h"

#include <algorithm>
#include <cctype>

#include "core/util/utf8.h"

namespace orrindale {

namespace {

// Compares ASCII letters case-insensitively and only at equal length, so "LATIN1" matches "latin1"
// but "latin-1" matches no candidate.
bool NameIs(std::string_view name, std::initializer_list<std::string_view> candidates) {
    for (std::string_view c : candidates) {
        if (c.size() == name.size() && std::equal(c.begin(), c.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            return true;
    }
    return false;
}

}  // namespace

char32_t Windows1252ToUnicode(unsigned char byte) {
    static constexpr char16_t high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                          0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    // Only bytes 0x80 to 0x9F are looked up in the table; every other byte stands for the code
    // point of the same number.
    if (byte >= 0x80 && byte < 0xA0) return high[byte - 0x80];
    return byte;
}

TextEncoding DetectEncoding(std::string_view first, std::string_view declared) {
    // A position past the end reads as 0x100, which no byte equals, so input that is too short
    // never matches a pattern.
    auto at = [&](std::size_t i) { return i < first.size() ? static_cast<unsigned char>(first[i]) : 0x100u; };
    if (at(0) == 0xFF && at(1) == 0xFE) return TextEncoding::Utf16LE;
    if (at(0) == 0xFE && at(1) == 0xFF) return TextEncoding::Utf16BE;
    // Without a byte-order mark, '<' then a zero byte means UTF-16LE; a third byte must exist, so
    // a two-byte input is not taken for it.
    if (at(0) == '<' && at(1) == 0 && at(2) != 0x100u) return TextEncoding::Utf16LE;
    if (at(0) == 0 && at(1) == '<') return TextEncoding::Utf16BE;
    // Byte patterns take precedence over the declared name; the name only picks a single-byte
    // encoding, and any name not listed falls back to UTF-8.
    if (NameIs(declared, {"ISO-8859-1", "latin1", "ISO_8859-1", "l1", "ISO-IR-100", "CP819"}))
        return TextEncoding::Latin1;
    if (NameIs(declared, {"windows-1252", "cp1252", "x-cp1252"})) return TextEncoding::Windows1252;
    return TextEncoding::Utf8;
}

std::string DecodeToUtf8(std::string_view bytes, TextEncoding encoding) {
    std::string out;
    switch (encoding) {
        case TextEncoding::Utf8:
            return std::string(bytes);
        case TextEncoding::Latin1:
        case TextEncoding::Windows1252:
            // Bytes from 0x80 up grow to two or three UTF-8 bytes, so an eighth more is reserved.
            out.reserve(bytes.size() + bytes.size() / 8);
            for (unsigned char c : bytes)
                AppendUtf8(out, encoding == TextEncoding::Latin1 ? char32_t{c} : Windows1252ToUnicode(c));
            return out;
        case TextEncoding::Utf16LE:
        case TextEncoding::Utf16BE: {
            bool le = encoding == TextEncoding::Utf16LE;
            out.reserve(bytes.size() / 2);
            auto unit = [&](std::size_t i) -> char32_t {
                auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
                return le ? (a | (b << 8)) : ((a << 8) | b);
            };
            std::size_t i = 0;
            // A byte-order mark is not part of any text shown.
            if (bytes.size() >= 2 && unit(0) == 0xFEFF) i = 2;
            for (; i + 1 < bytes.size(); i += 2) {
                char32_t u = unit(i);
                // A high surrogate followed by a low one joins into one code point: 0xD83D then
                // 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
                    char32_t low = unit(i + 2);
                    if (low >= 0xDC00 && low < 0xE000) {
                        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                        i += 2;
                        continue;
                    }
                }
                // A surrogate without its partner becomes U+FFFD.
                AppendUtf8(out, (u >= 0xD800 && u < 0xE000) ? 0xFFFD : u);
            }
            // An odd trailing byte cannot form a unit and becomes one U+FFFD.
            if (i < bytes.size()) AppendUtf8(out, 0xFFFD);
            return out;
        }
    }
    return std::string(bytes);
}

}  // namespace orrindale
