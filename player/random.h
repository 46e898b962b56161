#pragma once
// The computer player's only source of chance. A seed fixes every fleet and
// every shot, on any compiler and library: the standard distributions are
// free to differ between implementations, so this draws its own numbers
// (xoshiro256**, seeded through splitmix64).
//
//   Random random(seed);
//   random.below(n)   a whole number in [0, n), for n >= 1
//   random.unit()     a real number in [0, 1)
#include <cstdint>

namespace player {

class Random {
  public:
    explicit Random(std::uint64_t seed) {
        for (std::uint64_t& word : state_) {
            seed += 0x9e3779b97f4a7c15ULL;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            word = z ^ (z >> 31);
        }
    }

    std::uint64_t next() {
        const std::uint64_t result = rotate(state_[1] * 5, 7) * 9;
        const std::uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = rotate(state_[3], 45);
        return result;
    }

    // Lemire's multiply-and-reject: no bias towards small numbers.
    int below(int n) {
        const auto range = static_cast<std::uint32_t>(n);
        const std::uint32_t threshold = (0U - range) % range;
        for (;;) {
            const std::uint64_t product = (next() >> 32) * range;
            if (static_cast<std::uint32_t>(product) >= threshold) {
                return static_cast<int>(product >> 32);
            }
        }
    }

    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

  private:
    static std::uint64_t rotate(std::uint64_t x, int bits) {
        return (x << bits) | (x >> (64 - bits));
    }
    std::uint64_t state_[4];
};

}  // namespace player
