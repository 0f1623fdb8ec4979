/*
 * Tests packing a qualifier parameter's four fields into one 0x1F-separated string and unpacking
 * it back. Also tests FillQualifierText, which replaces numbered <pN/> placeholders with the
 * matching parameters.
 */
#include "core/aces/qualifier_text.h"

#include <gtest/gtest.h>

namespace orrindale {
namespace {

TEST(QualifierTextTest, PackedParametersRoundTrip) {
    // Empty trailing fields drop their separators, but empty leading ones keep theirs so later
    // fields stay in place: only the fourth field set gives three separators before it.
    EXPECT_EQ(PackQualifierParam("305", "", "", ""), "305");
    EXPECT_EQ(PackQualifierParam("305", "mm", "", ""), "305\x1Fmm");
    EXPECT_EQ(PackQualifierParam("", "", "", "in"), "\x1F\x1F\x1Fin");
    const QualifierParam full{"305", "mm", "12", "in"};
    EXPECT_EQ(UnpackQualifierParam(PackQualifierParam("305", "mm", "12", "in")), full);
    EXPECT_EQ(UnpackQualifierParam("6"), (QualifierParam{"6", "", "", ""}));
}

TEST(QualifierTextTest, PlaceholdersTakeTheParametersInOrder) {
    struct Case {
        const char* text;
        std::vector<QualifierParam> params;
        const char* shown;
    } const cases[] = {
        {"w/ AC", {}, "w/ AC"},
        {"w/ <p1 type=\"size\"/>mm Front Rotor Diameter",
         {{"305", "", "", ""}},
         "w/ 305mm Front Rotor Diameter"},
        {"<p1 type=\"num\"/> to <p2 type=\"num\"/> GVW",
         {{"6000", "lbs", "", ""}, {"8500", "lbs", "", ""}},
         "6000 lbs to 8500 lbs GVW"},
        // The order is the placeholders' numbers, not where they stand.
        {"<p2/> before <p1/>", {{"a", "", "", ""}, {"b", "", "", ""}}, "b before a"},
        {"w/ <p1 type=\"num\"/> Lug Wheels", {}, "w/ [p1] Lug Wheels"},
        {"a <p> b <pX/> c <p1", {{"x", "", "", ""}}, "a <p> b <pX/> c <p1"},
    };
    // A parameter with a unit shows as value, space, unit (6000 lbs); a placeholder with no
    // parameter shows as [p1]; tags that are not well-formed numbered placeholders are left as
    // they are.
    for (const Case& c : cases) EXPECT_EQ(FillQualifierText(c.text, c.params), c.shown) << c.text;
}

}  // namespace
}  // namespace orrindale
