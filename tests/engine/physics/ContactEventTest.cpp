// Contact events: when they begin and end, who hears them, and callbacks that tear things down.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/Broadphase.h"
#include "tests/engine/physics/PhysicsTestScene.h"

namespace physics_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr float kTrackSpeed = 26.75f;

// A unit trigger box slides along -x through a ball of radius 1 (0.5 scaled by 2). A body driven by
// its velocity is detected where it stood before the step; one moved by code where code put it.
class TriggerSweep : public PhysicsScene, public ::testing::WithParamInterface<bool> {};

TEST_P(TriggerSweep, EntersAndLeavesOnceAtTheStepsTheGeometryPredicts) {
    const bool movedByCode = GetParam();
    engine::Object& ball = Make("Ball", {0, 0, 0});
    ball.GetTransform().SetLocalScale(2.0f);
    Sphere(ball, 0.5f);
    Body(ball, /*kinematic=*/true);
    Record(ball);

    engine::Object& ring = Make("Ring", {10, 0, 0});
    Box(ring, glm::vec3(1.0f), /*trigger=*/true);
    Record(ring);
    if (movedByCode) {
        Body(ring, /*kinematic=*/true);
        ring.AddComponent<Mover>().velocity = {-kTrackSpeed, 0, 0};
    } else {
        Body(ring, /*kinematic=*/false, /*gravity=*/false).SetVelocity({-kTrackSpeed, 0, 0});
    }

    // Touching while the centres are at most 1 + 0.5 apart along x.
    const double dt = scene.GetTime().fixedDeltaTime;
    const int lag = movedByCode ? 0 : 1;
    int enter = 0, exit = 0;
    for (int k = 1; k < 60 && exit == 0; ++k) {
        const bool touching = std::abs(10.0 - kTrackSpeed * dt * (k - lag)) <= 1.5;
        if (touching && enter == 0) enter = k;
        if (!touching && enter != 0) exit = k;
    }
    ASSERT_GT(enter, 1);

    Step(60);
    const std::string in = std::to_string(enter), out = std::to_string(exit);
    EXPECT_THAT(LogOf("Ball"), ElementsAre(in + " Ball trigger+ Ring", out + " Ball trigger- Ring"));
    EXPECT_THAT(LogOf("Ring"), ElementsAre(in + " Ring trigger+ Ball", out + " Ring trigger- Ball"));
    EXPECT_NEAR(ring.GetTransform().Position().x, 10.0 - kTrackSpeed * dt * 60, 1e-3);
    EXPECT_EQ(ball.GetTransform().Position(), glm::vec3(0.0f));
}

INSTANTIATE_TEST_SUITE_P(Bodies, TriggerSweep, ::testing::Values(false, true),
                         [](const auto& test) { return test.param ? "MovedByCode" : "VelocityDriven"; });

// A ball that code moves up and down over a static floor: one begin per landing, none while it rests.
TEST_F(PhysicsScene, BallMovedByCodeBeginsOneCollisionPerLanding) {
    engine::Object& floor = Make("Floor", {0, -0.5f, 0});
    Box(floor, {20, 1, 20});
    Record(floor);
    engine::Object& ball = Make("Ball", {0, 3, 0});
    Sphere(ball, 0.5f);
    Body(ball, /*kinematic=*/true);
    Record(ball);

    int landings = 0;
    for (int bounce = 0; bounce < 3; ++bounce) {
        for (float y = 3.0f; y > 0.45f; y -= 0.25f) {
            ball.GetTransform().SetPosition({0, y, 0});
            Step();
        }
        ++landings;
        for (int rest = 0; rest < 10; ++rest) {
            ball.GetTransform().SetPosition({0, 0.45f - 0.005f * (rest % 2), 0});  // pressed into the floor
            Step();
        }
        ball.GetTransform().SetPosition({0, 3, 0});
        Step();
    }

    int begins = 0, ends = 0;
    for (const auto& line : LogOf("Ball")) {
        begins += line.find("collision+ Floor") != std::string::npos;
        ends += line.find("collision- Floor") != std::string::npos;
    }
    EXPECT_EQ(begins, landings);
    EXPECT_EQ(ends, landings);
    EXPECT_EQ(LogOf("Floor").size(), 2u * landings);
}

// A dynamic ball dropped on the floor settles; the resting contact flickers around zero distance
// without ending.
TEST_F(PhysicsScene, RestingDynamicContactBeginsOnceAndHolds) {
    engine::Object& floor = Make("Floor", {0, -0.5f, 0});
    Box(floor, {20, 1, 20});
    engine::Object& ball = Make("Ball", {0, 1.5f, 0});
    Sphere(ball, 0.5f);
    Body(ball, /*kinematic=*/false);
    Record(ball);

    Step(300);
    ASSERT_EQ(LogOf("Ball").size(), 1u);
    EXPECT_NE(LogOf("Ball")[0].find("Ball collision+ Floor"), std::string::npos);
    EXPECT_NEAR(ball.GetTransform().Position().y, 0.5f, 0.05f);
}

// More resting contacts than the world's pools hold at start: every one still begins once and holds.
TEST_F(PhysicsScene, ContactsBeyondThePoolsStillBeginOnceAndHold) {
    engine::Object& floor = Make("Floor", {0, -0.5f, 0});
    Box(floor, {60, 1, 60});
    constexpr int kSide = 18;  // 324 balls, each apart from the others
    std::vector<engine::Object*> balls;
    for (int i = 0; i < kSide * kSide; ++i) {
        engine::Object& ball = Make("Ball" + std::to_string(i),
                                    {1.5f * float(i % kSide) - 13, 1.0f, 1.5f * float(i / kSide) - 13});
        Sphere(ball, 0.5f);
        Body(ball, /*kinematic=*/false);
        Record(ball);
        balls.push_back(&ball);
    }
    Step(150);
    for (const engine::Object* ball : balls) {
        SCOPED_TRACE(ball->Name());
        ASSERT_EQ(LogOf(ball->Name()).size(), 1u);
        EXPECT_NE(LogOf(ball->Name())[0].find("collision+ Floor"), std::string::npos);
        EXPECT_NEAR(ball->GetTransform().Position().y, 0.5f, 0.05f);
    }
}

// Colliders on the children of one body report their own objects, and the body's object hears too.
// An ignored pair says nothing while the other half of the same body still does.
TEST_F(PhysicsScene, ChildCollidersOfOneBodyReportApartAndIgnoredPairsStaySilent) {
    engine::Object& tube = Make("Tube", {6, 0, 0});
    Body(tube, /*kinematic=*/true);
    tube.AddComponent<Mover>().velocity = {-kTrackSpeed, 0, 0};
    Record(tube);
    engine::Object& left = Make("Left", {0, 0, -1}, &tube.GetTransform());
    Box(left, {1, 1, 1.8f}, /*trigger=*/true);
    Record(left);
    engine::Object& right = Make("Right", {0, 0, 1}, &tube.GetTransform());
    auto& rightBox = Box(right, {1, 1, 1.8f}, /*trigger=*/true);
    Record(right);

    engine::Object& ballA = Make("BallA", {0, 0, -1});
    Sphere(ballA, 0.4f);
    Body(ballA, /*kinematic=*/true);
    Record(ballA);
    engine::Object& ballB = Make("BallB", {0, 0, 1});
    auto& ballBSphere = Sphere(ballB, 0.4f);
    Body(ballB, /*kinematic=*/true);
    Record(ballB);
    world.IgnoreCollision(ballBSphere, rightBox);

    Step(40);
    ASSERT_EQ(LogOf("BallA").size(), 2u);
    EXPECT_NE(LogOf("BallA")[0].find("BallA trigger+ Left"), std::string::npos);
    EXPECT_NE(LogOf("BallA")[1].find("BallA trigger- Left"), std::string::npos);
    EXPECT_EQ(LogOf("Left").size(), 2u);
    ASSERT_EQ(LogOf("Tube").size(), 2u);
    EXPECT_NE(LogOf("Tube")[0].find("Tube trigger+ BallA"), std::string::npos);
    EXPECT_THAT(LogOf("BallB"), IsEmpty());
    EXPECT_THAT(LogOf("Right"), IsEmpty());
    EXPECT_TRUE(world.IsIgnoringCollision(rightBox, ballBSphere));
}

TEST_F(PhysicsScene, IgnoredPairPassesThroughWhileOthersStillCollide) {
    engine::Object& floor = Make("Floor", {0, -0.5f, 0});
    auto& floorBox = Box(floor, {20, 1, 20});
    engine::Object& ghost = Make("Ghost", {-2, 1, 0});
    auto& ghostSphere = Sphere(ghost, 0.5f);
    Body(ghost, /*kinematic=*/false);
    Record(ghost);
    engine::Object& ball = Make("Ball", {2, 1, 0});
    Sphere(ball, 0.5f);
    Body(ball, /*kinematic=*/false);
    Record(ball);
    engine::IgnoreCollision(ghostSphere, floorBox);

    Step(100);
    EXPECT_LT(ghost.GetTransform().Position().y, -5.0f);
    EXPECT_NEAR(ball.GetTransform().Position().y, 0.5f, 0.05f);
    EXPECT_THAT(LogOf("Ghost"), IsEmpty());
    EXPECT_EQ(LogOf("Ball").size(), 1u);
}

// A pair that can push nothing and that nobody would hear about is never tested shape against shape;
// it is as soon as a listener arrives, and its contact points go when the listener goes. A body that
// falls onto the floor still lands when neither side listens.
TEST_F(PhysicsScene, PairsNobodyHearsSkipTheNarrowPhaseUntilSomeoneListens) {
    engine::Object& floor = Make("Floor", {0, -0.5f, 0});
    Box(floor, {20, 1, 20});
    engine::Object& ring = Make("Ring", {0, 0, 0});
    Box(ring, {1, 2, 1}, /*trigger=*/true);
    Body(ring, /*kinematic=*/true);
    engine::Object& crate = Make("Crate", {3, 0, 0});
    Box(crate, {1, 2, 1});
    Body(crate, /*kinematic=*/true);
    engine::Object& rock = Make("Rock", {-3, 2, 0});
    Sphere(rock, 0.5f);
    Body(rock, /*kinematic=*/false);
    const auto manifolds = [this] { return world.BulletWorld().getDispatcher()->getNumManifolds(); };

    Step(120);
    EXPECT_NEAR(rock.GetTransform().Position().y, 0.5f, 0.05f);
    EXPECT_EQ(manifolds(), 1);  // the rock on the floor only
    EXPECT_EQ(world.ContactCount(), 1u);

    Recorder& listener = Record(ring);
    Step();
    EXPECT_THAT(LogOf("Ring"), ElementsAre("121 Ring trigger+ Floor"));
    EXPECT_EQ(manifolds(), 2);

    scene.Destroy(&listener);
    Step(2);
    EXPECT_EQ(manifolds(), 1);
    EXPECT_EQ(world.ContactCount(), 1u);
    EXPECT_EQ(LogOf("Ring").size(), 1u);
}

// A body without colliders can pair with nothing, so it moves outside the broadphase tree; with a
// collider it joins the tree and lands on the floor like any other body.
TEST_F(PhysicsScene, ABodyWithoutCollidersFallsOutsideTheTreeUntilItGetsOne) {
    engine::Object& floor = Make("Floor", {0, -0.5f, 0});
    Box(floor, {20, 1, 20});
    engine::Object& rock = Make("Rock", {0, 3, 0});
    Body(rock, /*kinematic=*/false);
    Record(rock);
    const auto* broadphase = dynamic_cast<const engine::Broadphase*>(world.BulletWorld().getBroadphase());
    ASSERT_NE(broadphase, nullptr);

    Step(10);
    EXPECT_EQ(broadphase->PairlessCount(), 1u);
    EXPECT_LT(rock.GetTransform().Position().y, 2.9f);

    Sphere(rock, 0.5f);
    Step(200);
    EXPECT_EQ(broadphase->PairlessCount(), 0u);
    EXPECT_NEAR(rock.GetTransform().Position().y, 0.5f, 0.05f);
    ASSERT_EQ(LogOf("Rock").size(), 1u);
    EXPECT_NE(LogOf("Rock")[0].find("Rock collision+ Floor"), std::string::npos);
}

// What the first side to hear a begin does in its callback, and what everyone hears then. "First" has two
// recorders (the first one reacts); "Second" has one.
struct TeardownCase {
    const char* name;
    std::function<void(engine::Scene&, engine::Object& self, engine::Object& other)> act;
    std::vector<std::string> expected;
};
void PrintTo(const TeardownCase& c, std::ostream* os) {
    *os << c.name;
}

class CallbackTeardown : public PhysicsScene, public ::testing::WithParamInterface<TeardownCase> {};

TEST_P(CallbackTeardown, BothSidesAreCheckedAgainAfterEveryCall) {
    engine::Object& first = Make("First", {0, 0, 0});
    Sphere(first, 0.5f);
    Body(first, /*kinematic=*/true);
    Recorder& reacting = Record(first);
    Record(first);
    engine::Object& second = Make("Second", {0.5f, 0, 0});
    Box(second, glm::vec3(1.0f), /*trigger=*/true);
    Body(second, /*kinematic=*/true);
    Record(second);

    reacting.react = [this, &first](const std::string& kind, engine::Object& other) {
        if (kind == "trigger+") GetParam().act(scene, first, other);
    };
    Step(3);
    EXPECT_EQ(log, GetParam().expected);
}

const std::string kEnter = "1 First trigger+ Second", kExit = "1 First trigger- Second";

INSTANTIATE_TEST_SUITE_P(
    Actions, CallbackTeardown,
    ::testing::Values(
        // The other side is destroyed at the end of the step: it hears nothing; the first side hears the
        // end once it is gone.
        TeardownCase{"DestroyOther",
                     [](engine::Scene& s, engine::Object&, engine::Object& o) { s.Destroy(&o); },
                     {kEnter, kEnter, kExit, kExit}},
        // Destroyed at once, inside the callback: the end comes at once, and the second recorder is not
        // handed a dead collider.
        TeardownCase{"DestroyOtherNow",
                     [](engine::Scene& s, engine::Object&, engine::Object& o) { s.DestroyImmediate(&o); },
                     {kEnter, kExit, kExit}},
        TeardownCase{"DisableOtherCollider",
                     [](engine::Scene&, engine::Object&, engine::Object& o) {
                         o.GetComponent<engine::Collider>()->SetEnabled(false);
                     },
                     {kEnter, kExit, kExit}},
        // The side that leaves hears nothing more, and the other side hears no begin from it.
        TeardownCase{"DestroySelf",
                     [](engine::Scene& s, engine::Object& self, engine::Object&) { s.Destroy(&self); },
                     {kEnter}},
        TeardownCase{"DisableOwnCollider",
                     [](engine::Scene&, engine::Object& self, engine::Object&) {
                         self.GetComponent<engine::Collider>()->SetEnabled(false);
                     },
                     {kEnter}},
        TeardownCase{"DeactivateOther",
                     [](engine::Scene&, engine::Object&, engine::Object& o) { o.SetActive(false); },
                     {kEnter, kExit, kExit}}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace physics_test
