/*
 * Tests AppObject on its own: item access by index, MD5Hex formatting, and Fingerprint.
 * Fingerprint builds a string of "Name:value;" pairs for every item after the first, resolving
 * text values through a StringPool, and hashes it with MD5Hex.
 */
#include "core/aces/app_object.h"

#include <gtest/gtest.h>

#include "core/aces/md5.h"
#include "core/aces/string_pool.h"

namespace orrindale {
namespace {

TEST(MD5Hex, GroupedAndUngrouped) {
    EXPECT_EQ(MD5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // The grouped form splits the 32 hex digits into four groups of eight joined by hyphens.
    EXPECT_EQ(MD5Hex("abc", true), "90015098-3cd24fb0-d6963f7d-28e17f72");
    EXPECT_EQ(MD5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
}

// GetItem accepts only indexes 0 to count-1 and throws AppObjectError naming the bad index. On
// failure it leaves the output item unchanged.
TEST(AppObject, GetItemOutOfBoundsNamesTheIndex) {
    AppItem items[2] = {{ek::App, 17}, {ek::BaseVehicle, 5909}};
    AppObject record;
    record.SetItems(items, 2);
    AppItem item;
    record.GetItem(1, item);
    EXPECT_EQ(item.Code, ek::BaseVehicle);
    // Copied: a member of the packed item cannot be bound to a reference (misaligned).
    EXPECT_EQ(std::uint32_t{item.Value}, 5909u);

    // With two items, -1 is just below the range and 2 is just past it.
    for (int bad : {-1, 2}) {
        try {
            record.GetItem(bad, item);
            FAIL() << "no error for " << bad;
        } catch (const AppObjectError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Index out of bounds retrieving AppObject (" + std::to_string(bad) + ")");
        }
    }
    EXPECT_EQ(item.Code, ek::BaseVehicle) << "a failed GetItem leaves the target alone";
}

// The App item is skipped. Id-valued items print their number, text-valued items print their
// pooled text, and each pair ends with a semicolon.
TEST(AppObject, FingerprintHashesNamesAndValuesAfterTheFirstItem) {
    StringPool pool(101);
    AppItem items[] = {{ek::App, 17},
                       {ek::BaseVehicle, 5909},
                       {ek::PartType, 1896},
                       {ek::Qty, pool.Intern("1")},
                       {ek::Part, pool.Intern("ABC-1")}};
    AppObject record;
    record.SetItems(items, 5);
    EXPECT_EQ(record.Fingerprint(pool), MD5Hex("BaseVehicle:5909;PartType:1896;Qty:1;Part:ABC-1;"));

    AppObject onlyId;
    onlyId.SetItems(items, 1);
    EXPECT_EQ(onlyId.Fingerprint(pool), "d41d8cd98f00b204e9800998ecf8427e");

    // The Region value is stored as an unsigned 32-bit number but printed as signed -5. The Note
    // value 0 shows nothing after the colon.
    AppItem negative[] = {{ek::App, 1}, {ek::Region, static_cast<std::uint32_t>(-5)}, {ek::Note, 0}};
    AppObject withNegative;
    withNegative.SetItems(negative, 3);
    EXPECT_EQ(withNegative.Fingerprint(pool), MD5Hex("Region:-5;Note:;"));
}

}  // namespace
}  // namespace orrindale
