// The animator: parameters by name, transitions with their conditions and cross-fades, triggers,
// events once per pass, the enabled flag, and its place in the frame.
#include <gtest/gtest.h>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "tests/engine/anim/AnimFixture.h"

namespace {

using engine::Animator;
using engine::Object;
using engine::Scene;

// Counts the events that reach its object.
class HitCounter : public engine::Component {
public:
    HitCounter() {
        RegisterMethod("Hit", [this] {
            ++hits;
            at.push_back(GetScene().GetTime().frameCount);
        });
    }
    int hits = 0;
    std::vector<uint64_t> at;
};

struct Rig {
    explicit Rig(std::shared_ptr<engine::AnimatorController> c = animtest::Controller()) {
        arm = &scene.CreateObject("Arm", &root.GetTransform());
        hand = &scene.CreateObject("Hand", &arm->GetTransform());
        hand->GetTransform().SetLocalPosition({0, 1, 0});
        animator = &root.AddComponent<Animator>();
        animator->SetController(std::move(c));
    }
    float ArmX() const { return arm->GetTransform().LocalPosition().x; }
    void Frames(int n, float dt) {
        for (int i = 0; i < n; ++i) scene.Frame(dt);
    }
    Scene scene;
    Object& root = scene.CreateObject("Root");
    Object* arm = nullptr;
    Object* hand = nullptr;
    Animator* animator = nullptr;
};

TEST(AnimatorTest, ParametersChangeOnlyByTheirOwnNameAndKind) {
    Rig rig;
    Animator& a = *rig.animator;
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0.5f);  // defaults
    EXPECT_EQ(a.GetInteger("Level"), 3);
    a.SetBool("Walking", true);
    a.SetFloat("Speed", 2.0f);
    a.SetInteger("Level", 7);
    EXPECT_TRUE(a.GetBool("Walking"));
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 2.0f);
    EXPECT_EQ(a.GetInteger("Level"), 7);

    // Unknown names and other kinds change nothing and read as nothing.
    a.SetInteger("Walking", 0);
    a.SetFloat("Level", 1.0f);
    a.SetBool("Speed", false);
    a.SetBool("Nope", true);
    a.SetTrigger("Walking");
    a.ResetTrigger("Walking");
    EXPECT_TRUE(a.GetBool("Walking"));
    EXPECT_EQ(a.GetInteger("Level"), 7);
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 2.0f);
    EXPECT_EQ(a.GetInteger("Walking"), 0);
    EXPECT_FALSE(a.GetBool("Nope"));

    a.SetTrigger("Jump");
    EXPECT_TRUE(a.GetBool("Jump"));
    a.ResetTrigger("Jump");
    EXPECT_FALSE(a.GetBool("Jump"));
}

TEST(AnimatorTest, ACrossFadeBlendsByTheTimeItHasRun) {
    Rig rig;
    rig.Frames(1, 0.125f);
    EXPECT_EQ(rig.animator->CurrentState(), 0);
    rig.animator->SetBool("Walking", true);
    rig.Frames(1, 0.125f);  // the transition begins: nothing of the new state yet
    EXPECT_TRUE(rig.animator->InTransition());
    EXPECT_FLOAT_EQ(rig.ArmX(), 0.0f);
    for (float expected : {2.5f, 5.0f, 7.5f}) {
        rig.Frames(1, 0.125f);
        EXPECT_NEAR(rig.ArmX(), expected, 1e-4f);
        EXPECT_NEAR(rig.animator->TransitionWeight(), expected / 10.0f, 1e-5f);
    }
    rig.Frames(1, 0.125f);
    EXPECT_FALSE(rig.animator->InTransition());
    EXPECT_EQ(rig.animator->CurrentState(), 1);
    EXPECT_FLOAT_EQ(rig.ArmX(), 10.0f);
}

TEST(AnimatorTest, AnInterruptedFadeLeavesFromWhereItWas) {
    Rig rig;
    rig.animator->SetBool("Walking", true);
    rig.Frames(2, 0.125f);  // begun, then a quarter of the way: x 2.5
    rig.animator->SetBool("Walking", false);
    rig.Frames(1, 0.125f);  // half way (x 5) when Walk gives way to Idle again
    EXPECT_NEAR(rig.ArmX(), 5.0f, 1e-4f);
    EXPECT_EQ(rig.animator->NextState(), 0);
    rig.Frames(2, 0.125f);
    EXPECT_NEAR(rig.ArmX(), 2.5f, 1e-4f);  // half of the new fade from 5 to 0
    rig.Frames(2, 0.125f);
    EXPECT_FALSE(rig.animator->InTransition());
    EXPECT_FLOAT_EQ(rig.ArmX(), 0.0f);
}

TEST(AnimatorTest, ATriggerIsConsumedByTheTransitionItFires) {
    Rig rig;
    rig.animator->SetTrigger("Jump");
    rig.Frames(1, 0.25f);
    EXPECT_EQ(rig.animator->CurrentState(), 2);
    EXPECT_FALSE(rig.animator->GetBool("Jump"));
    rig.Frames(2, 0.25f);
    EXPECT_NEAR(rig.ArmX(), 2.0f, 1e-4f);  // half way through the jump clip
    rig.Frames(2, 0.25f);                  // the clip ends: back to idle, and the jump does not come again
    EXPECT_EQ(rig.animator->CurrentState(), 0);
    rig.Frames(8, 0.25f);
    EXPECT_EQ(rig.animator->CurrentState(), 0);
}

TEST(AnimatorTest, ATransitionFromAnyStateDoesNotRestartTheStateItLeadsTo) {
    Rig rig(animtest::Controller(R"({"clips": "C", "parameters": [{"name": "Walking", "type": "bool"}],
      "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Walk", "clip": "Walk"}],
      "transitions": [{"from": "*", "to": "Walk", "conditions": [{"parameter": "Walking", "mode": "true"}]}]})"));
    rig.animator->SetBool("Walking", true);
    rig.Frames(1, 0.1f);
    ASSERT_EQ(rig.animator->CurrentState(), 1);
    rig.Frames(5, 0.1f);  // the condition still holds: the walk plays on
    EXPECT_NEAR(rig.animator->StateTime(), 0.5, 1e-5);
}

TEST(AnimatorTest, ConditionsCompareAsTheyName) {
    struct Case {
        const char* condition;
        const char* set;  // which parameter the case sets
        float value;
        bool fires;
    } cases[] = {
        {R"({"parameter": "Speed", "mode": "greater", "value": 1})", "Speed", 1.0f, false},
        {R"({"parameter": "Speed", "mode": "greater", "value": 1})", "Speed", 1.5f, true},
        {R"({"parameter": "Speed", "mode": "less", "value": 1})", "Speed", 1.0f, false},
        {R"({"parameter": "Speed", "mode": "less", "value": 1})", "Speed", 0.75f, true},
        {R"({"parameter": "Level", "mode": "equals", "value": 2})", "Level", 3.0f, false},
        {R"({"parameter": "Level", "mode": "equals", "value": 2})", "Level", 2.0f, true},
        {R"({"parameter": "Level", "mode": "greater", "value": 4})", "Level", 5.0f, true},
        {R"({"parameter": "Walking", "mode": "false"})", "Walking", 1.0f, false},
        {R"({"parameter": "Walking", "mode": "false"})", "Walking", 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition + std::string(" with ") + std::to_string(c.value));
        const std::string text = std::string(R"({"clips": "C", "parameters": [
            {"name": "Walking", "type": "bool", "default": true}, {"name": "Speed", "type": "float"},
            {"name": "Level", "type": "int"}],
          "states": [{"name": "A", "clip": "Idle"}, {"name": "B", "clip": "Walk"}],
          "transitions": [{"from": "A", "to": "B", "conditions": [)") +
                                 c.condition + "]}]}";
        Rig rig(animtest::Controller(text));
        const std::string set = c.set;
        if (set == "Speed") rig.animator->SetFloat("Speed", c.value);
        if (set == "Level") rig.animator->SetInteger("Level", static_cast<int>(c.value));
        if (set == "Walking") rig.animator->SetBool("Walking", c.value != 0.0f);
        rig.Frames(1, 0.1f);
        EXPECT_EQ(rig.animator->CurrentState(), c.fires ? 1 : 0);
    }
}

TEST(AnimatorTest, EventsFireOncePerPassAcrossLoopsAndLongFrames) {
    Rig rig;
    HitCounter& hits = rig.root.AddComponent<HitCounter>();
    HitCounter& child = rig.arm->AddComponent<HitCounter>();  // events stay on the animator's object
    rig.Frames(16, 0.0625f);  // four passes of the 0.25 s idle clip; the event at 0.125 s
    EXPECT_EQ(hits.hits, 4);
    EXPECT_EQ(hits.at, (std::vector<uint64_t>{2, 6, 10, 14}));
    EXPECT_EQ(child.hits, 0);
    HitCounter& disabled = rig.root.AddComponent<HitCounter>();
    disabled.SetEnabled(false);  // a switched-off receiver hears nothing

    rig.animator->Advance(1.0f);  // one long update over four more passes
    EXPECT_EQ(hits.hits, 8);
    rig.animator->Advance(0.0625f);  // from 2.0 s to 2.0625 s: nothing to pass
    rig.animator->Advance(0.0625f);  // lands exactly on the event
    EXPECT_EQ(hits.hits, 9);
    rig.animator->Advance(0.0f);  // standing still passes nothing
    EXPECT_EQ(hits.hits, 9);
    EXPECT_EQ(disabled.hits, 0);
}

TEST(AnimatorTest, ADisabledAnimatorHoldsItsPoseAndItsTime) {
    Rig rig;
    rig.animator->SetBool("Walking", true);
    rig.Frames(3, 0.125f);
    const float x = rig.ArmX();
    const double t = rig.animator->StateTime();
    rig.animator->SetEnabled(false);
    rig.animator->SetFloat("Speed", 4.0f);  // parameters still take values
    rig.Frames(10, 0.125f);
    EXPECT_FLOAT_EQ(rig.ArmX(), x);
    EXPECT_DOUBLE_EQ(rig.animator->StateTime(), t);
    rig.root.SetActive(false);
    rig.animator->SetEnabled(true);
    rig.Frames(2, 0.125f);
    EXPECT_DOUBLE_EQ(rig.animator->StateTime(), t);  // an inactive object does not animate either
    rig.root.SetActive(true);
    rig.Frames(1, 0.125f);
    EXPECT_GT(rig.animator->StateTime(), t);
    EXPECT_GT(rig.ArmX(), x);
    EXPECT_FLOAT_EQ(rig.animator->GetFloat("Speed"), 4.0f);
}

// Poses are in place when late-frame callbacks run, so they may adjust a joint after the clip.
class LateReader : public engine::Component {
public:
    void Update() override {
        if (GetScene().GetTime().frameCount == 2) animator->SetTrigger("Jump");
    }
    void LateUpdate() override { seen.push_back(arm->GetTransform().LocalPosition().x); }
    Animator* animator = nullptr;
    Object* arm = nullptr;
    std::vector<float> seen;
};

TEST(AnimatorTest, PosesAreSetBetweenTheFramesUpdateAndLateUpdate) {
    Rig rig;
    LateReader& r = rig.root.AddComponent<LateReader>();
    r.animator = rig.animator;
    r.arm = rig.arm;
    rig.Frames(4, 0.25f);
    // Frame 2's trigger starts the jump in the same frame; frames 3 and 4 move a quarter of the way each.
    EXPECT_EQ(r.seen, (std::vector<float>{0.0f, 0.0f, 1.0f, 2.0f}));
}

TEST(AnimatorTest, JointsBelowTheAnimatorArePosedAndTheSameRunHashesTheSame) {
    auto run = [] {
        Rig rig(animtest::Controller(R"({"clips": "C", "states": [{"name": "Bend", "clip": "Bend"}]})"));
        rig.Frames(1, 0.5f / 3.0f);
        rig.Frames(2, 0.5f / 3.0f);
        const glm::vec3 tip = rig.hand->GetTransform().TransformPoint({0, 1, 0});
        return std::make_pair(tip, rig.scene.StateHash());
    };
    const auto [tip, hash] = run();
    // Half way through the bend the hand has turned 45 degrees about z: its tip leans to -x.
    EXPECT_NEAR(tip.x, -std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(tip.y, 1.0f + std::sqrt(0.5f), 1e-4f);
    EXPECT_EQ(run().second, hash);
}

TEST(AnimatorTest, AnAnimatorWithoutItsJointsOrControllerDoesNothing) {
    Scene scene;
    Object& lonely = scene.CreateObject("Lonely");
    Animator& none = lonely.AddComponent<Animator>();
    Animator& noJoints = scene.CreateObject("Other").AddComponent<Animator>();
    noJoints.SetController(animtest::Controller());
    noJoints.SetBool("Walking", true);
    for (int i = 0; i < 10; ++i) scene.Frame(0.1f);
    EXPECT_EQ(none.CurrentState(), -1);
    EXPECT_EQ(noJoints.CurrentState(), 1);  // the states run all the same
}

TEST(AnimatorTest, DestroyingAJointRebindsWithoutIt) {
    Rig rig(animtest::Controller(R"({"clips": "C", "states": [{"name": "Bend", "clip": "Bend"}]})"));
    rig.Frames(2, 0.1f);
    rig.scene.Destroy(rig.hand);
    rig.Frames(2, 0.1f);  // no use of the freed joint (the sanitizer build would catch one)
    EXPECT_EQ(rig.animator->CurrentState(), 0);
}

}  // namespace
