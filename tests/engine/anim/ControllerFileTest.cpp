// Controller files: what they read, and the clear error each kind of fault gives.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/assets/ResourceErrors.h"
#include "engine/assets/Resources.h"
#include "tests/engine/TempDir.h"
#include "tests/engine/anim/AnimFixture.h"

namespace {

using engine::ResourceParseError;

// Reads controller text into parameters, states, transitions and events, then feeds it faults and
// checks the errors. The first two tests parse text directly through the animtest fixture. The
// last one goes through the resource store, where the controller file names its clips by path and
// the store loads both. That test switches the store's root to a temporary folder, so it registers
// its loaders before loading and puts the old root back at the end.
TEST(ControllerFileTest, ReadsParametersStatesTransitionsAndEvents) {
    const auto c = animtest::Controller();
    ASSERT_EQ(c->Parameters().size(), 4u);
    EXPECT_EQ(c->Parameters()[1].type, engine::ParameterType::Trigger);
    EXPECT_FLOAT_EQ(c->Parameters()[3].defaultValue, 3.0f);
    ASSERT_EQ(c->States().size(), 3u);
    EXPECT_FALSE(c->States()[2].loop);
    // The state holds the clip itself, so the name in the file has already been looked up by the
    // time parsing ends.
    EXPECT_EQ(c->States()[1].clip->name, "Walk");
    ASSERT_EQ(c->Transitions().size(), 4u);
    // -1 is no valid index into States(), so code that follows from has to check for it first.
    EXPECT_EQ(c->Transitions()[2].from, -1);
    EXPECT_TRUE(c->Transitions()[3].hasExitTime);
    EXPECT_FLOAT_EQ(c->Transitions()[0].duration, 0.5f);
    ASSERT_EQ(c->Events().size(), 1u);
    EXPECT_EQ(c->Events()[0].function, "Hit");
}

TEST(ControllerFileTest, FaultsNameTheFileThePlaceAndTheProblem) {
    // Places count from 1 and include the indentation inside the raw string. In the missing state
    // "B" case twelve spaces lead the second line, so the value "B" starts at column 49; indenting
    // that text differently moves the expected column.
    struct Case {
        std::string text;
        std::string message;  // part of the expected message
    } cases[] = {
        {R"({"clips": "C", "states": [{"name": "A", "clip": "Idle"})",
         "Test/Controller.json:1:"},  // truncated
        {R"({"clips": "C", "states": [{"name": "A", "clip": "Run"}]})", "no clip \"Run\""},
        {R"({"clips": "C", "states": [{"name": "A", "clip": "Idle"}],
            "transitions": [{"from": "A", "to": "B", "exitTime": true}]})",
         "Test/Controller.json:2:49: /transitions/0/to: no state \"B\""},
        {R"({"clips": "C", "states": [{"name": "A", "clip": "Idle"}],
            "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "Go", "mode": "true"}]}]})",
         "no parameter \"Go\""},
        {R"({"clips": "C", "parameters": [{"name": "Go", "type": "float"}], "states": [{"name": "A", "clip": "Idle"}],
            "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "Go", "mode": "true"}]}]})",
         "does not fit the kind of parameter \"Go\""},
        {R"({"clips": "C", "states": [{"name": "A", "clip": "Idle", "sped": 2}]})", "unknown key \"sped\""},
        {R"({"clips": "C", "states": [{"name": "A", "clip": "Idle"}], "events": [{"clip": "Idle", "time": 2, "function": "F"}]})",
         "outside the clip"},
        {R"({"clips": "C", "states": [{"name": "A", "clip": "Idle"}], "defaultState": "Z"})",
         "no state \"Z\""},
        {R"({"clips": "C", "states": []})", "at least one state"},
        {R"({"clips": "C", "states": [{"name": "A", "clip": "Idle"}],
            "transitions": [{"from": "A", "to": "A"}]})",
         "would fire every frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            animtest::Controller(c.text);
            // ADD_FAILURE records the fault and goes on, so one case that parses does not hide the
            // results of those after it.
            ADD_FAILURE() << "no error";
        } catch (const ResourceParseError& e) {
            // A substring is enough, so the wording around it may change without touching the
            // table.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Test/Controller.json"), std::string::npos) << e.what();
        }
    }
}

// Through the resource store, as a scene's animator loads it: the clips are a resource of their own.
TEST(ControllerFileTest, LoadsByPathWithItsClipsByTheirPath) {
    testutil::TempDir dir;
    const std::filesystem::path oldRoot = engine::Resources::Root();
    engine::Resources::SetRoot(dir.Path());
    engine::RegisterAnimComponents();
    // This loader ignores both path and contents and hands back the fixture's clips, so the test
    // needs no real clip format.
    engine::Resources::RegisterLoader<engine::AnimationClipSet>(
        ".clips", [](const std::filesystem::path&, const std::string&) { return animtest::Clips(); });
    // Empty on purpose: the file only has to exist for the path "Test/Clips" to be found.
    dir.Write("Test/Clips.clips", "");
    const std::string good = animtest::kController;
    dir.Write("Good.controller", good);
    std::string bad = good;
    // 10 is the length of "Test/Clips". The fixture's text must contain that path, as replace
    // throws when find returns npos.
    bad.replace(bad.find("Test/Clips"), 10, "Test/Missing");
    dir.Write("Bad.controller", bad);

    const auto c = engine::Resources::Load<engine::AnimatorController>("Good");
    EXPECT_EQ(c->States().size(), 3u);
    try {
        // The missing clips come back as a parse error of the controller, not as a plain "not
        // found", so the author is led to the line that names them.
        engine::Resources::Load<engine::AnimatorController>("Bad");
        ADD_FAILURE() << "no error";
    } catch (const ResourceParseError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("Bad.controller:2:"), std::string::npos) << what;
        EXPECT_NE(what.find("Test/Missing"), std::string::npos) << what;
    }
    engine::Resources::SetRoot(oldRoot);
}

}  // namespace
