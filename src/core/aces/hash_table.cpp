/*
 * Implements the chained text-to-integer map. Find hashes a key to its bucket and walks that
 * bucket's chain of node indices. AddOrSet copies a new key into a key block and puts its node at
 * the head of the chain. Clear and Dispose reset the table to the lone sentinel node. Key bytes
 * live in blocks that are never reallocated, so the key pointers and node indices handed out stay
 * valid until the table is emptied.
 */
#include "core/aces/hash_table.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace orrindale {

namespace {
// Key bytes are packed into 1 MiB blocks. A key longer than a quarter block (256 KiB) that does
// not fit in the current block gets a block of its exact size.
constexpr std::size_t kKeyBlockSize = 1 << 20;
}

// A bucket count of 0 becomes 1, so BucketOf never divides by zero. The zero-filled bucket array
// marks every chain empty, and node 0 is pushed first so no real key ever gets index 0.
HashTable::HashTable(std::uint32_t bucketCount)
    : bucketCount_(bucketCount == 0 ? 1 : bucketCount), buckets_(new std::uint32_t[bucketCount_]()) {
    nodes_.push_back(Node{"", 0, 0, 0});
}

HashTable::~HashTable() {
    // Destruction goes through Clear, which tells a visitor about every disposed node.
    HashTable::Clear();
}

std::uint32_t HashTable::Find(std::string_view key, std::uint32_t& bucket) const {
    bucket = BucketOf(key);
    for (std::uint32_t i = buckets_[bucket]; i != 0;) {
        const Node& n = nodes_[i];
        if (n.length == key.size() && std::memcmp(n.key, key.data(), key.size()) == 0) return i;
        i = n.next;
    }
    return 0;
}

bool HashTable::TryGetValue(std::string_view key, std::int32_t& value) const {
    std::uint32_t bucket;
    std::uint32_t i = Find(key, bucket);
    if (i == 0) return false;
    value = nodes_[i].value;
    return true;
}

const char* HashTable::StoreKey(std::string_view key) {
    if (key.size() > keyRoom_) {
        // When a normal key does not fit, the unused tail of the current block is abandoned. For
        // example, with 10 bytes of room left, a 20-byte key opens a fresh 1 MiB block.
        std::size_t size = key.size() > kKeyBlockSize / 4 ? key.size() : kKeyBlockSize;
        keyBlocks_.emplace_back(new char[size]);
        if (size == kKeyBlockSize) {
            keyCursor_ = keyBlocks_.back().get();
            keyRoom_ = size;
        } else {
            // An oversized key gets a block of its own; the current block stays in use.
            std::memcpy(keyBlocks_.back().get(), key.data(), key.size());
            return keyBlocks_.back().get();
        }
    }
    char* stored = keyCursor_;
    if (!key.empty()) std::memcpy(stored, key.data(), key.size());
    keyCursor_ += key.size();
    keyRoom_ -= key.size();
    return stored;
}

std::uint32_t HashTable::AddOrSet(std::string_view key, std::int32_t value) {
    std::uint32_t bucket;
    std::uint32_t i = Find(key, bucket);
    if (i != 0) {
        nodes_[i].value = value;
        return i;
    }
    // Index 0 is the sentinel, so this check stops a new index from passing the largest 32-bit
    // value.
    if (nodes_.size() > std::numeric_limits<std::uint32_t>::max() - 1)
        throw std::length_error("too many distinct texts");
    // The new node points at the old chain head and then becomes the head, so a later key is found
    // before earlier keys in the same bucket.
    Node node{StoreKey(key), static_cast<std::uint32_t>(key.size()), value, buckets_[bucket]};
    i = static_cast<std::uint32_t>(nodes_.push_back(node));
    buckets_[bucket] = i;
    ++count_;
    return i;
}

void HashTable::Clear() {
    Dispose({});
}

void HashTable::Dispose(const VisitEvent& dispose) {
    if (count_ != 0) {
        if (dispose) {
            // Each chain is disposed from its tail back to its head.
            std::vector<std::uint32_t> chain;
            for (std::uint32_t b = 0; b < bucketCount_; ++b) {
                chain.clear();
                for (std::uint32_t i = buckets_[b]; i != 0; i = nodes_[i].next) chain.push_back(i);
                for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                    Node& n = nodes_[*it];
                    dispose(0, std::string_view(n.key, n.length), false, n.value);
                    --count_;
                }
            }
        }
        std::memset(buckets_.get(), 0, sizeof(std::uint32_t) * bucketCount_);
    }
    count_ = 0;
    // Dropping the nodes and key blocks invalidates every index and Key view handed out earlier.
    // The sentinel is pushed back so that index 0 stays reserved.
    nodes_.Clear();
    nodes_.push_back(Node{"", 0, 0, 0});
    keyBlocks_.clear();
    keyCursor_ = nullptr;
    keyRoom_ = 0;
}

void HashTable::ForEach(const VisitEvent& visit) {
    if (!visit) return;
    for (std::uint32_t b = 0; b < bucketCount_; ++b) {
        for (std::uint32_t i = buckets_[b]; i != 0; i = nodes_[i].next) {
            Node& n = nodes_[i];
            visit(b, std::string_view(n.key, n.length), true, n.value);
        }
    }
}

std::int32_t HashTable::MemoryUsed() const {
    // For example, 1000 buckets and 500 keys count as 4000 + 8000 = 12000 bytes. The sum is formed
    // in 64 bits so the range check happens before narrowing.
    std::int64_t bytes = std::int64_t{bucketCount_} * 4 + std::int64_t{count_} * 16;
    if (bytes > std::numeric_limits<std::int32_t>::max()) throw std::overflow_error("Integer overflow");
    return static_cast<std::int32_t>(bytes);
}

}  // namespace orrindale
