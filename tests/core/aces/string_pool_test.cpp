/*
 * Tests HashTable and StringPool with fixed hash values, bucket placement, chain order, memory
 * counts and the text listing of a pool. HashTable maps string keys to int32 values in chains hung
 * off a fixed number of buckets, with new keys at the head of a chain. StringPool builds on such
 * keys to intern texts, returning an index per distinct text and counting each Intern as a
 * reference.
 */
#include "core/aces/string_pool.h"

#include <gtest/gtest.h>

#include <tuple>

namespace orrindale {
namespace {

TEST(HashTable, WorkedHashValues) {
    // The values fit h = h*33 xor c starting at 5381: 5381*33 = 177573, and 177573 xor 'a' (97) =
    // 177604.
    EXPECT_EQ(HashTable::Hash(""), 5381u);
    EXPECT_EQ(HashTable::Hash("a"), 177604u);
    EXPECT_EQ(HashTable::Hash("App"), 181742564u);
    EXPECT_EQ(HashTable::Hash("abc"), 181774725u);
    HashTable table(383);
    // A bucket is the hash modulo the bucket count: 181742564 % 383 = 255.
    EXPECT_EQ(table.BucketOf("App"), 255u);
}

TEST(HashTable, AddOrSetReplacesValueButKeepsFirstKey) {
    HashTable table(17);
    std::uint32_t first = table.AddOrSet("key", 1);
    std::uint32_t second = table.AddOrSet("key", 2);
    EXPECT_EQ(first, second);
    // The same data pointer shows the first stored key is kept, not replaced by the second call's
    // text.
    EXPECT_EQ(table.Key(first).data(), table.Key(second).data());
    std::int32_t value = 0;
    ASSERT_TRUE(table.TryGetValue("key", value));
    EXPECT_EQ(value, 2);
    EXPECT_EQ(table.Count(), 1u);

    value = 99;
    // Lookups are case-sensitive.
    EXPECT_FALSE(table.TryGetValue("KEY", value));
    EXPECT_EQ(value, 99) << "a missing key leaves the value untouched";
}

TEST(HashTable, ForEachVisitsBucketsInOrderAndClearDisposesChainsTailFirst) {
    // With one bucket, the chain order is the only order, which makes the head-insertion rule
    // visible.
    HashTable table(1);  // one bucket: every key collides
    table.AddOrSet("first", 1);
    table.AddOrSet("second", 2);
    table.AddOrSet("third", 3);

    std::vector<std::tuple<std::uint32_t, std::string, bool>> seen;
    auto visit = [&](std::uint32_t bucket, std::string_view key, bool visiting, std::int32_t& value) {
        seen.emplace_back(bucket, std::string(key), visiting);
        if (visiting) value *= 10;
    };
    table.ForEach(visit);
    // New keys go to the head of their chain.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(std::get<1>(seen[0]), "third");
    EXPECT_EQ(std::get<1>(seen[2]), "first");
    std::int32_t value = 0;
    table.TryGetValue("first", value);
    EXPECT_EQ(value, 10) << "a visitor may change the value";

    seen.clear();
    // Dispose visits from the tail, the oldest key first, always in bucket 0 with visiting false.
    // It then empties the table.
    table.Dispose(visit);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(std::get<1>(seen[0]), "first");
    EXPECT_EQ(std::get<1>(seen[2]), "third");
    for (auto& s : seen) {
        EXPECT_EQ(std::get<0>(s), 0u);
        EXPECT_FALSE(std::get<2>(s));
    }
    EXPECT_EQ(table.Count(), 0u);
    EXPECT_FALSE(table.TryGetValue("first", value));
}

TEST(HashTable, MemoryUsedCountsBucketsAndNodes) {
    HashTable table(383);
    // Four bytes per bucket, plus 16 per node once keys are added.
    EXPECT_EQ(table.MemoryUsed(), 383 * 4);
    table.AddOrSet("a", 0);
    table.AddOrSet("b", 0);
    EXPECT_EQ(table.MemoryUsed(), 383 * 4 + 2 * 16);
}

TEST(StringPool, InterningTwiceSharesOneTextAndCountsTwoRefs) {
    StringPool pool(30557);
    std::uint32_t a = pool.Intern("ABC-1");
    std::uint32_t b = pool.Intern(std::string("ABC-") + "1");
    EXPECT_EQ(a, b);
    EXPECT_EQ(pool.Text(a).data(), pool.Text(b).data());
    EXPECT_EQ(pool.Count(), 1u);
    EXPECT_EQ(pool.Refs(), 2);
    // Intern returns an index; the texts stay reachable through Text(index). Index 0 is kept for
    // the empty text.
    EXPECT_NE(pool.Intern("abc-1"), a) << "keys differ by case";
    EXPECT_EQ(pool.Text(0), "");
}

TEST(StringPool, InternedTextsNeverMove) {
    // Key storage does not depend on the buckets; enough of them keeps the 200,000 lookups short
    // (collision chains have tests of their own).
    StringPool pool(200003);
    std::uint32_t first = pool.Intern("first");
    const char* where = pool.Text(first).data();
    for (int i = 0; i < 200000; ++i) pool.Intern("text " + std::to_string(i));
    EXPECT_EQ(pool.Text(first).data(), where);
    EXPECT_EQ(pool.Text(first), "first");
    // A 3 MiB text is larger than ordinary storage blocks, yet earlier texts must still not move.
    std::string big(3 << 20, 'x');
    std::uint32_t bigIndex = pool.Intern(big);
    EXPECT_EQ(pool.Text(bigIndex), big);
    EXPECT_EQ(pool.Text(first).data(), where);
}

TEST(StringPool, ListingOfAnEmptyProviderPool) {
    StringPool pool(1000033);
    std::vector<std::string> lines;
    pool.AssignTo(lines);
    // 1000033 buckets times 4 bytes is 4000132 bytes, 3906KB after integer division by 1024. No
    // strings means no per-string lines.
    std::vector<std::string> expected = {"", "Count: 0; Refs: 0; Collisions: 0",
                                         "String Pool Size: 3906KB (overhead 3906KB, strings 0KB)"};
    EXPECT_EQ(lines, expected);

    pool.Intern("x");
    pool.Clear();
    lines.clear();
    pool.AssignTo(lines);
    EXPECT_EQ(lines, expected) << "a cleared pool lists like a new one";
}

TEST(StringPool, ListingCountsCollisionsAndAppendsAfterExistingLines) {
    StringPool pool(1);
    pool.Intern("2005-2003");
    pool.Intern("B");
    pool.Intern("B");
    std::vector<std::string> lines = {"kept"};
    pool.AssignTo(lines);
    // Both texts share the single bucket, so B, added later, is listed first. Refs is 3 for three
    // Interns, and Collisions counts the key beyond the first in a bucket: 1. The 4 bytes of one
    // bucket round down to 0KB.
    std::vector<std::string> expected = {"kept",
                                         "0: B",
                                         "0: 2005-2003",
                                         "",
                                         "Count: 2; Refs: 3; Collisions: 1",
                                         "String Pool Size: 0KB (overhead 0KB, strings 0KB)"};
    EXPECT_EQ(lines, expected);

    pool.Intern("third");
    lines.clear();
    pool.AssignTo(lines);
    // A third key in the same bucket raises Collisions to 2 and Refs to 4.
    EXPECT_EQ(lines[4], "Count: 3; Refs: 4; Collisions: 2");
    const std::size_t listed = lines.size();
    pool.Clear();
    EXPECT_EQ(lines.size(), listed) << "the listing's visitor is not called after the listing";
}

TEST(StringPool, ListingLineNamesTheBucket) {
    StringPool pool(1000033);
    pool.Intern("2005-2003");
    std::vector<std::string> lines;
    pool.AssignTo(lines);
    // The number before the colon is the bucket, the hash modulo 1000033.
    EXPECT_EQ(lines[0], std::to_string(HashTable::Hash("2005-2003") % 1000033) + ": 2005-2003");
}

}  // namespace
}  // namespace orrindale
