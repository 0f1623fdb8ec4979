/*
 * Checks UpperCase against a table of small-letter names and their capitals, then sweeps single
 * code points up to 0x1FFF. The sweep requires that folding an upper-cased character gives the
 * same result as folding the original.
 */
#include <gtest/gtest.h>

#include "core/util/text_compare.h"
#include "core/util/utf8.h"

namespace orrindale {
namespace {

std::string Utf8(char32_t cp) {
    std::string out;
    AppendUtf8(out, cp);
    return out;
}

TEST(UpperCase, UpperCasesTheFoldedScripts) {
    // ß and dotless ı stay unchanged. The invalid byte FF passes through while the ASCII letter
    // after it is still raised.
    const std::pair<const char*, const char*> cases[] = {
        {"ford f-150", "FORD F-150"},
        {"citroën", "CITROËN"},
        {"škoda", "ŠKODA"},
        {"straße", "STRAßE"},
        {"ÿ", "Ÿ"},
        {"ı", "ı"},
        {"ωμέγα", "ΩΜΈΓΑ"},
        {"лада", "ЛАДА"},
        {"ёж", "ЁЖ"},
        {"ạ", "Ạ"},
        {"\xff-x", "\xff-X"},
    };
    for (const auto& [text, upper] : cases) EXPECT_EQ(UpperCase(text), upper) << text;
}

// Upper-casing never changes what a text folds to, so the sorted lists find an upper-cased name
// under its original spelling.
TEST(UpperCase, KeepsTheFoldedText) {
    // The surrogates D800–DFFF are skipped because they have no UTF-8 form.
    for (char32_t cp = 0x20; cp < 0x2000; ++cp) {
        if (cp >= 0xD800 && cp < 0xE000) continue;
        const std::string text = Utf8(cp);
        EXPECT_EQ(FoldCase(UpperCase(text)), FoldCase(text)) << std::hex << static_cast<unsigned>(cp);
    }
    for (char32_t cp = 0x1E00; cp < 0x1F00; ++cp) {
        const std::string text = Utf8(cp);
        EXPECT_EQ(FoldCase(UpperCase(text)), FoldCase(text)) << std::hex << static_cast<unsigned>(cp);
    }
}

}  // namespace
}  // namespace orrindale
