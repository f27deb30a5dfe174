// The animation manager's frame walk, its timing and branches, and its camera operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/ColliderShapes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "engine/ui/RegisterUIComponents.h"
#include "engine/ui/Text.h"
#include "game/fx/AnimationManager.h"

namespace {

// Each test gets a fresh scene with a tagged camera rig and one manager. Time moves only through
// scene.Frame(dt), so an expected value can be worked out from the number of frames and their
// length. The tests start an animation, step the frames and read the result from the animated
// object or from Animations().
class AnimationManagerTest : public ::testing::Test {
protected:
    // Must stay the first member: the initialisers below create their objects in it, and members
    // are built in the order they are declared.
    engine::Scene scene;
    engine::Object& rigObject = scene.CreateObject("VCAM");
    engine::VirtualCamera& rig = rigObject.AddComponent<engine::VirtualCamera>();
    AnimationManager& manager = scene.CreateObject("AnimationManager").AddComponent<AnimationManager>();

    void SetUp() override {
        rigObject.SetTag("VCAM");
        scene.Frame(0.0f);  // first activation: the manager finds the rig
    }
    void Walk(int frames, float dt) {
        for (int i = 0; i < frames; ++i) scene.Frame(dt);
    }
};

TEST_F(AnimationManagerTest, TimerCountsFramesAndRunsOneWalkAfterReachingItsDuration) {
    int runs = 0;
    manager.RunAfterSomeTime(manager, 1.0f, [&] { ++runs; });
    const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (float counter : expected) {
        scene.Frame(0.25f);
        // An assert, because the next line indexes the list and must not run on an empty one.
        ASSERT_EQ(manager.Animations().size(), 1u);
        EXPECT_FLOAT_EQ(manager.Animations()[0].timeCounter, counter);
        EXPECT_EQ(runs, 0);
    }
    scene.Frame(0.25f);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(manager.Animations().empty());
}

// The first callback adds to the list while the walk is going through it, so the walk has to cope
// with a growing list. The new record goes to the end, behind "second", and with a duration of
// zero it is finished within the same frame.
TEST_F(AnimationManagerTest, RecordsAppendedByACallbackRunInTheSameWalk) {
    std::vector<std::string> order;
    manager.RunAfterSomeTime(manager, 0.0f, [&] {
        order.push_back("first");
        manager.RunAfterSomeTime(manager, 0.0f, [&] { order.push_back("appended"); });
    });
    manager.RunAfterSomeTime(manager, 0.0f, [&] { order.push_back("second"); });
    scene.Frame(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "appended"}));
    EXPECT_TRUE(manager.Animations().empty());
}

// Four steps of 0.25 s bring the progress to 1, where the scale is compared without a tolerance.
// The callback belongs to the fifth frame, so code in it can count on the final scale being in
// place.
TEST_F(AnimationManagerTest, ScaleReachesItsTargetExactlyAndCompletesOneFrameLater) {
    engine::Object& ring = scene.CreateObject("Ring");
    bool done = false;
    manager.AnimateScale(&ring, {2, 2, 2}, 1.0f, [&] { done = true; });
    Walk(4, 0.25f);
    EXPECT_EQ(ring.GetTransform().LocalScale(), glm::vec3(2, 2, 2));
    EXPECT_FALSE(done);
    scene.Frame(0.25f);
    EXPECT_TRUE(done);
}

// The curve is 3t² - 2t³. At t = 0.25 it gives 0.1875 - 0.03125 = 0.15625, so 15.625 of 100 units;
// at t = 0.5 it gives exactly half.
TEST_F(AnimationManagerTest, PlainMoveFollowsTheSmoothstep) {
    engine::Object& o = scene.CreateObject("Mover");
    manager.AnimatePosition(&o, {100, 0, 0}, 1.0f);
    scene.Frame(0.25f);
    EXPECT_FLOAT_EQ(o.GetTransform().LocalPosition().x, 15.625f);
    scene.Frame(0.25f);
    EXPECT_FLOAT_EQ(o.GetTransform().LocalPosition().x, 50.0f);
}

TEST_F(AnimationManagerTest, FollowMoveHurriesTowardsTheTargetAndNeverOvershoots) {
    engine::Object& o = scene.CreateObject("Chaser");
    engine::Object& goal = scene.CreateObject("Goal");
    goal.GetTransform().SetLocalPosition({10, 0, 0});
    manager.AnimatePosition(&o, &goal, {0, 0, 0}, 1.0f);
    // Speed = distance from the start / time left: 10 / 0.75, then 10 / 0.5, then 10 / 0.25 per second.
    scene.Frame(0.25f);
    EXPECT_NEAR(o.GetTransform().LocalPosition().x, 10.0f / 3.0f, 1e-4f);
    scene.Frame(0.25f);
    EXPECT_NEAR(o.GetTransform().LocalPosition().x, 10.0f / 3.0f + 5.0f, 1e-4f);
    scene.Frame(0.25f);  // a 10-unit step would pass the goal: it stops on it
    EXPECT_EQ(o.GetTransform().LocalPosition(), glm::vec3(10, 0, 0));
    // Once the followed object is gone it falls back to the plain move towards zero.
    scene.DestroyImmediate(&goal);
    // This fourth frame brings the counter to the full second, so the plain move is at its end and
    // lands exactly on the {0, 0, 0} given as the position.
    scene.Frame(0.25f);
    EXPECT_EQ(o.GetTransform().LocalPosition(), glm::vec3(0, 0, 0));
}

// Each step has to take the image's current colour and replace its alpha alone. Writing back a
// colour remembered from the start would undo the change from red to green made between the two
// frames. Alpha goes from 0 to 1, so halfway it is 0.5.
TEST_F(AnimationManagerTest, OpacityChangesOnlyTheAlpha) {
    engine::Object& o = scene.CreateObject("Icon");
    auto& image = o.AddComponent<engine::Image>();
    image.SetColor({1, 0, 0, 0});
    manager.AnimateOpacity(&o, 1.0f, 1.0f);
    scene.Frame(0.25f);
    image.SetColor({0, 1, 0, image.Color().a});  // recoloured by other code meanwhile
    scene.Frame(0.25f);
    EXPECT_EQ(image.Color(), glm::vec4(0, 1, 0, 0.5f));
}

TEST_F(AnimationManagerTest, RotationVelocityTextOpacityAndPitchFollowTheSmoothstep) {
    engine::RegisterUIComponents();  // the text's font loader
    engine::Object& spinner = scene.CreateObject("Spinner");
    engine::Object& mover = scene.CreateObject("Mover");
    mover.AddComponent<engine::SphereCollider>();
    auto& body = mover.AddComponent<engine::Rigidbody>();
    body.SetUseGravity(false);
    engine::Object& label = scene.CreateObject("Label");
    auto& text = label.AddComponent<engine::Text>();
    text.SetColor({1, 1, 1, 0});
    engine::Object& speaker = scene.CreateObject("Speaker");
    auto& source = speaker.AddComponent<engine::AudioSource>();
    scene.Frame(0.0f);
    manager.AnimateRotation(&spinner, {0, 90, 0}, 1.0f);
    manager.AnimateVelocity(&mover, &body, {10, 0, 0}, 1.0f);
    manager.AnimateTextOpacity(&label, 1.0f, 1.0f);
    manager.AnimateSoundPitch(&source, 2.0f, 1.0f);
    scene.Frame(0.25f);  // a quarter of the way: the smoothstep gives 0.15625
    constexpr float quarter = 0.15625f;
    EXPECT_NEAR(spinner.GetTransform().EulerAngles().y, 90.0f * quarter, 1e-3f);
    EXPECT_NEAR(body.Velocity().x, 10.0f * quarter, 1e-4f);
    EXPECT_NEAR(text.Color().a, quarter, 1e-5f);
    // The pitch starts from the source's own 1, not from 0, so a quarter of the time gives 1 +
    // 0.15625 on the way to 2.
    EXPECT_NEAR(source.Pitch(), 1.0f + quarter, 1e-5f);
    Walk(3, 0.25f);
    EXPECT_NEAR(spinner.GetTransform().EulerAngles().y, 90.0f, 1e-3f);
    EXPECT_NEAR(body.Velocity().x, 10.0f, 1e-4f);
    EXPECT_FLOAT_EQ(text.Color().a, 1.0f);
    EXPECT_FLOAT_EQ(source.Pitch(), 2.0f);
}

// The last argument picks the clock a timer counts on. Twenty frames of 0.1 s make 2 s of unscaled
// time, well past the 0.5 s duration, while the scaled timer gains nothing at time scale 0.
TEST_F(AnimationManagerTest, ScaledAndUnscaledClocksAtTimeScaleZero) {
    int scaled = 0, unscaled = 0;
    manager.RunAfterSomeTime(manager, 0.5f, [&] { ++scaled; });
    manager.RunAfterSomeTime(
        manager, 0.5f, [&] { ++unscaled; }, true);
    scene.GetTime().timeScale = 0.0f;
    Walk(20, 0.1f);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(unscaled, 1);
}

// A timer of zero duration would run on the first frame, so no run in three frames shows that the
// whole walk is held back. The limit is strict: 1.5 s stops the walk, 1.0 s does not.
TEST_F(AnimationManagerTest, NothingAdvancesWhileTheFixedStepIsOverOneSecond) {
    int runs = 0;
    manager.RunAfterSomeTime(manager, 0.0f, [&] { ++runs; });
    scene.GetTime().fixedDeltaTime = 1.5f;
    Walk(3, 0.1f);
    EXPECT_EQ(runs, 0);
    scene.GetTime().fixedDeltaTime = 1.0f;  // exactly one second still runs
    scene.Frame(0.1f);
    EXPECT_EQ(runs, 1);
}

// Losing the target does not cancel the record. The counter stands at 0.25 when the ring's object
// goes, reaches 0.5 on the next frame, and the callback follows one frame later; the last frame is
// spare. Callbacks of such animations must therefore not count on the object.
TEST_F(AnimationManagerTest, RecordOfADestroyedObjectKeepsCountingAndStillCallsBack) {
    engine::Object& o = scene.CreateObject("Doomed");
    bool done = false;
    manager.AnimateScale(&o, {3, 3, 3}, 0.5f, [&] { done = true; });
    scene.Frame(0.25f);
    scene.DestroyImmediate(&o);
    Walk(3, 0.25f);
    EXPECT_TRUE(done);
}

// The first argument of RunAfterSomeTime is the owner that the callback depends on. The timer
// owned by the panel's image runs out without its call, while the one owned by the living rig,
// with the same duration, still calls back.
TEST_F(AnimationManagerTest, ATimerWhoseOwnerIsDestroyedDropsItsCallback) {
    engine::Object& panel = scene.CreateObject("Panel");
    const engine::Image& owner = panel.AddComponent<engine::Image>();
    int dropped = 0, kept = 0;
    manager.RunAfterSomeTime(owner, 0.5f, [&] { ++dropped; });
    manager.RunAfterSomeTime(rig, 0.5f, [&] { ++kept; });
    scene.Frame(0.25f);
    scene.Destroy(&panel);
    Walk(3, 0.25f);
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(kept, 1);
    EXPECT_TRUE(manager.Animations().empty()) << "the dropped timer still ends";
}

TEST_F(AnimationManagerTest, CameraOperations) {
    // First activation snapped the rig to the default framing.
    EXPECT_EQ(rig.Body().followOffset, glm::vec3(15.5f, 50, -20));
    EXPECT_EQ(rig.Aim().trackedObjectOffset, glm::vec3(348, -195, 75));

    manager.SetCameraOffset({1, 2, 3});
    // Written directly to the rig so that a change by the next call would show: a zero offset
    // brings the follow offset back to the default framing but leaves the aim alone.
    rig.Aim().trackedObjectOffset = {1, 1, 1};
    manager.SetCameraOffset({0, 0, 0});
    EXPECT_EQ(rig.Body().followOffset, glm::vec3(15.5f, 50, -20));
    EXPECT_EQ(rig.Aim().trackedObjectOffset, glm::vec3(1, 1, 1));

    // A running move overwrites a Reset on each of its remaining steps.
    manager.AnimateCamera({0, 100, 0}, {0, 0, 0}, 1.0f);
    Walk(2, 0.25f);
    // Halfway from the default height of 50 to 100.
    EXPECT_FLOAT_EQ(rig.Body().followOffset.y, 75.0f);
    manager.Reset();
    EXPECT_EQ(rig.Body().followOffset, glm::vec3(15.5f, 50, -20));
    Walk(2, 0.25f);
    // Reset does not end the running move. Its last step, at progress 1, writes the target itself,
    // so the move wins over the default framing.
    EXPECT_EQ(rig.Body().followOffset, glm::vec3(0, 100, 0));

    manager.StartShakeCam(2.0f);
    EXPECT_FLOAT_EQ(rig.Noise().amplitudeGain, 1.7f);
    EXPECT_FLOAT_EQ(rig.Noise().frequencyGain, 0.025f);
    manager.StopShakeCam();
    EXPECT_EQ(rig.Noise().amplitudeGain, 0.0f);
    EXPECT_EQ(rig.Noise().frequencyGain, 0.0f);
}

// Without a rig the camera calls must return quietly, yet a timed one still makes its record. The
// 0.5 s are counted in two frames and the third removes the record, as with other animations.
TEST(AnimationManagerWithoutRigTest, CameraOperationsDoNothingWithoutARig) {
    engine::Scene scene;
    auto Walk = [&](int frames, float dt) {
        for (int i = 0; i < frames; ++i) scene.Frame(dt);
    };
    auto& manager = scene.CreateObject("AnimationManager").AddComponent<AnimationManager>();
    scene.Frame(0.0f);
    manager.SetCameraOffset({1, 1, 1});
    manager.StartShakeCam(1.0f);
    manager.ResetCamera(0.5f);  // still a record that counts its time
    EXPECT_EQ(manager.Animations().size(), 1u);
    Walk(3, 0.25f);
    EXPECT_TRUE(manager.Animations().empty());
}

}  // namespace
