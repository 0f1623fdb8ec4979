/*
 * Converts UTF-8 to UTF-16 one character at a time, throwing std::runtime_error on malformed input
 * and on any character that would need a surrogate pair, so each output unit is one whole
 * character.
 */
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace orrindale::mdbwriter {

// Strict UTF-8 to UTF-16. Jet 4 text is UCS-2, so characters outside the Basic Multilingual
// Plane are refused rather than stored as surrogate pairs that readers turn into "?".
inline std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        size_t extra;
        char32_t min;
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
            min = 0x10000;
        } else {
            throw std::runtime_error("text is not valid UTF-8");
        }
        // All continuation bytes must lie inside the string; a sequence cut off at the end is
        // rejected.
        if (i + extra >= s.size()) throw std::runtime_error("text is not valid UTF-8");
        for (size_t k = 1; k <= extra; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) throw std::runtime_error("text is not valid UTF-8");
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms fail the minimum, e.g. C0 80 decodes to 0, below 0x80; encoded surrogates
        // D800 to DFFF are refused too.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            throw std::runtime_error("text is not valid UTF-8");
        if (cp > 0xFFFF)
            throw std::runtime_error("characters outside the Basic Multilingual Plane cannot be stored");
        out.push_back(static_cast<char16_t>(cp));
        i += extra + 1;
    }
    return out;
}

}  // namespace orrindale::mdbwriter
