#pragma once

#include <cstdint>

namespace orrindale::synth {

// Mixes a 64-bit value into a well-spread one (the SplitMix64 finaliser). Used to derive stable
// per-vehicle choices from identifiers, so the same model always gets the same engines.
constexpr std::uint64_t Mix64(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

constexpr std::uint64_t Mix64(std::uint64_t a, std::uint64_t b) {
    return Mix64(a * 0x100000001b3ULL ^ Mix64(b));
}

constexpr std::uint64_t Mix64(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    return Mix64(Mix64(a, b), c);
}

// xoshiro256** seeded through SplitMix64. Written out here (rather than std::mt19937 with the
// standard distributions) because the generated files must be byte-identical on every standard
// library: the distributions of <random> are not specified bit for bit.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) {
        std::uint64_t x = seed;
        for (auto& s : s_) {
            x += 0x9e3779b97f4a7c15ULL;
            std::uint64_t z = x;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            s = z ^ (z >> 31);
        }
    }

    std::uint64_t Next() {
        const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
        const std::uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = Rotl(s_[3], 45);
        return result;
    }

    // Uniform in [0, n), n > 0 (multiply-shift; the tiny bias is irrelevant for test data).
    std::uint32_t Below(std::uint32_t n) {
        return static_cast<std::uint32_t>(((Next() >> 32) * static_cast<std::uint64_t>(n)) >> 32);
    }

    // Uniform in [lo, hi].
    int Between(int lo, int hi) {
        return lo + static_cast<int>(Below(static_cast<std::uint32_t>(hi - lo + 1)));
    }

    // True with the given chance in thousandths.
    bool Chance(int perMille) { return Below(1000) < static_cast<std::uint32_t>(perMille); }

    // Uniform in [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

  private:
    static constexpr std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t s_[4];
};

}  // namespace orrindale::synth
