#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/aces/chunked_store.h"

namespace orrindale {

// A set of byte strings, each stored once and named by a 32-bit index (from 1; 0 names nothing).
// The pivot report keeps its fitment descriptors and footnote lists here: short binary records,
// millions of them, that a good hash must spread over a table that grows with them. A record
// costs its bytes, one to five bytes of length and 12 bytes of table.
class BlobStore {
  public:
    BlobStore();

    // The index of the stored copy of bytes, storing it when it is new.
    std::uint32_t Add(std::string_view bytes);
    // The bytes of an index returned by Add; empty for 0. Valid while the store lives.
    std::string_view Get(std::uint32_t index) const;
    std::uint32_t Count() const { return static_cast<std::uint32_t>(entries_.size()); }

  private:
    struct Entry {
        std::uint32_t offset;  // of the length-prefixed record: block number << kBlockBits | position
        std::uint32_t hash;
        std::uint32_t next;  // next index in the chain, 0 at the end
    };
    static constexpr unsigned kBlockBits = 20;

    std::uint32_t Store(std::string_view bytes);
    void Grow();

    std::vector<std::uint32_t> buckets_;  // power of two; head index per bucket
    ChunkedStore<Entry, 13> entries_;
    std::vector<std::unique_ptr<char[]>> blocks_;  // 1 MB each, or one record that is larger
    std::size_t used_ = 0;                         // bytes used in the last block
};

}  // namespace orrindale
