#include <gtest/gtest.h>

#include "game/player/CharMovement.h"
#include "tests/game/core/GameFixture.h"

namespace {

TEST(SteeredZ, DragStepsAreClampedAndTheBallStaysOnTheTrack) {
    struct Case {
        float z, drag, expected;
        const char* what;
    };
    // A 0.02 s step moves the ball by 0.2 of the steer towards its target.
    const Case cases[] = {
        {0.0f, 10.0f, -1.0f, "10 px right: steer 7 clamped to 5, towards -z"},
        {0.0f, -4.0f, 0.56f, "4 px left: steer -2.8"},
        {14.0f, -100.0f, 14.2f, "far left near the edge: the target is 15"},
        {15.0f, -100.0f, 15.0f, "at the edge: no further"},
        {-15.0f, 100.0f, -15.0f, "at the other edge"},
        {3.0f, 0.0f, 3.0f, "no drag: stays"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(CharMovement::SteeredZ(c.z, c.drag, 0.7f, 15.0f, 0.02f), c.expected, 1e-5f);
    }
    // A step longer than a tenth of a second reaches the target at once, never beyond it.
    EXPECT_FLOAT_EQ(CharMovement::SteeredZ(0.0f, -4.0f, 0.7f, 15.0f, 0.5f), 2.8f);
}

using Steering = GameFixture;

TEST_F(Steering, DraggingMovesTheBallOnlySidewaysAndAReleaseEndsTheDrag) {
    Launch();
    StartLevel();
    auto* movement = Ball().GetComponent<CharMovement>();
    const glm::vec3 before = Ball().GetTransform().Position();
    Press({360.0f, 700.0f});
    for (int i = 0; i < 30; ++i) {
        Pointer().PushPointer(engine::PointerAction::Move,
                              {360.0f + 4.0f * static_cast<float>(i + 1), 700.0f});
        Frames(1);
    }
    const glm::vec3 after = Ball().GetTransform().Position();
    EXPECT_LT(after.z, before.z - 5.0f);  // dragged right: towards -z
    EXPECT_FLOAT_EQ(after.x, before.x);
    EXPECT_GE(after.z, -15.0f);

    Release({480.0f, 700.0f});
    EXPECT_EQ(movement->TouchPosition(), glm::vec2(0.0f));
    EXPECT_EQ(movement->TouchStartPosition(), glm::vec2(0.0f));
    // Without a press seen again, a held pointer does not steer.
    const float z = Ball().GetTransform().Position().z;
    Pointer().PushPointer(engine::PointerAction::Move, {100.0f, 700.0f});
    Frames(5);
    EXPECT_FLOAT_EQ(Ball().GetTransform().Position().z, z);
}

TEST_F(Steering, APressInAFrameWithoutAPhysicsStepStillStartsADrag) {
    Launch();
    StartLevel();
    Release({360.0f, 700.0f});
    const float z = Ball().GetTransform().Position().z;
    // The press lands in a frame too short for a physics step (right after one, so the accumulator is
    // empty); the next step must still see it.
    const uint64_t steps = scene->GetTime().fixedStepCount;
    while (scene->GetTime().fixedStepCount == steps) scene->Frame(0.001f);
    Pointer().PushPointer(engine::PointerAction::Down, {360.0f, 700.0f});
    scene->Frame(0.001f);  // the press applies at this frame's start, with no step
    ASSERT_EQ(scene->GetTime().fixedStepCount, steps + 1);
    for (int i = 0; i < 10; ++i) {
        Pointer().PushPointer(engine::PointerAction::Move, {300.0f - 10.0f * static_cast<float>(i), 700.0f});
        Frames(1);
    }
    EXPECT_TRUE(Ball().GetComponent<CharMovement>()->IsTouching());
    EXPECT_GT(Ball().GetTransform().Position().z, z + 1.0f);  // dragged left: towards +z
}

}  // namespace
