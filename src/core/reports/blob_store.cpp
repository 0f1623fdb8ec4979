/*
 * Interns byte strings in an arena of blocks. Add hashes the bytes and walks one bucket's chain of
 * entries; an equal record returns its index, otherwise Store appends a length prefix and the
 * bytes to the last block and a new entry heads the chain. Each entry's offset packs block number
 * and position, which Get decodes back into a view.
 */
#include "core/reports/blob_store.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>

namespace orrindale {

namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;
constexpr std::size_t kMaxBlocks = std::size_t{1} << 12;  // 32-bit offsets: 4 GB of records

// Folds the high half of the library hash into the low half, so a 64-bit hash keeps all its bits
// in the 32 kept.
std::uint32_t HashOf(std::string_view bytes) {
    const std::size_t h = std::hash<std::string_view>{}(bytes);
    return static_cast<std::uint32_t>(h ^ (static_cast<std::uint64_t>(h) >> 32));
}

// Writes n seven bits at a time, lowest first, with the high bit set on every byte but the last:
// 300 becomes 0xAC 0x02.
void PutLength(char*& out, std::size_t n) {
    while (n >= 0x80) {
        *out++ = static_cast<char>((n & 0x7F) | 0x80);
        n >>= 7;
    }
    *out++ = static_cast<char>(n);
}

std::size_t LengthSize(std::size_t n) {
    std::size_t size = 1;
    for (; n >= 0x80; n >>= 7) ++size;
    return size;
}

}  // namespace

BlobStore::BlobStore() : buckets_(1024, 0) {}

std::string_view BlobStore::Get(std::uint32_t index) const {
    if (index == 0) return {};
    const std::uint32_t offset = entries_[index - 1].offset;
    // The low kBlockBits give the position in the block; a record larger than a block always sits
    // at position 0 of its own block, so the mask loses nothing.
    const char* p = blocks_[offset >> kBlockBits].get() + (offset & (kBlockSize - 1));
    std::size_t length = 0;
    for (int shift = 0;; shift += 7) {
        const auto b = static_cast<unsigned char>(*p++);
        length |= static_cast<std::size_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0) break;
    }
    return {p, length};
}

std::uint32_t BlobStore::Store(std::string_view bytes) {
    const std::size_t need = LengthSize(bytes.size()) + bytes.size();
    if (blocks_.empty() || need > kBlockSize - used_) {
        if (blocks_.size() + 1 >= kMaxBlocks) throw std::length_error("pivot report records exceed 4 GB");
        // A record larger than a block gets a block of its own, after which a new block starts.
        blocks_.emplace_back(new char[std::max(need, kBlockSize)]);
        used_ = 0;
    }
    const auto offset = static_cast<std::uint32_t>((blocks_.size() - 1) << kBlockBits | used_);
    char* p = blocks_.back().get() + used_;
    PutLength(p, bytes.size());
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    // After a record larger than a block, used_ reads as full, so the next Store opens a new
    // block.
    used_ = need > kBlockSize ? kBlockSize : used_ + need;
    return offset;
}

void BlobStore::Grow() {
    std::vector<std::uint32_t> buckets(buckets_.size() * 2, 0);
    const std::size_t mask = buckets.size() - 1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        // Chains are rebuilt from scratch, so each entry's next is overwritten; the bucket count
        // stays a power of two for the mask.
        std::uint32_t& head = buckets[e.hash & mask];
        e.next = head;
        head = static_cast<std::uint32_t>(i + 1);
    }
    buckets_.swap(buckets);
}

std::uint32_t BlobStore::Add(std::string_view bytes) {
    const std::uint32_t hash = HashOf(bytes);
    std::uint32_t& head = buckets_[hash & (buckets_.size() - 1)];
    for (std::uint32_t i = head; i != 0;) {
        const Entry& e = entries_[i - 1];
        if (e.hash == hash && Get(i) == bytes) return i;
        i = e.next;
    }
    if (entries_.size() >= std::numeric_limits<std::uint32_t>::max() - 1)
        throw std::length_error("too many records");
    const std::uint32_t offset = Store(bytes);
    // The index is the entry's position plus one, so 0 stays free to end a chain and to name
    // nothing.
    const auto index = static_cast<std::uint32_t>(entries_.push_back(Entry{offset, hash, head}) + 1);
    head = index;
    // Keeps at most one entry per bucket on average; the new entry is already linked, so Grow
    // relinks it too.
    if (entries_.size() > buckets_.size()) Grow();
    return index;
}

}  // namespace orrindale
