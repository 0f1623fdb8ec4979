#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/aces/hash_table.h"

namespace orrindale {

// Interning set for the texts of a loaded file: every distinct text is kept once, and records hold
// its 32-bit index. An interned text never moves until the pool is cleared.
class StringPool : public HashTable {
  public:
    explicit StringPool(std::uint32_t bucketCount) : HashTable(bucketCount) {}

    // Index of the pooled copy of s (equal texts give equal indexes); counts one reference.
    std::uint32_t Intern(std::string_view s) {
        ++refs_;
        return AddOrSet(s, 0);
    }
    // The pooled text of an index; index 0 is the empty text.
    std::string_view Text(std::uint32_t index) const { return Key(index); }

    void Clear() override;

    // Appends the listing: one "bucket: key" line per text, an empty line, the count line and the
    // size line.
    void AssignTo(std::vector<std::string>& lines);

    std::int32_t Refs() const { return refs_; }
    std::int32_t Collisions() const { return collisions_; }

  private:
    std::int32_t refs_ = 0;
    std::int32_t collisions_ = 0;
    std::int64_t lastBucket_ = -1;
    std::int64_t stringBytes_ = 0;
};

}  // namespace orrindale
