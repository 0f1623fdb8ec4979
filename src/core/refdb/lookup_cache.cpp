/*
 * Formats cache statistics and implements a fixed-bucket, separately chained cache of lookup
 * values. BucketOf maps a key to its bucket with a multiply in place of a division. Lookup walks
 * that bucket's chain and is shared by Find, Add and Contains, but only Find updates the hit and
 * miss counters. Add links each new node at the head of its chain, and the node lives in a deque
 * so that chain pointers and returned values keep their addresses until Clear.
 */
#include "core/refdb/lookup_cache.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace orrindale {

namespace {

// The caller must ensure total is not zero; llround rounds halves away from zero, so 2 of 3 gives
// 66.67, then 67.
long long PercentOf(std::int64_t part, std::int64_t total) {
    return std::llround(static_cast<double>(part) * 100.0 / static_cast<double>(total));
}

}  // namespace

std::string FormatCacheStats(const CacheStats& totals) {
    const std::int64_t total = totals.hits + totals.misses;
    // This early return also keeps PercentOf from dividing by zero.
    if (total == 0) return "No Cache Stats Available.";
    return "Hits: " + std::to_string(totals.hits) + " (" + std::to_string(PercentOf(totals.hits, total)) +
           "%)  Misses: " + std::to_string(totals.misses) + " (" +
           std::to_string(PercentOf(totals.misses, total)) +
           "%)  Collisions: " + std::to_string(totals.collisions) + " (" +
           std::to_string(PercentOf(totals.collisions, total)) + "%)";
}

LookupCache::LookupCache(int bucketCount) : bucketCount_(bucketCount) {
    if (bucketCount < 1) {
        throw std::invalid_argument("A lookup cache needs at least one bucket (asked for " +
                                    std::to_string(bucketCount) + ")");
    }
    // Lemire's fast remainder: for 32-bit n and d, n mod d = high 64 bits of
    // (low 64 bits of (M * n)) * d, where M = ceil(2^64 / d).
    divisorInverse_ = UINT64_C(0xFFFFFFFFFFFFFFFF) / static_cast<std::uint32_t>(bucketCount) + 1;
    // Every bucket starts with an empty chain.
    buckets_.assign(static_cast<std::size_t>(bucketCount), nullptr);
}

std::size_t LookupCache::BucketOf(int key) const {
    // Identifiers are never negative; should one be, it still lands in a valid bucket.
    const auto n = static_cast<std::uint32_t>(key);
    // With 10 buckets and key 23, this yields bucket 3, the same as 23 mod 10.
    const std::uint64_t lowbits = divisorInverse_ * n;
    return static_cast<std::size_t>(
        (static_cast<unsigned __int128>(lowbits) * static_cast<std::uint32_t>(bucketCount_)) >> 64);
}

LookupCache::CacheNode* LookupCache::Lookup(int key) const {
    // Chains are newest first, so the most recently added key is found first.
    for (CacheNode* node = buckets_[BucketOf(key)]; node; node = node->next) {
        if (node->key == key) return node;
    }
    return nullptr;
}

LookupValue* LookupCache::Find(int key) {
    if (CacheNode* node = Lookup(key)) {
        ++hits_;
        return node->value.get();
    }
    ++misses_;
    return nullptr;
}

LookupValue* LookupCache::Add(int key, std::unique_ptr<LookupValue> value) {
    if (!value)
        throw std::invalid_argument("A lookup cache stores no empty value (key " + std::to_string(key) + ")");
    // A duplicate key returns the stored value and counts no collision; the unused argument is
    // freed when it goes out of scope.
    if (CacheNode* node = Lookup(key)) return node->value.get();
    CacheNode*& head = buckets_[BucketOf(key)];
    // A collision is counted for each new key added to a bucket that already holds an entry.
    if (head) ++collisions_;
    // push_back on a deque never moves existing elements, so the other chains' next pointers stay
    // valid.
    nodes_.push_back(CacheNode{key, head, std::move(value)});
    head = &nodes_.back();
    ++count_;
    return head->value.get();
}

bool LookupCache::Contains(int key) const {
    return Lookup(key) != nullptr;
}

void LookupCache::Clear() {
    // The bucket heads are reset along with the nodes, so no head points into the freed deque.
    std::fill(buckets_.begin(), buckets_.end(), nullptr);
    nodes_.clear();
    count_ = 0;
}

}  // namespace orrindale
