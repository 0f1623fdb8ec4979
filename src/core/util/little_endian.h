#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orrindale {

// Unsigned integers stored least significant byte first, as Access files keep them, read from
// bytes at any alignment and on any host.

constexpr std::uint16_t ReadLe16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

constexpr std::uint32_t ReadLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

constexpr std::uint64_t ReadLe64(const std::uint8_t* p) {
    return ReadLe32(p) | (static_cast<std::uint64_t>(ReadLe32(p + 4)) << 32);
}

// The same at byte offset at of bytes; at + 4 must not pass the end.
inline std::uint32_t ReadLe32(std::string_view bytes, std::size_t at) {
    return ReadLe32(reinterpret_cast<const std::uint8_t*>(bytes.data() + at));
}

}  // namespace orrindale
