// The engine's one shared random generator: the same numbers on every platform for the same seed.
#pragma once

#include <cstdint>

namespace engine {

// xoshiro128** seeded through splitmix64; our own draws, never the standard library's distributions.
class RandomGenerator {
public:
    explicit RandomGenerator(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint32_t NextU32();
    // An integer from lo up to, but excluding, hi; lo when hi <= lo.
    int Range(int lo, int hi);
    // A float in the closed interval [lo, hi].
    float Range(float lo, float hi);
    // A float in [0, 1].
    float Value();

private:
    uint32_t s_[4];
};

// The generator every random number of the game comes from.
RandomGenerator& SharedRandom();

}  // namespace engine
