#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

namespace orrindale {

// Append-only storage whose elements never move. Elements live in fixed-size chunks reached
// through a directory allocated once, so a reader on another thread may read any element below a
// count published to it while the owner keeps appending.
template <typename T, unsigned ChunkBits = 14, unsigned DirectoryBits = 16>
class ChunkedStore {
  public:
    static constexpr std::size_t kChunkSize = std::size_t{1} << ChunkBits;
    static constexpr std::size_t kMaxChunks = std::size_t{1} << DirectoryBits;
    static constexpr std::size_t kMaxSize = kChunkSize * kMaxChunks;

    ChunkedStore() : directory_(new T*[kMaxChunks]()) {}
    ~ChunkedStore() { Clear(); }
    ChunkedStore(const ChunkedStore&) = delete;
    ChunkedStore& operator=(const ChunkedStore&) = delete;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    T& operator[](std::size_t i) { return directory_[i >> ChunkBits][i & (kChunkSize - 1)]; }
    const T& operator[](std::size_t i) const { return directory_[i >> ChunkBits][i & (kChunkSize - 1)]; }

    // Appends a value and returns its index.
    std::size_t push_back(const T& value) {
        std::size_t i = size_;
        if ((i & (kChunkSize - 1)) == 0) AddChunk(i >> ChunkBits);
        directory_[i >> ChunkBits][i & (kChunkSize - 1)] = value;
        ++size_;
        return i;
    }

    // Reserves n contiguous elements (n <= chunk size) and returns the index of the first. When
    // they do not fit in the current chunk, the rest of it is skipped.
    std::size_t AllocateContiguous(std::size_t n) {
        if (n > kChunkSize) throw std::length_error("contiguous block larger than a chunk");
        std::size_t offset = size_ & (kChunkSize - 1);
        if (size_ != 0 && offset != 0 && offset + n > kChunkSize) size_ += kChunkSize - offset;
        std::size_t first = size_;
        std::size_t lastChunk = (first + n - 1) >> ChunkBits;
        for (std::size_t c = first >> ChunkBits; n > 0 && c <= lastChunk; ++c)
            if (!directory_[c]) AddChunk(c);
        size_ += n;
        return first;
    }

    void Clear() {
        for (std::size_t c = 0; c < chunks_; ++c) {
            delete[] directory_[c];
            directory_[c] = nullptr;
        }
        chunks_ = 0;
        size_ = 0;
    }

    // Whether p points at an element of this store.
    bool Contains(const T* p) const {
        for (std::size_t c = 0; c < chunks_; ++c) {
            const T* first = directory_[c];
            if (first && !std::less<const T*>()(p, first) && std::less<const T*>()(p, first + kChunkSize))
                return true;
        }
        return false;
    }

    std::size_t BytesAllocated() const { return chunks_ * kChunkSize * sizeof(T); }

  private:
    void AddChunk(std::size_t c) {
        if (c >= kMaxChunks) throw std::length_error("storage full");
        if (!directory_[c]) {
            directory_[c] = new T[kChunkSize];
            chunks_ = c + 1;
        }
    }

    std::unique_ptr<T*[]> directory_;
    std::size_t chunks_ = 0;
    std::size_t size_ = 0;
};

}  // namespace orrindale
