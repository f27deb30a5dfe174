/*
 * Expands a 64-bit seed into four 32-bit state words and derives integers and floats from the
 * 32-bit draws that step this state.
 */
#include "engine/core/Random.h"

#include <algorithm>

namespace engine {

namespace {
uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}
}  // namespace

void RandomGenerator::Seed(uint64_t seed) {
    uint64_t x = seed;
    const uint64_t a = SplitMix64(x), b = SplitMix64(x);
    s_[0] = static_cast<uint32_t>(a);
    s_[1] = static_cast<uint32_t>(a >> 32);
    s_[2] = static_cast<uint32_t>(b);
    s_[3] = static_cast<uint32_t>(b >> 32);
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;  // the all-zero state never leaves zero
}

uint32_t RandomGenerator::NextU32() {
    const uint32_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

int RandomGenerator::Range(int lo, int hi) {
    // An empty range takes no draw, so the sequence does not advance.
    if (hi <= lo) return lo;
    // Widened first, since hi - lo can overflow an int when the bounds have opposite signs.
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(hi) - lo);
    // Rejection keeps every value equally likely.
    const uint32_t threshold = (0u - span) % span;
    // For span 10 the threshold is 6: draws 0 to 5 are repeated, leaving 4294967290 values, a
    // multiple of 10.
    uint32_t r;
    do {
        r = NextU32();
    } while (r < threshold);
    return static_cast<int>(static_cast<int64_t>(lo) + r % span);
}

float RandomGenerator::Value() {
    // The top 24 bits fit a float exactly, and the largest, 16777215, gives 1.
    return static_cast<float>(NextU32() >> 8) * (1.0f / 16777215.0f);
}

float RandomGenerator::Range(float lo, float hi) {
    const float v = lo + Value() * (hi - lo);
    // Rounding can step past an end; clamp needs ordered bounds, hence the swap when lo exceeds
    // hi.
    return lo <= hi ? std::clamp(v, lo, hi) : std::clamp(v, hi, lo);
}

RandomGenerator& SharedRandom() {
    static RandomGenerator generator(0x5EEDu);
    return generator;
}

}  // namespace engine
