// The shared random generator: bounds, reproducibility, and the same numbers on every platform.
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "engine/core/Random.h"

namespace {

using engine::RandomGenerator;

TEST(RandomTest, IntegerDrawsExcludeTheUpperBoundAndReachEveryOtherValue) {
    RandomGenerator r(7);
    struct Case {
        int lo, hi;
    };
    // {5, 6} holds a single value, 5, and {-3, 2} checks that a range may cross zero.
    for (const Case c : {Case{0, 4}, Case{-3, 2}, Case{5, 6}, Case{0, 3}}) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = r.Range(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LT(v, c.hi);
            seen.insert(v);
        }
        // The draws are already known to be in range, so this many distinct values means none was
        // missed: five for {-3, 2}, from -3 to 1.
        EXPECT_EQ(static_cast<int>(seen.size()), c.hi - c.lo);
    }
    // An empty or reversed integer range gives back its first argument.
    EXPECT_EQ(r.Range(3, 3), 3);
    EXPECT_EQ(r.Range(5, 2), 5);
    for (int i = 0; i < 1000; ++i) {
        // The width of this range is 4294967295, too large for an int, so a signed subtraction
        // would overflow.
        const int v = r.Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
    }
}

TEST(RandomTest, FloatDrawsStayInTheClosedInterval) {
    RandomGenerator r(11);
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 100000; ++i) {
        const float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        const float w = r.Range(-13.0f, 13.0f);
        ASSERT_GE(w, -13.0f);
        ASSERT_LE(w, 13.0f);
    }
    // Draws near both ends show that the whole interval is used, not just a part inside the
    // bounds.
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
    EXPECT_EQ(r.Range(2.5f, 2.5f), 2.5f);
    // Unlike the integer form, a reversed float range still draws between its two ends.
    const float reversed = r.Range(3.0f, 1.0f);
    EXPECT_GE(reversed, 1.0f);
    EXPECT_LE(reversed, 3.0f);
}

TEST(RandomTest, TheSameSeedGivesTheSameNumbersEverywhere) {
    RandomGenerator a(1234), b(1234), c(1235);
    std::vector<uint32_t> first;
    for (int i = 0; i < 100; ++i) {
        first.push_back(a.NextU32());
        ASSERT_EQ(first.back(), b.NextU32());
    }
    int same = 0;
    // A neighbouring seed must give another sequence; up to two chance matches in 100 are let
    // through.
    for (int i = 0; i < 100; ++i) same += c.NextU32() == first[i];
    EXPECT_LT(same, 3);
    a.Seed(1234);
    EXPECT_EQ(a.NextU32(), first[0]);

    // Pinned values: a change of algorithm would change every saved replay and golden hash.
    RandomGenerator g(42);
    EXPECT_EQ(g.NextU32(), 1776835114u);
    EXPECT_EQ(g.NextU32(), 4165204688u);
    EXPECT_EQ(g.NextU32(), 17111135u);
    RandomGenerator h(42);
    // Each of these calls uses up one raw number. 114 is 1776835114 modulo 1000, and 0.9698 is
    // 4165204688 as a fraction of the 32-bit range.
    EXPECT_EQ(h.Range(0, 1000), 114);
    EXPECT_FLOAT_EQ(h.Value(), 0.969787359f);
    EXPECT_FLOAT_EQ(h.Range(-13.0f, 13.0f), -12.8964167f);
}

}  // namespace
