/*
 * Empties the pool and lists its contents; AssignTo walks every entry once through ForEach,
 * counting a collision whenever an entry shares the bucket of the entry visited just before it. It
 * also sums key bytes for the size line, whose kilobyte figures truncate (1500 bytes prints as
 * 1KB).
 */
#include "core/aces/string_pool.h"

namespace orrindale {

void StringPool::Clear() {
    HashTable::Clear();
    refs_ = 0;
}

void StringPool::AssignTo(std::vector<std::string>& lines) {
    lastBucket_ = -1;
    collisions_ = 0;
    stringBytes_ = 0;
    ForEach([&](std::uint32_t bucket, std::string_view key, bool, std::int32_t&) {
        if (bucket == lastBucket_) ++collisions_;
        lines.push_back(std::to_string(bucket) + ": " + std::string(key));
        lastBucket_ = bucket;
        stringBytes_ += static_cast<std::int64_t>(key.size());
    });
    lines.emplace_back();
    lines.push_back("Count: " + std::to_string(Count()) + "; Refs: " + std::to_string(refs_) +
                    "; Collisions: " + std::to_string(collisions_));
    std::int64_t overhead = MemoryUsed();
    lines.push_back("String Pool Size: " + std::to_string((overhead + stringBytes_) / 1024) +
                    "KB (overhead " + std::to_string(overhead / 1024) + "KB, strings " +
                    std::to_string(stringBytes_ / 1024) + "KB)");
}

}  // namespace orrindale
