#include "core/util/text_compare.h"

#include <algorithm>
#include <cstdint>

#include "core/util/utf8.h"

namespace orrindale {

int CompareTextAscii(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(AsciiUpper(a[i]));
        const auto cb = static_cast<unsigned char>(AsciiUpper(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareTextAscii(a, b) == 0;
}

namespace {

// Length of the valid UTF-8 sequence starting at s[i] with its code point, or 0 when the byte
// does not start a valid sequence (stray continuation byte, overlong form, surrogate, beyond
// U+10FFFF, cut short).
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (k == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    return len;
}

constexpr bool Even(char32_t cp) {
    return (cp & 1) == 0;
}

// Simple lower-case folding of the scripts named in the header.
char32_t FoldCodePoint(char32_t cp) {
    if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 0x20 : cp;
    if (cp < 0x100) return (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) ? cp + 0x20 : cp;
    if (cp < 0x180) {  // Latin Extended-A: mostly upper/lower pairs
        if (cp == 0x130) return 'i';
        if (cp == 0x131 || cp == 0x138 || cp == 0x149) return cp;
        if (cp == 0x178) return 0xFF;
        if (cp == 0x17F) return 's';
        if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) return Even(cp) ? cp : cp + 1;
        return Even(cp) ? cp + 1 : cp;
    }
    if (cp >= 0x370 && cp < 0x400) {  // Greek
        if (cp == 0x386) return 0x3AC;
        if (cp >= 0x388 && cp <= 0x38A) return cp + 0x25;
        if (cp == 0x38C) return 0x3CC;
        if (cp == 0x38E || cp == 0x38F) return cp + 0x3F;
        if (cp >= 0x391 && cp <= 0x3AB && cp != 0x3A2) return cp + 0x20;
        if (cp == 0x3C2) return 0x3C3;
        return cp;
    }
    if (cp >= 0x400 && cp < 0x530) {  // Cyrillic and Cyrillic Supplement
        if (cp <= 0x40F) return cp + 0x50;
        if (cp <= 0x42F) return cp + 0x20;
        if ((cp >= 0x460 && cp <= 0x481) || (cp >= 0x48A && cp <= 0x4BF) || cp >= 0x4D0)
            return Even(cp) ? cp + 1 : cp;
        if (cp == 0x4C0) return 0x4CF;
        if (cp >= 0x4C1 && cp <= 0x4CE) return Even(cp) ? cp : cp + 1;
        return cp;
    }
    if (cp >= 0x1E00 && cp <= 0x1EFF) {  // Latin Extended Additional
        if (cp == 0x1E9E) return 0xDF;
        if (cp <= 0x1E95 || cp >= 0x1EA0) return Even(cp) ? cp + 1 : cp;
        return cp;
    }
    return cp;
}

// Simple upper-casing of the same scripts (the inverse of FoldCodePoint).
char32_t UpperCodePoint(char32_t cp) {
    if (cp < 0x80) return (cp >= 'a' && cp <= 'z') ? cp - 0x20 : cp;
    if (cp < 0x100) {
        if (cp == 0xFF) return 0x178;
        return (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) ? cp - 0x20 : cp;
    }
    if (cp < 0x180) {  // Latin Extended-A
        // The dotless i stays: its capital I would fold to another letter.
        if (cp == 0x130 || cp == 0x131 || cp == 0x138 || cp == 0x149 || cp == 0x178) return cp;
        if (cp == 0x17F) return 'S';
        if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) return Even(cp) ? cp - 1 : cp;
        return Even(cp) ? cp : cp - 1;
    }
    if (cp >= 0x370 && cp < 0x400) {  // Greek
        if (cp == 0x3AC) return 0x386;
        if (cp >= 0x3AD && cp <= 0x3AF) return cp - 0x25;
        if (cp == 0x3CC) return 0x38C;
        if (cp == 0x3CD || cp == 0x3CE) return cp - 0x3F;
        if (cp == 0x3C2) return 0x3A3;
        if (cp >= 0x3B1 && cp <= 0x3CB) return cp - 0x20;
        return cp;
    }
    if (cp >= 0x400 && cp < 0x530) {  // Cyrillic and Cyrillic Supplement
        if (cp >= 0x450 && cp <= 0x45F) return cp - 0x50;
        if (cp >= 0x430 && cp <= 0x44F) return cp - 0x20;
        if ((cp >= 0x460 && cp <= 0x481) || (cp >= 0x48A && cp <= 0x4BF) || cp >= 0x4D0)
            return Even(cp) ? cp : cp - 1;
        if (cp == 0x4CF) return 0x4C0;
        if (cp >= 0x4C1 && cp <= 0x4CE) return Even(cp) ? cp - 1 : cp;
        return cp;
    }
    if (cp >= 0x1E00 && cp <= 0x1EFF) {  // Latin Extended Additional
        if (cp <= 0x1E95 || cp >= 0x1EA0) return Even(cp) ? cp : cp - 1;
        return cp;
    }
    return cp;
}

// Base letter of each folded code point U+00C0..U+017F: the letter without its accent (and
// without its stroke for đ, ħ, ł, ŀ, ø, ŧ, ı). Ligatures, ð, þ, ß and the signs × and ÷ keep
// their own code point.
constexpr std::uint16_t kBaseLetter[192] = {
    0x61, 0x61, 0x61,  0x61,  0x61, 0x61, 0xE6, 0x63,
    0x65, 0x65, 0x65,  0x65,  0x69, 0x69, 0x69, 0x69,  // U+00C0
    0xF0, 0x6E, 0x6F,  0x6F,  0x6F, 0x6F, 0x6F, 0xD7,
    0x6F, 0x75, 0x75,  0x75,  0x75, 0x79, 0xFE, 0xDF,  // U+00D0
    0x61, 0x61, 0x61,  0x61,  0x61, 0x61, 0xE6, 0x63,
    0x65, 0x65, 0x65,  0x65,  0x69, 0x69, 0x69, 0x69,  // U+00E0
    0xF0, 0x6E, 0x6F,  0x6F,  0x6F, 0x6F, 0x6F, 0xF7,
    0x6F, 0x75, 0x75,  0x75,  0x75, 0x79, 0xFE, 0x79,  // U+00F0
    0x61, 0x61, 0x61,  0x61,  0x61, 0x61, 0x63, 0x63,
    0x63, 0x63, 0x63,  0x63,  0x63, 0x63, 0x64, 0x64,  // U+0100
    0x64, 0x64, 0x65,  0x65,  0x65, 0x65, 0x65, 0x65,
    0x65, 0x65, 0x65,  0x65,  0x67, 0x67, 0x67, 0x67,  // U+0110
    0x67, 0x67, 0x67,  0x67,  0x68, 0x68, 0x68, 0x68,
    0x69, 0x69, 0x69,  0x69,  0x69, 0x69, 0x69, 0x69,  // U+0120
    0x69, 0x69, 0x133, 0x133, 0x6A, 0x6A, 0x6B, 0x6B,
    0x6B, 0x6C, 0x6C,  0x6C,  0x6C, 0x6C, 0x6C, 0x6C,  // U+0130
    0x6C, 0x6C, 0x6C,  0x6E,  0x6E, 0x6E, 0x6E, 0x6E,
    0x6E, 0x6E, 0x14B, 0x14B, 0x6F, 0x6F, 0x6F, 0x6F,  // U+0140
    0x6F, 0x6F, 0x153, 0x153, 0x72, 0x72, 0x72, 0x72,
    0x72, 0x72, 0x73,  0x73,  0x73, 0x73, 0x73, 0x73,  // U+0150
    0x73, 0x73, 0x74,  0x74,  0x74, 0x74, 0x74, 0x74,
    0x75, 0x75, 0x75,  0x75,  0x75, 0x75, 0x75, 0x75,  // U+0160
    0x75, 0x75, 0x75,  0x75,  0x77, 0x77, 0x79, 0x79,
    0x79, 0x7A, 0x7A,  0x7A,  0x7A, 0x7A, 0x7A, 0x73,  // U+0170
};

char32_t BaseLetter(char32_t folded) {
    return (folded >= 0xC0 && folded < 0x180) ? kBaseLetter[folded - 0xC0] : folded;
}

bool IsAsciiOnly(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Walks text, calling emit(original bytes, folded code point or -1 for an invalid byte).
template <class Emit>
void ForEachFolded(std::string_view text, Emit emit) {
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        std::size_t len = DecodeUtf8(text, i, cp);
        if (len == 0) {
            emit(text.substr(i, 1), char32_t(-1));
            i += 1;
        } else {
            emit(text.substr(i, len), FoldCodePoint(cp));
            i += len;
        }
    }
}

}  // namespace

std::string FoldCase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    if (IsAsciiOnly(text)) {
        for (char c : text) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c;
        return out;
    }
    ForEachFolded(text, [&](std::string_view bytes, char32_t folded) {
        if (folded == char32_t(-1)) {
            out += bytes;
        } else {
            AppendUtf8(out, folded);
        }
    });
    return out;
}

std::string UpperCase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    if (IsAsciiOnly(text)) {
        for (char c : text) out += AsciiUpper(c);
        return out;
    }
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        const std::size_t len = DecodeUtf8(text, i, cp);
        if (len == 0) {
            out += text[i++];
        } else {
            AppendUtf8(out, UpperCodePoint(cp));
            i += len;
        }
    }
    return out;
}

bool SameTextIgnoreCase(std::string_view a, std::string_view b) {
    return FoldCase(a) == FoldCase(b);
}

std::string TextSortKey(std::string_view text) {
    // Accent-free level, a 0 byte, then the folded text. A 0 byte inside the text is written
    // as 1 on the first level, so the first 0 of the key always ends that level.
    std::string folded = FoldCase(text);
    std::string key;
    key.reserve(folded.size() * 2 + 1);
    if (IsAsciiOnly(folded)) {
        for (char c : folded) key += (c == '\0') ? '\x01' : c;
    } else {
        ForEachFolded(folded, [&](std::string_view bytes, char32_t cp) {
            if (cp == char32_t(-1)) {
                key += bytes;
            } else if (cp == 0) {
                key += '\x01';
            } else {
                AppendUtf8(key, BaseLetter(cp));
            }
        });
    }
    key += '\0';
    key += folded;
    return key;
}

int CompareTextIgnoreCase(std::string_view a, std::string_view b) {
    if (IsAsciiOnly(a) && IsAsciiOnly(b)) {
        // Same result as comparing the keys, without building them.
        auto fold = [](char c) {
            auto u = static_cast<unsigned char>(c);
            return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + 0x20) : u;
        };
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {  // first level: a 0 byte counts as 1
            const unsigned char ca = std::max<unsigned char>(fold(a[i]), 1);
            const unsigned char cb = std::max<unsigned char>(fold(b[i]), 1);
            if (ca != cb) return ca < cb ? -1 : 1;
        }
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned char ca = fold(a[i]), cb = fold(b[i]);
            if (ca != cb) return ca < cb ? -1 : 1;
        }
        return 0;
    }
    const int c = TextSortKey(a).compare(TextSortKey(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace orrindale
