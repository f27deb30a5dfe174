/*
 * Checks how a text is split into names, how different names are picked from it at random, and how
 * each pick is restyled and stripped of its spaces. All randomness comes from a generator the test
 * passes in, so equal seeds give equal draws. Several tests use this by running a second generator
 * ahead to learn which style is coming. That makes the order and ranges of the draws part of what
 * is tested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>

#include "engine/core/Random.h"
#include "game/entities/NameGenerator.h"

namespace {

TEST(NameGenerator, SplitsTheListAtEveryLineFeed) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"Ann\nBob", {"Ann", "Bob"}},
        {"Ann\nBob\n", {"Ann", "Bob", ""}},  // a final line feed leaves an empty last name
        {"Ann\r\nBob", {"Ann\r", "Bob"}},    // a carriage return stays with its line
        {"Ann\n\nBob", {"Ann", "", "Bob"}},
        {"", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NameGenerator(c.text).Names(), c.names);
    }
}

TEST(NameGenerator, GivesDifferentLinesWithoutSpaces) {
    // Five lines but four different names, so a request for four must skip the repeat and take all
    // the others.
    const NameGenerator gen("Big Tom\nLittle Sue\nOx\nBig Tom\nAl");
    engine::RandomGenerator rng(7);
    for (int round = 0; round < 50; ++round) {
        const auto names = gen.GetRandomEnemyNames(4, rng);  // four different lines: all there are
        ASSERT_EQ(names.size(), 4u);
        // The style is random, so case is folded before comparing; a name picked twice would leave
        // the set too small.
        std::set<std::string> lowered;
        for (const std::string& n : names) {
            EXPECT_EQ(n.find(' '), std::string::npos) << n;
            std::string l = n;
            // The unsigned char parameter matters: tolower is undefined for negative char values.
            std::transform(l.begin(), l.end(), l.begin(), [](unsigned char c) { return std::tolower(c); });
            lowered.insert(l);
        }
        EXPECT_EQ(lowered, (std::set<std::string>{"bigtom", "littlesue", "ox", "al"}));
    }
    EXPECT_TRUE(gen.GetRandomEnemyNames(0, rng).empty());
}

TEST(NameGenerator, AskingForMoreNamesThanTheListHoldsIsRefused) {
    const NameGenerator gen("Ann\nBob\nAnn");  // two different names
    engine::RandomGenerator rng(1);
    // 3 is within the list's three lines but above its two different names, so the limit counts
    // names without repeats. A negative count meets the same exception.
    for (int count : {3, 100, -1}) {
        SCOPED_TRACE(count);
        try {
            gen.GetRandomEnemyNames(count, rng);
            // Reached only if the call returned; an exception of another type passes the handler
            // and fails the test through gtest.
            ADD_FAILURE() << "no error";
        } catch (const std::out_of_range& e) {
            EXPECT_NE(std::string(e.what()).find("count"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(gen.GetRandomEnemyNames(2, rng).size(), 2u);
}

TEST(NameGenerator, AnEmptyLineCanBeChosenAndGivesAnEmptyName) {
    const NameGenerator gen("Ann\n");
    engine::RandomGenerator rng(3);
    // Asking for both lines forces the empty one into the result, whatever the seed.
    const auto names = gen.GetRandomEnemyNames(2, rng);
    EXPECT_NE(std::find(names.begin(), names.end(), ""), names.end());
}

TEST(NameGenerator, FormatsInTheStyleItDraws) {
    // The style each of the ten draws gives; seeds are tried until every draw has come up.
    const char* expected[10] = {"HeLlO WoRlD", "HELLO WORLD", "Hello World", "Hello World", "Hello World",
                                "Hello World", "hello world", "hello world", "hello world", "hello world"};
    bool seen[10] = {};
    for (uint64_t seed = 1; seed < 400; ++seed) {
        // Both generators start from one seed, so probe's draw is the one FormatEnemyName is about
        // to make from rng.
        engine::RandomGenerator probe(seed), rng(seed);
        const int draw = probe.Range(0, 10);
        seen[draw] = true;
        SCOPED_TRACE(draw);
        EXPECT_EQ(NameGenerator::FormatEnemyName("Hello World", rng), expected[draw]);
    }
    // Without this, a style whose draw never came up would pass untested.
    for (int d = 0; d < 10; ++d) EXPECT_TRUE(seen[d]) << d;
}

TEST(NameGenerator, AlternatingCaseReadsCapitalSmallSmallCapitalOnceTheSpaceIsGone) {
    // A list of one line: the pick takes one draw, the style the next; a seed whose second draw is 0.
    const NameGenerator gen("ab cd");
    for (uint64_t s = 1; s < 500; ++s) {
        engine::RandomGenerator probe(s);
        // Stands in for the pick among one line, so that the next draw lines up with the style's.
        probe.Range(0, 1);
        if (probe.Range(0, 10) != 0) continue;
        engine::RandomGenerator rng(s);
        // Case alternates by position with the space counted: "ab cd" becomes "Ab cD", and
        // removing the space leaves "AbcD".
        EXPECT_EQ(gen.GetRandomEnemyNames(1, rng), std::vector<std::string>{"AbcD"});
        return;
    }
    FAIL() << "no seed drew the alternating style";
}

TEST(NameGenerator, TheGameListHasManyDifferentNonEmptyNames) {
    const NameGenerator& gen = NameGenerator::Instance();
    EXPECT_GE(gen.Names().size(), 20u);
    for (const std::string& n : gen.Names()) EXPECT_FALSE(n.empty());
    engine::RandomGenerator rng(5);
    // Asking for as many names as there are lines also proves that no line repeats, since a repeat
    // would make the request too large and throw.
    EXPECT_EQ(gen.GetRandomEnemyNames(static_cast<int>(gen.Names().size()), rng).size(), gen.Names().size());
}

}  // namespace
