/*
 * These tests cover LookupCache, which owns LookupValue objects stored under int keys in a fixed
 * number of buckets and counts its hits, misses and collisions. They also cover FormatCacheStats,
 * which turns those counts into one line of text. Tracked adds 1 to a shared counter when it is
 * destroyed, so the tests can show that a refused duplicate, Clear, and the cache's destruction
 * each free their values. The bucket tests show that keys a multiple of the bucket count apart
 * share a bucket, and that negative and largest ints are stored and found.
 */
#include "core/refdb/lookup_cache.h"

#include <limits>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

namespace orrindale {
namespace {

// A lookup value that counts its destructions.
class Tracked : public LookupValue {
  public:
    Tracked(int id, int* freed) : LookupValue(id), freed_(freed) {}
    // The counter is owned by the test and must outlive the value.
    ~Tracked() override { ++*freed_; }

  private:
    int* freed_;
};

// Values that no test needs to track are plain LookupGeneric objects.
std::unique_ptr<LookupValue> Value(int id) {
    return std::make_unique<LookupGeneric>(id);
}

TEST(LookupCache, FindOnAnEmptyCacheCountsAMiss) {
    LookupCache cache(100);
    EXPECT_EQ(cache.Find(5), nullptr);
    EXPECT_EQ(cache.Misses(), 1);
    EXPECT_EQ(cache.Hits(), 0);
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(cache.BucketCount(), 100);
}

TEST(LookupCache, AddingAKeyTwiceKeepsTheFirstValue) {
    int freed = 0;
    LookupCache cache(100);
    LookupValue* first = cache.Add(7, std::make_unique<Tracked>(7, &freed));
    // Adding a key that is already present returns the stored value and frees the new one.
    EXPECT_EQ(cache.Add(7, std::make_unique<Tracked>(7, &freed)), first);
    EXPECT_EQ(freed, 1);  // the refused value is freed, not leaked
    EXPECT_EQ(cache.Count(), 1);
    // A duplicate key is refused before any bucket is used, so it counts no collision.
    EXPECT_EQ(cache.Collisions(), 0);
    EXPECT_EQ(cache.Hits() + cache.Misses(), 0);  // adding counts no lookups
    EXPECT_EQ(cache.Find(7), first);
    EXPECT_EQ(cache.Hits(), 1);
}

TEST(LookupCache, KeysAModuloApartShareABucket) {
    for (int buckets : {1, 3, 100, 3500, 50000}) {
        LookupCache cache(buckets);
        for (int key = 0; key < buckets; ++key) cache.Add(key, Value(key));
        EXPECT_EQ(cache.Collisions(), 0) << buckets;
        for (int key = buckets; key < 2 * buckets; ++key) cache.Add(key, Value(key));
        // Keys 0 to b−1 fill every bucket once, and each key from b to 2b−1 lands on a taken
        // bucket; with b = 3 that gives 3 collisions.
        EXPECT_EQ(cache.Collisions(), buckets) << buckets;
        for (int key = 0; key < 2 * buckets; ++key) {
            ASSERT_NE(cache.Find(key), nullptr);
            EXPECT_EQ(cache.Find(key)->ID(), key);
        }
        EXPECT_EQ(cache.Find(2 * buckets), nullptr);
    }
}

TEST(LookupCache, LargestIdentifiersLandInTheirBuckets) {
    const int max = std::numeric_limits<int>::max();
    LookupCache cache(3500);
    cache.Add(max, Value(max));
    // max and max − 3500 are 3500 apart, so they share a bucket and make the only collision; max −
    // 1 lands in another bucket.
    cache.Add(max - 3500, Value(max - 3500));
    EXPECT_EQ(cache.Collisions(), 1);
    cache.Add(max - 1, Value(max - 1));
    EXPECT_EQ(cache.Collisions(), 1);
    EXPECT_EQ(cache.Find(max)->ID(), max);
    EXPECT_EQ(cache.Find(max - 3500)->ID(), max - 3500);
}

TEST(LookupCache, ANegativeKeyIsStoredSafely) {
    LookupCache cache(100);
    cache.Add(-5, Value(-5));
    ASSERT_NE(cache.Find(-5), nullptr);
    EXPECT_EQ(cache.Find(-5)->ID(), -5);
    EXPECT_EQ(cache.Find(5), nullptr);
}

TEST(LookupCache, ClearFreesValuesButKeepsTheCounters) {
    int freed = 0;
    LookupCache cache(10);
    cache.Add(1, std::make_unique<Tracked>(1, &freed));
    cache.Add(11, std::make_unique<Tracked>(11, &freed));
    cache.Find(1);
    cache.Find(2);
    cache.Clear();
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(cache.Find(1), nullptr);
    EXPECT_EQ(cache.Find(11), nullptr);
    EXPECT_EQ(cache.Hits(), 1);
    // Find(2) missed before Clear, and Find(1) and Find(11) miss after it, for 3 misses. The
    // collision of 11 with 1 (10 buckets) is still counted.
    EXPECT_EQ(cache.Misses(), 3);
    EXPECT_EQ(cache.Collisions(), 1);
    // Usable again afterwards.
    cache.Add(1, Value(1));
    EXPECT_NE(cache.Find(1), nullptr);
}

TEST(LookupCache, DestructionFreesEveryValue) {
    int freed = 0;
    {
        LookupCache cache(2);
        for (int key = 0; key < 5; ++key) cache.Add(key, std::make_unique<Tracked>(key, &freed));
        // The moved-from cache must not free the values a second time, so the count stays at 5.
        LookupCache moved = std::move(cache);
        EXPECT_NE(moved.Find(4), nullptr);
    }
    EXPECT_EQ(freed, 5);
}

TEST(LookupCache, ValuesKeepTheirAddress) {
    LookupCache cache(50);
    LookupValue* first = cache.Add(3, Value(3));
    // 20000 keys in 50 buckets do not move the first value.
    for (int key = 4; key < 20000; ++key) cache.Add(key, Value(key));
    EXPECT_EQ(cache.Find(3), first);
}

TEST(LookupCache, RejectsUnusableArguments) {
    EXPECT_THROW(LookupCache(0), std::invalid_argument);
    EXPECT_THROW(LookupCache(-1), std::invalid_argument);
    LookupCache cache(10);
    EXPECT_THROW(cache.Add(1, nullptr), std::invalid_argument);
    EXPECT_EQ(cache.Count(), 0);
}

TEST(FormatCacheStats, TheAboutBoxLine) {
    // With no hits and no misses the line says no stats, even when collisions were counted.
    EXPECT_EQ(FormatCacheStats({}), "No Cache Stats Available.");
    EXPECT_EQ(FormatCacheStats({0, 0, 4}), "No Cache Stats Available.");
    // Each percentage is taken over hits + misses, here 4, so 5 collisions give 125%.
    EXPECT_EQ(FormatCacheStats({3, 1, 5}), "Hits: 3 (75%)  Misses: 1 (25%)  Collisions: 5 (125%)");
    // 1/8 = 12.5% rounds to 13%, and 7/8 = 87.5% rounds to 88%.
    EXPECT_EQ(FormatCacheStats({1, 7, 0}),
              "Hits: 1 (13%)  Misses: 7 (88%)  Collisions: 0 (0%)");  // halves round up
    // 2/3 = 66.7% gives 67%, and 1/3 = 33.3% gives 33%.
    EXPECT_EQ(FormatCacheStats({2, 1, 1}), "Hits: 2 (67%)  Misses: 1 (33%)  Collisions: 1 (33%)");
    // Totals over caches go beyond 32 bits.
    EXPECT_EQ(FormatCacheStats({3000000000, 1000000000, 0}),
              "Hits: 3000000000 (75%)  Misses: 1000000000 (25%)  Collisions: 0 (0%)");
}

TEST(CacheStats, AddsUpOverCaches) {
    LookupCache a(10), b(10);
    a.Add(1, Value(1));
    a.Add(11, Value(11));
    a.Find(1);
    b.Find(1);
    b.Find(2);
    CacheStats total;
    // Adding CacheStats sums each counter: cache a gives 1 hit and 1 collision, and cache b gives
    // 2 misses.
    total += a.Stats();
    total += b.Stats();
    EXPECT_EQ(total.hits, 1);
    EXPECT_EQ(total.misses, 2);
    EXPECT_EQ(total.collisions, 1);
}

}  // namespace
}  // namespace orrindale
