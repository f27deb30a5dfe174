/*
 * Checks the random colour rules by result and by the exact order of random draws. Tests that need
 * a known outcome pass in ScriptedRandom, whose answers steer the code under test and whose log
 * shows which ranges it asked for. The 500-round and 400-round sweeps use a real generator with a
 * fixed seed instead, so a failing round comes back on the next run. Colours are the indices 0 to
 * 3. A change that adds, drops or reorders a draw breaks the scripted tests even if the colours
 * still look right.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/core/Random.h"
#include "game/core/ColorRules.h"

namespace {

// Answers every draw with a scripted value (the lower bound once the script runs out) and records the
// bounds it was asked for.
struct ScriptedRandom {
    // Declaring the vector constructor suppresses the implicit default one, which the tests
    // without a script need.
    ScriptedRandom() = default;
    explicit ScriptedRandom(std::vector<int> s) : script(std::move(s)) {}
    std::vector<int> script;
    std::vector<std::pair<int, int>> asked;
    size_t next = 0;
    // The bounds are logged before answering, so draws past the end of the script count too.
    // Scripted values are not checked against the bounds; a script must keep each one in lo to hi
    // - 1 itself.
    int Range(int lo, int hi) {
        asked.emplace_back(lo, hi);
        return next < script.size() ? script[next++] : lo;
    }
};

TEST(Shuffle, LowerBoundDrawsKeepTheOrderAndUseOneDrawPerEntryButTheLast) {
    std::vector<int> four{0, 1, 2, 3};
    ScriptedRandom rng;
    MathUtil::Shuffle(four, rng);
    EXPECT_EQ(four, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(rng.asked, (std::vector<std::pair<int, int>>{{0, 4}, {1, 4}, {2, 4}}));

    // Lists of zero and one entries have nothing to swap and must not touch the generator at all;
    // with an unsigned size, a careless size - 1 would wrap around on the empty one.
    for (std::vector<int> small : {std::vector<int>{}, std::vector<int>{7}}) {
        ScriptedRandom none;
        const std::vector<int> before = small;
        MathUtil::Shuffle(small, none);
        EXPECT_EQ(small, before);
        EXPECT_TRUE(none.asked.empty());
    }
}

TEST(Shuffle, SwapsEachEntryWithTheDrawnOne) {
    std::vector<char> list{'a', 'b', 'c'};
    ScriptedRandom rng{{2, 2}};  // i=0 swaps with 2 (c b a), then i=1 swaps with 2 (c a b)
    MathUtil::Shuffle(list, rng);
    EXPECT_EQ(list, (std::vector<char>{'c', 'a', 'b'}));
}

TEST(SpawnCooldown, IsShorterFromTheTenthToTheTwentyFifthSecond) {
    // The times sit on both edges: 10.0 already has the short cooldown, while 25.0 is back to the
    // long one. Exact comparison works because 1.0 and 1.5 have exact float forms.
    const std::pair<float, float> cases[] = {{0.0f, 1.5f},   {9.99f, 1.5f}, {10.0f, 1.0f},
                                             {24.99f, 1.0f}, {25.0f, 1.5f}, {40.0f, 1.5f}};
    for (auto [time, cooldown] : cases) {
        SCOPED_TRACE(time);
        EXPECT_EQ(SpawnCooldown(time), cooldown);
    }
}

TEST(RowColors, EveryRowHoldsThreeDifferentColoursAndTheForcedOne) {
    engine::RandomGenerator rng(42);
    for (int round = 0; round < 500; ++round) {
        const int forced = round % 4;
        const RowColors row = BuildRowColors(forced, rng);
        const std::set<int> distinct(row.colors.begin(), row.colors.end());
        ASSERT_EQ(distinct.size(), 3u);
        ASSERT_TRUE(distinct.count(forced));
        // The set is sorted, so its last and first entries are the highest and lowest colour.
        ASSERT_LE(*distinct.rbegin(), 3);
        ASSERT_GE(*distinct.begin(), 0);
        EXPECT_EQ(row.forced, forced);
    }
}

TEST(RowColors, DrawsThreeThenTwoAndPutsTheMissingForcedColourFirst) {
    struct Case {
        std::vector<int> script;
        int forced;
        std::array<int, 3> colors;
    };
    const Case cases[] = {
        // {0,1,2,3} kept, 0 dropped; forced 0 is missing, so 1 makes room for it: {0,2,3}, kept.
        {{}, 0, {0, 2, 3}},
        // Forced 2 is already among {1,2,3}.
        {{}, 2, {1, 2, 3}},
        // First shuffle gives {3,1,2,0} (i=0 swaps with 3), 3 dropped; second swaps 1 and 0: {0,2,1}.
        {{3, 1, 2, 2, 1}, 1, {0, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forced);
        ScriptedRandom rng{c.script};
        const RowColors row = BuildRowColors(c.forced, rng);
        EXPECT_EQ(row.colors, c.colors);
        // Five draws are expected in each case: three to shuffle four colours, two to shuffle the
        // three that remain. Making room for a missing forced colour costs no draw.
        EXPECT_EQ(rng.asked, (std::vector<std::pair<int, int>>{{0, 4}, {1, 4}, {2, 4}, {0, 3}, {1, 3}}));
    }
}

TEST(TubeColors, NeverOffersTheBallsColourAndItsHalvesDiffer) {
    engine::RandomGenerator rng(7);
    std::set<int> rows;
    for (int round = 0; round < 400; ++round) {
        const int ball = round % 4;
        const TubeColors tube = BuildTubeColors(ball, rng);
        ASSERT_NE(tube.left, ball);
        ASSERT_NE(tube.right, ball);
        ASSERT_NE(tube.left, tube.right);
        ASSERT_TRUE(tube.forced == tube.left || tube.forced == tube.right);
        rows.insert(tube.rowsForNextTube);
    }
    // Equality demands that both 2 and 3 turn up over the rounds and that nothing else does.
    EXPECT_EQ(rows, (std::set<int>{2, 3}));
}

TEST(TubeColors, DrawsRowsThenShufflesThenPicksAHalf) {
    // Ball colour 1: candidates {0,2,3}; rows 3; shuffle keeps the order; the second draw picks right.
    ScriptedRandom rng{{3, 0, 1, 1}};
    const TubeColors tube = BuildTubeColors(1, rng);
    EXPECT_EQ(tube.rowsForNextTube, 3);
    EXPECT_EQ(tube.left, 0);
    EXPECT_EQ(tube.right, 2);
    EXPECT_EQ(tube.forced, 2);
    // The ranges show the order: row count from 2 to 3, two shuffle draws over three candidates,
    // then the choice between the halves.
    EXPECT_EQ(rng.asked, (std::vector<std::pair<int, int>>{{2, 4}, {0, 3}, {1, 3}, {0, 2}}));

    // The same shuffle with a last draw of 0 picks the left half, colour 0.
    ScriptedRandom left{{2, 0, 1, 0}};
    EXPECT_EQ(BuildTubeColors(1, left).forced, 0);
}

TEST(ColorNames, ReadBackOnlyWholeDecimalNames) {
    EXPECT_EQ(ParseColorIndex("0"), 0);
    EXPECT_EQ(ParseColorIndex("3"), 3);
    // Some of these would get past a plain std::stoi, which skips the blank in " 1" and stops at
    // the letter in "2a". For the number too large for an int it would throw std::out_of_range,
    // which is not the type expected here.
    for (const char* bad : {"", "Ring", "2a", " 1", "1.0", "99999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ParseColorIndex(bad), std::invalid_argument);
    }
}

}  // namespace
