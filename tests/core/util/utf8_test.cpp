#include "core/util/utf8.h"

#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace orrindale {
namespace {

// The first and last code point of each length, and characters of the texts met in practice;
// what was in the string before stays.
TEST(AppendUtf8, WritesEachLengthUpToItsLastCodePoint) {
    const std::pair<char32_t, std::string> cases[] = {
        {0x00, std::string(1, '\0')},
        {U'A', "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {U'é', "é"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {U'€', "€"},
        {0xFFFD, "\xEF\xBF\xBD"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& [cp, expected] : cases) {
        std::string out = "x";
        AppendUtf8(out, cp);
        EXPECT_EQ(out, "x" + expected) << std::hex << static_cast<unsigned>(cp);
    }
}

}  // namespace
}  // namespace orrindale
