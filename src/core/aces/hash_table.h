#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "core/aces/chunked_store.h"

namespace orrindale {

// Map from text key to a 32-bit integer with separate chaining over a bucket array whose size is
// fixed at creation (no rehashing). Keys are copied once into storage that never moves, and each
// key gets a stable 32-bit index (1-based; 0 never names a key), so callers can keep the index
// instead of the text.
class HashTable {
  public:
    // Bucket, key, visiting (true from ForEach, false while Clear disposes the node; the bucket is
    // then 0), value (a visitor may change it).
    using VisitEvent =
        std::function<void(std::uint32_t bucket, std::string_view key, bool visiting, std::int32_t& value)>;

    explicit HashTable(std::uint32_t bucketCount);
    virtual ~HashTable();
    HashTable(const HashTable&) = delete;
    HashTable& operator=(const HashTable&) = delete;

    // h = 5381; for each byte: h = h xor (h << 5) xor byte (32 bits).
    static std::uint32_t Hash(std::string_view key) {
        std::uint32_t h = 5381;
        for (unsigned char c : key) h = h ^ (h << 5) ^ c;
        return h;
    }
    std::uint32_t BucketOf(std::string_view key) const { return Hash(key) % bucketCount_; }

    bool TryGetValue(std::string_view key, std::int32_t& value) const;
    // Inserts the key or overwrites its value; returns the index of the stored key (the one
    // stored when the key was first added).
    std::uint32_t AddOrSet(std::string_view key, std::int32_t value);
    // The stored key of an index returned by AddOrSet; empty text for index 0.
    std::string_view Key(std::uint32_t index) const {
        if (index == 0) return {};
        const Node& n = nodes_[index];
        return {n.key, n.length};
    }

    virtual void Clear();
    // Empties the table like Clear, calling dispose for each key as it goes (bucket 0, visiting
    // false), each chain from its tail back to its head.
    void Dispose(const VisitEvent& dispose);
    // Calls visit for each key (visiting true), bucket by bucket, each chain from its head.
    void ForEach(const VisitEvent& visit);

    // A fixed accounting, the same on every platform: 4 bytes per bucket and 16 per node. Throws
    // std::overflow_error when the figure leaves the signed 32-bit range.
    std::int32_t MemoryUsed() const;

    std::uint32_t Count() const { return count_; }
    std::uint32_t BucketCount() const { return bucketCount_; }

  protected:
    // Index of the key's node, 0 when absent; bucket receives the key's bucket.
    std::uint32_t Find(std::string_view key, std::uint32_t& bucket) const;

  private:
    struct Node {
        const char* key;
        std::uint32_t length;
        std::int32_t value;
        std::uint32_t next;  // next node in the chain, 0 at the end
    };

    const char* StoreKey(std::string_view key);

    std::uint32_t bucketCount_;
    std::uint32_t count_ = 0;
    std::unique_ptr<std::uint32_t[]> buckets_;  // head node index per bucket, 0 when empty
    ChunkedStore<Node, 14> nodes_;              // index 0 is a sentinel
    std::vector<std::unique_ptr<char[]>> keyBlocks_;
    char* keyCursor_ = nullptr;
    std::size_t keyRoom_ = 0;
};

}  // namespace orrindale
