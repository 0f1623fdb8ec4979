#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/refdb/lookup_value.h"

namespace orrindale {

// Hit, miss and collision counts of one cache, or their totals over several caches.
struct CacheStats {
    std::int64_t hits = 0;
    std::int64_t misses = 0;
    std::int64_t collisions = 0;

    CacheStats& operator+=(const CacheStats& other) {
        hits += other.hits;
        misses += other.misses;
        collisions += other.collisions;
        return *this;
    }
};

// The statistics line of the About box: "No Cache Stats Available." when no lookup was made,
// otherwise "Hits: H (h%)  Misses: M (m%)  Collisions: C (c%)", every percentage taken of
// hits + misses and rounded to a whole number (halves away from zero).
std::string FormatCacheStats(const CacheStats& totals);

// A cache of lookup values keyed by identifier: a fixed number of buckets (key mod bucket
// count), each a chain of entries with the newest first. It never grows, shrinks or evicts.
// The cache owns its values; a value lives, at the same address, until Clear or destruction.
// Not thread-safe (Find updates the counters).
class LookupCache {
  public:
    // Throws std::invalid_argument when bucketCount is less than 1.
    explicit LookupCache(int bucketCount);
    ~LookupCache() = default;
    LookupCache(const LookupCache&) = delete;
    LookupCache& operator=(const LookupCache&) = delete;
    LookupCache(LookupCache&&) noexcept = default;
    LookupCache& operator=(LookupCache&&) noexcept = default;

    // The value stored under key, or nullptr; counts one hit or one miss.
    LookupValue* Find(int key);

    // Stores value under key and takes it. When key is already stored nothing changes (the
    // given value is freed) and the stored value is returned; otherwise the new value is.
    // Throws std::invalid_argument for a null value.
    LookupValue* Add(int key, std::unique_ptr<LookupValue> value);

    // Whether key is stored; counts nothing.
    bool Contains(int key) const;

    // Frees every entry and its value. The hit, miss and collision counts are kept.
    void Clear();

    int BucketCount() const { return bucketCount_; }
    std::int64_t Count() const { return count_; }
    std::int64_t Hits() const { return hits_; }
    std::int64_t Misses() const { return misses_; }
    std::int64_t Collisions() const { return collisions_; }
    CacheStats Stats() const { return {hits_, misses_, collisions_}; }

  private:
    struct CacheNode {
        int key;
        CacheNode* next;
        std::unique_ptr<LookupValue> value;
    };

    std::size_t BucketOf(int key) const;
    CacheNode* Lookup(int key) const;

    int bucketCount_;
    std::uint64_t divisorInverse_;  // for a division-free key mod bucket count
    std::vector<CacheNode*> buckets_;
    std::deque<CacheNode> nodes_;  // entries stay where they are created
    std::int64_t count_ = 0;
    std::int64_t hits_ = 0;
    std::int64_t misses_ = 0;
    std::int64_t collisions_ = 0;
};

}  // namespace orrindale
