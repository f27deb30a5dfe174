// The flying pick-up: its path against the easing and bulge formulas, the edge cases of a flight, and a
// release.
#include <gtest/gtest.h>

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Transform.h"
#include "game/entities/Weapon.h"
#include "tests/game/entities/EntitiesScene.h"

namespace {

// Each channel differs from white, so the fade from white to this tint shows up in all four, alpha
// included.
constexpr glm::vec4 kWingColor{0.2f, 0.4f, 0.8f, 0.5f};

// The members are built in this order: carrier first, then the wing two to its right and one above
// it, then the reference to the wing's weapon. The wing starts without a parent, so every flight
// also has to attach it.
class WeaponTest : public EntitiesScene {
protected:
    engine::Object& carrier = Make("Carrier", {10.0f, 5.0f, -3.0f});
    engine::Object& wing = MakeWing({12.0f, 6.0f, -3.0f});
    Weapon& weapon = *wing.GetComponent<Weapon>();

    // The weapon goes on after the body, box and colour, because it looks those parts up when it
    // is first activated. A wing made inside a test therefore needs one step before it can fly.
    engine::Object& MakeWing(glm::vec3 at) {
        engine::Object& o = Make("Wing", at);
        Body(o, /*kinematic=*/true);
        Box(o, glm::vec3(1.0f), /*trigger=*/true);
        Painted(o, kWingColor);
        o.AddComponent<Weapon>();
        return o;
    }
    void SetUp() override { Steps(1); }  // first activation: the weapon finds its parts
    glm::vec3 Local() const { return wing.GetTransform().LocalPosition(); }
};

// What the flight must do, worked out independently: the local position after each flight step.
struct Expected {
    glm::vec3 position, scale, euler;
    glm::vec4 color;
};
std::vector<Expected> ExpectedFlight(glm::vec3 lp, glm::vec3 target, float h, float v, glm::vec3 scale0,
                                     glm::vec3 scale1, glm::vec3 euler0, glm::vec3 euler1, glm::vec4 color,
                                     float duration, float step) {
    std::vector<Expected> out;
    float counter = 0.0f;  // summed in steps as the flight sums it
    for (;;) {
        // A zero duration goes straight to t = 1, which avoids dividing zero by zero. The minimum
        // holds t at 1 when the summed time passes the end.
        const double t = duration == 0.0f ? 1.0 : std::min(1.0, double(counter) / duration);
        const double s = t * t * (3.0 - 2.0 * t);
        // The bulge factor is 0 at both ends and 1 at s = 0.5, so it cannot shift the landing
        // point.
        const double k = 4.0 * s * (1.0 - s);
        glm::dvec3 p = glm::dvec3(lp) + (glm::dvec3(target) - glm::dvec3(lp)) * s;
        // The bulges act on -x and +z only, and y keeps the plain eased value. Rounding to float
        // here matters, because the next step starts from this stored value.
        lp = glm::vec3(p.x - k * v, p.y, p.z + k * h);
        // Scale, angles and colour blend from their fixed start values, so unlike the position
        // they do not build up from step to step.
        const auto mix = [s](auto a, auto b) { return a + (b - a) * static_cast<float>(s); };
        out.push_back({lp, mix(scale0, scale1), mix(euler0, euler1), mix(glm::vec4(1.0f), color)});
        // Tested after the entry is stored, so the step at t = 1 is still recorded and a zero
        // duration yields exactly one entry.
        if (!(duration > counter)) break;
        counter += step;
    }
    return out;
}

TEST_F(WeaponTest, AFlightFollowsTheEasedBulgingPathAndLandsExactlyOnItsPose) {
    const glm::vec3 start = glm::vec3(2.0f, 1.0f, 0.0f);  // the wing's offset from the carrier
    const glm::vec3 targetPos{0.0f, 2.0f, -1.0f}, targetScale{0.5f, 0.25f, 2.0f},
        targetEuler{30.0f, 90.0f, 0.0f};
    const float duration = 0.2f;  // ten steps
    weapon.FlyTo(carrier, targetPos, 3.0f, 1.5f, false, true, targetScale, targetEuler, duration);
    EXPECT_EQ(wing.GetTransform().Parent(), &carrier.GetTransform());
    EXPECT_EQ(weapon.GetState(), WeaponState::FLYING);
    EXPECT_TRUE(wing.GetComponent<engine::Rigidbody>()->IsKinematic());
    // Checked before any step has run: the body must already be out of the physics when the flight
    // begins.
    EXPECT_FALSE(wing.GetComponent<engine::Rigidbody>()->DetectCollisions());

    // The same step length as the scene's goes in, so both time sums round alike and end on the
    // same step.
    const auto expected = ExpectedFlight(start, targetPos, 3.0f, 1.5f, glm::vec3(1.0f), targetScale,
                                         glm::vec3(0.0f), targetEuler, kWingColor, duration, Step());
    ASSERT_GE(expected.size(), 11u);  // ten steps, and one more when the sum falls just short
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("flight step " + std::to_string(i + 1));
        Steps(1);
        const Expected& e = expected[i];
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(Local()[a], e.position[a], 1e-4f);
            EXPECT_NEAR(wing.GetTransform().LocalScale()[a], e.scale[a], 1e-5f);
        }
        // A quaternion and its negative are the same rotation, hence the absolute value of the dot
        // product.
        const glm::quat q = wing.GetTransform().LocalRotation(), want = engine::QuatFromEuler(e.euler);
        EXPECT_NEAR(std::abs(glm::dot(q, want)), 1.0f, 1e-5f);
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(weapon.Color()[c], e.color[c], 1e-5f);
        // The state may change on the last entry only; landing a step early or late fails here.
        EXPECT_EQ(weapon.GetState(), i + 1 < expected.size() ? WeaponState::FLYING : WeaponState::LANDED);
    }
    // The first step is at s = 0: where it started, pure white; the last one at the exact target pose.
    EXPECT_EQ(expected.front().position, start);
    EXPECT_EQ(expected.front().color, glm::vec4(1.0f));
    EXPECT_NEAR(glm::distance(weapon.Color(), kWingColor), 0.0f, 1e-6f);
    EXPECT_NEAR(glm::distance(Local(), targetPos), 0.0f, 1e-5f);

    // Landed, it rides on its carrier as a kinematic child.
    carrier.GetTransform().SetPosition({0.0f, 0.0f, 0.0f});
    // With the carrier at the origin, the world position of the wing must equal its local target.
    Steps(5);
    EXPECT_EQ(weapon.GetState(), WeaponState::LANDED);
    EXPECT_NEAR(glm::distance(wing.GetTransform().Position(), targetPos), 0.0f, 1e-4f);
}

TEST_F(WeaponTest, AFlightSwitchesOffAnAnimatorOnAChild) {
    engine::Object& posed = Make("Posed", {0.0f, 0.0f, 0.0f});
    posed.GetTransform().SetParent(&wing.GetTransform());
    auto& animator = posed.AddComponent<engine::Animator>();
    // The fixture's first step activated the weapon before this child had an animator, so the
    // lookup has to be run again by hand.
    weapon.Init();
    ASSERT_EQ(weapon.Animator(), &animator);
    EXPECT_TRUE(animator.Enabled());
    weapon.FlyTo(carrier, glm::vec3(0.0f), 0.0f, 0.0f, false, false, glm::vec3(1.0f), glm::vec3(0.0f), 0.1f);
    EXPECT_FALSE(animator.Enabled());
}

TEST_F(WeaponTest, AFlightOfNoDurationJumpsAtOnceAndLandsOnItsFirstStep) {
    // Both arc heights are 5 so that a bulge wrongly applied at t = 1 would show in the position.
    weapon.FlyTo(carrier, {1.0f, 2.0f, 3.0f}, 5.0f, 5.0f, false, true, glm::vec3(2.0f), {0.0f, 45.0f, 0.0f},
                 0.0f);
    EXPECT_EQ(Local(), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_NEAR(wing.GetTransform().LocalEulerAngles().y, 45.0f, 1e-3f);
    EXPECT_EQ(weapon.GetState(), WeaponState::FLYING);
    Steps(1);  // t = 1: no bulge, the whole way at once
    EXPECT_EQ(weapon.GetState(), WeaponState::LANDED);
    EXPECT_NEAR(glm::distance(Local(), glm::vec3(1.0f, 2.0f, 3.0f)), 0.0f, 1e-5f);
    EXPECT_EQ(wing.GetTransform().LocalScale(), glm::vec3(2.0f));
    EXPECT_NEAR(glm::distance(weapon.Color(), kWingColor), 0.0f, 1e-6f);
}

TEST_F(WeaponTest, TheBulgesFollowTheSignsOfTheArcHeightsAndNotTheLeftFlag) {
    struct Case {
        float h, v;
        bool left;
        int zSign, xBelowLine;  // the sign of z in mid-flight; whether x dips below the straight path
        const char* what;
    };
    const Case cases[] = {
        {0.0f, 0.0f, false, 0, 0, "no arcs: straight along the line"},
        {0.0f, 0.0f, true, 0, 0, "the left flag alone changes nothing"},
        {4.0f, 0.0f, false, 1, 0, "a sideways bulge towards +z"},
        {-4.0f, 0.0f, false, -1, 0, "a negative one towards -z"},
        {-4.0f, 0.0f, true, -1, 0, "the left flag does not mirror it"},
        {0.0f, 2.0f, false, 0, 1, "the second bulge towards -x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The wing starts level with the carrier in y and z, so a z other than 0 in mid-flight can
        // only come from a bulge.
        engine::Object& w = MakeWing(carrier.GetTransform().Position() + glm::vec3(4.0f, 0.0f, 0.0f));
        Steps(1);
        Weapon& wp = *w.GetComponent<Weapon>();
        wp.FlyTo(carrier, glm::vec3(0.0f), c.h, c.v, c.left, false, glm::vec3(1.0f), glm::vec3(0.0f), 0.2f);
        // The sixth step has 0.1 of 0.2 seconds on its counter, so t and s are 0.5 and the bulge
        // factor is at its peak of 1.
        for (int i = 0; i < 6; ++i) Steps(1);  // past the middle of the flight
        const glm::vec3 mid = w.GetTransform().LocalPosition();
        EXPECT_EQ(mid.z > 1e-4f ? 1 : (mid.z < -1e-4f ? -1 : 0), c.zSign);
        EXPECT_EQ(mid.y, 0.0f);
        // The same flight without arcs serves as the straight line; its entry 5 belongs to the
        // sixth step.
        const auto path =
            ExpectedFlight({4.0f, 0.0f, 0.0f}, glm::vec3(0.0f), 0.0f, 0.0f, glm::vec3(1.0f), glm::vec3(1.0f),
                           glm::vec3(0.0f), glm::vec3(0.0f), glm::vec4(1.0f), 0.2f, Step());
        EXPECT_EQ(mid.x < path[5].position.x - 1e-4f ? 1 : 0, c.xBelowLine);
        while (wp.GetState() == WeaponState::FLYING) Steps(1);
        // At s = 1 the whole remaining distance is covered, so whatever the bulges added is gone
        // on landing.
        EXPECT_NEAR(glm::length(w.GetTransform().LocalPosition()), 0.0f, 1e-5f);
        EXPECT_EQ(wp.IsArcLeft(), c.left);
        scene.DestroyImmediate(&w);
    }
}

TEST_F(WeaponTest, AReleasedPickUpFallsThroughTheFloorWithExtraGravityAndIsGoneAfterThreeSeconds) {
    weapon.FlyTo(carrier, {0.0f, 1.0f, 0.0f}, 0.0f, 0.0f, false, false, glm::vec3(1.0f), glm::vec3(0.0f),
                 0.0f);
    Steps(2);
    engine::Object& floor = Make("Floor", carrier.GetTransform().Position() - glm::vec3(0.0f, 2.0f, 0.0f));
    Box(floor, {50.0f, 1.0f, 50.0f});
    // A handle can still be asked for after the object is destroyed, when the reference would
    // dangle.
    const engine::Handle handle = wing.GetHandle();
    const glm::vec3 before = wing.GetTransform().Position();

    weapon.Release();
    EXPECT_EQ(weapon.GetState(), WeaponState::DROPPED);
    EXPECT_EQ(wing.GetTransform().Parent(), nullptr);
    EXPECT_EQ(wing.GetTransform().Position(), before);  // detached where it was
    auto& body = *wing.GetComponent<engine::Rigidbody>();
    EXPECT_FALSE(body.IsKinematic());
    EXPECT_FALSE(body.DetectCollisions());

    const int steps = 10;
    Steps(steps);
    // Each step adds the engine's gravity for one step and 2.5 of its own.
    EXPECT_NEAR(body.Velocity().y, -steps * (9.81f * Step() + 2.5f), 0.05f);
    Steps(40);
    EXPECT_LT(wing.GetTransform().Position().y, floor.GetTransform().Position().y - 10.0f);

    // Adding a half rounds to the nearest step, where plain truncation could lose one when the
    // float quotient falls just below a whole number.
    const int total = static_cast<int>(Weapon::DropLifetime / Step() + 0.5f);
    // Fifty steps have already run, so this stops two short of the lifetime, and the three that
    // follow go one past it.
    Steps(total - 50 - 2);
    EXPECT_NE(scene.Get(handle), nullptr);
    Steps(3);
    EXPECT_EQ(scene.Get(handle), nullptr);
}

TEST_F(WeaponTest, APlayerItBumpsIntoNoLongerCollidesWithItOtherObjectsStill) {
    weapon.EnableWeapon();
    auto& body = *wing.GetComponent<engine::Rigidbody>();
    EXPECT_FALSE(body.IsKinematic());
    EXPECT_TRUE(body.DetectCollisions());
    // A trigger only overlaps; the box must be solid for a real contact to happen.
    wing.GetComponent<engine::BoxCollider>()->SetIsTrigger(false);
    body.SetUseGravity(false);
    const auto& own = *wing.GetComponent<engine::BoxCollider>();
    struct Case {
        const char* tag;
        bool ignored;
    };
    // Both boxes overlap from the start, so contact comes within two steps and only the tag
    // decides whether the pair is ignored.
    for (const Case c : {Case{"Player", true}, Case{"Platform", false}}) {
        SCOPED_TRACE(c.tag);
        engine::Object& other =
            Make(c.tag, wing.GetTransform().Position() + glm::vec3(0.0f, 0.0f, 0.8f), c.tag);
        const auto& theirs = Box(other, glm::vec3(1.0f));
        Steps(2);
        EXPECT_EQ(world.IsIgnoringCollision(own, theirs), c.ignored);
        scene.DestroyImmediate(&other);
        // The contact may have pushed the wing, so its speed and place are put back for the next
        // case.
        body.SetVelocity(glm::vec3(0.0f));
        wing.GetTransform().SetPosition({12.0f, 6.0f, -3.0f});
    }
}

}  // namespace
