// The racing bot's choice of goal and heading: the edge cases of the search as one table, wings in reach,
// touched roads, a goal that is destroyed, the dead band, and the share of searches that start with
// platforms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "game/entities/Bot.h"
#include "game/entities/Weapon.h"
#include "tests/game/entities/EntitiesScene.h"

namespace {

// The bot's height is the reference for the table below: a road at y = 80 is exactly 20 lower, one
// at 80.1 only 19.9.
constexpr glm::vec3 kBotAt{0.0f, 100.0f, 0.0f};

class BotTest : public EntitiesScene {
protected:
    engine::Object& botObject = Make("Racer", kBotAt);
    Bot& bot = botObject.AddComponent<Bot>();

    engine::Object& Road(const std::string& name, const std::string& tag, glm::vec3 at) {
        engine::Object& o = Make(name, at, tag);
        Box(o, {4.0f, 1.0f, 4.0f});
        return o;
    }
    engine::Object& Wing(const std::string& name, glm::vec3 at) {
        engine::Object& o = Make(name, at);
        Box(o, glm::vec3(1.0f), /*trigger=*/true);
        o.AddComponent<Weapon>();
        return o;
    }
    engine::Object& Finish(glm::vec3 at) { return Make("Finish", at, "FinishLine"); }
    // Gives "" when there is no goal, which is how SearchCase writes it too.
    std::string Goal() const { return bot.NextPlatform() != nullptr ? bot.NextPlatform()->Name() : ""; }
    // Calls the bot's handler directly, so no real overlap or physics step is needed. The object
    // must carry a collider, as those from Road and Wing do, because the result is dereferenced
    // unchecked.
    void Enter(engine::Object& o) { bot.OnTriggerEnter(*o.GetComponent<engine::Collider>()); }
    void Leave(engine::Object& o) { bot.OnTriggerExit(*o.GetComponent<engine::Collider>()); }
};

struct Candidate {
    const char* name;
    const char* tag;
    glm::vec3 at;
};

// One row of the search table. The roads are created in the order listed, which is what the tie
// case relies on.
struct SearchCase {
    const char* what;
    std::vector<Candidate> roads;
    glm::vec3 finish;
    const char* goal;  // "" for none
};

TEST_F(BotTest, TheSearchKeepsToItsRules) {
    // Distances are taken in three dimensions. With the finish at the origin the bot is 100 away,
    // and a tower at (60, 80, 0) is too, since 3600 + 6400 = 10000; at x = 60.01 it is just over.
    // Near and Twin both lie the square root of 1000, about 31.6, from the bot, so the earlier one
    // must win. A finish at z = 200000 is out of range and keeps itself out of the other cases.
    const SearchCase cases[] = {
        {"nothing qualifies and the finish is beyond the search range",
         {{"High", "Platform", {0, 95, 5}}},
         {0, 0, 200000},
         ""},
        {"a platform exactly 20 lower qualifies", {{"P", "Platform", {0, 80, 5}}}, {0, 0, 200000}, "P"},
        {"19.9 lower does not", {{"P", "Platform", {0, 80.1f, 5}}}, {0, 0, 200000}, ""},
        {"19.9 lower does not, and the nearer finish is taken",
         {{"P", "Platform", {0, 80.1f, 5}}},
         {0, 0, 500},
         "Finish"},
        {"exactly as far from the finish as the bot qualifies",
         {{"P", "Tower", {60, 80, 0}}},
         {0, 0, 0},
         "P"},
        {"a little farther from the finish does not", {{"P", "Tower", {60.01f, 80, 0}}}, {0, 0, 0}, "Finish"},
        {"the start platform is never a goal",
         {{"StartPlatform", "Platform", {0, 50, 5}}},
         {0, 0, 200000},
         ""},
        {"the nearest one wins, ties keep the earlier",
         {{"Far", "Platform", {0, 50, 10}},
          {"Near", "Platform", {0, 70, 10}},
          {"Twin", "Platform", {0, 70, -10}}},
         {0, 0, 200000},
         "Near"},
        {"a finish nearer than every road is taken", {{"P", "Tower", {0, 20, 0}}}, {0, 60, 0}, "Finish"},
        {"a list with nothing suitable falls back to the other one",
         {{"High", "Platform", {0, 99, 1}}, {"T", "Tower", {0, 30, 1}}},
         {0, 0, 200000},
         "T"},
        {"objects of other tags are not roads", {{"Rock", "Untagged", {0, 30, 1}}}, {0, 0, 200000}, ""},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<engine::Object*> made;
        for (const Candidate& r : c.roads) made.push_back(&Road(r.name, r.tag, r.at));
        made.push_back(&Finish(c.finish));
        // Runs after the case's objects exist and before the step that searches, with the previous
        // case's route cleared.
        bot.SetUp();
        bot.ResetRoute();
        Steps(1);
        EXPECT_EQ(Goal(), c.goal);
        // Without a goal there must be no heading at all. With one, 2 degrees of slack are
        // allowed, the width of the dead band within which the bot may keep an older heading.
        if (*c.goal == '\0')
            EXPECT_EQ(bot.Rotation(), Bot::NoHeading);
        else
            EXPECT_NEAR(bot.Rotation(), bot.GetDirection(*bot.NextPlatform()), 2.0f);
        // Removed at once, so that the next case's search can't find them.
        for (engine::Object* o : made) scene.DestroyImmediate(o);
    }
}

TEST_F(BotTest, HeadingsAreYawDegreesFromPlusZ) {
    struct Case {
        glm::vec3 to;
        float heading;
    };
    // +X is 90 and -X is 270, so results run from 0 up to 360 and are not negative. The differing
    // heights, such as -3 and 7, must have no effect.
    for (const Case c : {Case{{0, 0, 5}, 0.0f}, Case{{5, -3, 0}, 90.0f}, Case{{0, 7, -5}, 180.0f},
                         Case{{-5, 0, 0}, 270.0f}, Case{{-5, 0, 5}, 315.0f}}) {
        SCOPED_TRACE(c.heading);
        EXPECT_NEAR(Bot::Heading(glm::vec3(0.0f), c.to), c.heading, 1e-3f);
    }
}

TEST_F(BotTest, TheDeadBandIgnoresTurnsOfUpToTwoDegreesAsPlainNumbers) {
    struct Case {
        float rotation, heading, kept;
    };
    // A difference of exactly 2 keeps the old rotation and 2.01 takes the new one. From 359 to 1
    // is a turn of 2 degrees on the circle but 358 as plain numbers, so the new heading is taken.
    // From NoHeading even 0 counts as a turn.
    for (const Case c :
         {Case{10.0f, 12.0f, 10.0f}, Case{10.0f, 12.01f, 12.01f}, Case{10.0f, 8.0f, 10.0f},
          Case{10.0f, 7.99f, 7.99f}, Case{359.0f, 1.0f, 1.0f}, Case{Bot::NoHeading, 0.0f, 0.0f}}) {
        SCOPED_TRACE(std::to_string(c.rotation) + " -> " + std::to_string(c.heading));
        EXPECT_EQ(Bot::Turned(c.rotation, c.heading), c.kept);
    }
}

TEST_F(BotTest, WingsInReachComeFirstAndAreCountedPerEntry) {
    Road("P", "Platform", {0, 50, 30});
    Finish({0, 0, 200000});
    // The wing lies towards +X and the platform towards +Z, so a heading of 90 or 0 tells which
    // one the bot aims at.
    engine::Object& wing = Wing("Wing", {10, 100, 0});
    Steps(1);
    EXPECT_EQ(Goal(), "P");

    // Two entries put the same wing in the list twice. One exit takes out one of them, so the bot
    // keeps aiming at the wing until the second exit.
    Enter(wing);
    Enter(wing);
    EXPECT_EQ(bot.TargetWings().size(), 2u);
    Steps(1);
    EXPECT_NEAR(bot.Rotation(), 90.0f, 1e-3f);  // towards the wing, goal kept
    EXPECT_EQ(Goal(), "P");
    Leave(wing);
    EXPECT_EQ(bot.TargetWings().size(), 1u);
    Steps(1);
    EXPECT_NEAR(bot.Rotation(), 90.0f, 1e-3f);
    Leave(wing);
    Steps(1);
    EXPECT_NEAR(bot.Rotation(), 0.0f, 1e-3f);  // back to the platform

    // A wing destroyed while listed is dropped before the bot aims: no aiming at what is gone.
    Enter(wing);
    scene.DestroyImmediate(&wing);
    Steps(1);
    EXPECT_TRUE(bot.TargetWings().empty());
    EXPECT_NEAR(bot.Rotation(), 0.0f, 1e-3f);
}

TEST_F(BotTest, TouchedRoadsAreNeverChosenAgainAndAGoneGoalIsChosenAfresh) {
    // From the bot these lie about 32, 67 and 100 away, so the order of choice is Near, Far, Last.
    // Each is more than 20 lower and so qualifies.
    engine::Object& near = Road("Near", "Platform", {0, 70, 10});
    engine::Object& far = Road("Far", "Platform", {0, 40, 30});
    engine::Object& last = Road("Last", "Platform", {0, 20, 60});
    Finish({0, 0, 200000});
    Steps(1);
    EXPECT_EQ(Goal(), "Near");

    // Touching a road marks it once and clears the goal; the next step plans without it.
    Enter(near);
    Enter(near);
    EXPECT_EQ(Goal(), "");
    EXPECT_EQ(bot.MarkedRoads().size(), 1u);
    Steps(1);
    EXPECT_EQ(Goal(), "Far");

    // The goal vanishes without having been touched, so the bot has to notice that it is gone and
    // search again within one step.
    scene.DestroyImmediate(&far);
    Steps(1);
    EXPECT_EQ(Goal(), "Last");
    EXPECT_NEAR(bot.Rotation(), 0.0f, 1e-3f);
    (void)last;
}

TEST_F(BotTest, TheFinishLineIsAimedAtOnlyWhenChosen) {
    Finish({30, 0, 0});
    Steps(1);
    EXPECT_EQ(Goal(), "Finish");
    EXPECT_NEAR(bot.Rotation(), 90.0f, 1e-3f);
    // The bot moves; the heading stays as it was while the finish line remains the goal.
    botObject.GetTransform().SetPosition({0, 100, -30});
    Steps(1);
    // Aiming afresh from z = -30 would give 45 degrees, as the finish is then 30 away along both X
    // and Z; 90 shows that the old heading was kept.
    EXPECT_NEAR(bot.Rotation(), 90.0f, 1e-3f);
}

TEST_F(BotTest, PlatformsAreSearchedFirstInFourSearchesOutOfTen) {
    // Both a platform and a tower qualify; the list searched first gives the goal.
    Road("P", "Platform", {0, 50, 40});
    // The tower is nearer than the platform, about 54 against 64. If distance decided between the
    // two lists the platform would never win, so its wins come from being searched first.
    Road("T", "Tower", {0, 50, 20});
    Finish({0, 0, 200000});
    bot.SetUp();
    const int draws = 4000;
    int platformFirst = 0;
    // A fixed seed gives the same count on each run, so the tolerance below can't fail by chance.
    engine::SharedRandom().Seed(7);
    for (int i = 0; i < draws; ++i) {
        // Clearing the route makes each step a new search with a new draw; otherwise the first
        // goal would be kept.
        bot.ResetRoute();
        Steps(1);
        platformFirst += Goal() == "P" ? 1 : 0;
    }
    // Binomial(4000, 0.4): the standard deviation is about 31 draws.
    EXPECT_NEAR(platformFirst, 0.4 * draws, 120);
}

}  // namespace
