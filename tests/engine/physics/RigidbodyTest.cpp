// Rigid bodies: gravity and the fixed step, frozen axes, kinematic and collision-detection flags,
// transforms moved by code, scale, and the properties read from scene files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "tests/engine/physics/PhysicsTestScene.h"

namespace physics_test {
namespace {

using ::testing::IsEmpty;

// Free fall follows Bullet's integration exactly: v += g dt, then x += v dt, once per fixed step, at any
// frame rate that gives the same number of steps.
TEST_F(PhysicsScene, FreeFallTakesOnlyFixedStepsWhateverTheFrameRate) {
    engine::Object& a = Make("A", {0, 10, 0});
    Sphere(a, 0.5f);
    Body(a, false);
    // Frames of exactly one fixed step give 50 steps here, while the scene below gets there in 20
    // longer frames. Equal step counts are what make the two end poses comparable.
    Step(50);

    // The fixture's helpers build into its own scene, so the second one is put together by hand.
    // Its sphere keeps the default radius, which makes no difference to a body falling through
    // empty space.
    engine::Scene other;
    engine::Object& b = other.CreateObject("B");
    b.GetTransform().SetPosition({0, 10, 0});
    b.AddComponent<engine::SphereCollider>();
    b.AddComponent<engine::Rigidbody>();
    for (int i = 0; i < 20; ++i) other.Frame(0.05f);  // 2.5 steps a frame, 50 in all

    const double dt = scene.GetTime().fixedDeltaTime;
    const int n = 50;
    ASSERT_EQ(world.StepCount(), 50u);
    ASSERT_EQ(other.Service<engine::PhysicsWorld>().StepCount(), 50u);
    // Velocity changes before position, so step k moves the body by g dt² k and the steps add up
    // to n(n+1)/2. With dt = 0.02 and n = 50 the drop is 9.81 * 0.0004 * 1275 = 5.003, leaving y
    // near 4.997.
    EXPECT_NEAR(a.GetTransform().Position().y, 10.0 - 9.81 * dt * dt * n * (n + 1) / 2, 1e-3);
    EXPECT_NEAR(a.GetComponent<engine::Rigidbody>()->Velocity().y, -9.81 * dt * n, 1e-3);
    // Exact equality is meant: both bodies take the same 50 steps of the same length, so even the
    // rounding agrees. A step sized by the frame would break this.
    EXPECT_EQ(a.GetTransform().Position(), b.GetTransform().Position());
    EXPECT_EQ(world.Gravity(), glm::vec3(0, -9.81f, 0));
}

TEST_F(PhysicsScene, FrozenAxesStayFrozenUnderVelocitiesSetByCode) {
    using C = engine::RigidbodyConstraints;
    engine::Object& o = Make("Body", {1, 5, 2});
    Box(o, glm::vec3(1.0f));
    engine::Rigidbody& body = Body(o, false);
    // Y movement and X and Z rotation are locked before any velocity is given, so the calls below
    // have to drop their locked parts while the free parts still get through.
    body.SetConstraints(C::FreezePositionY | C::FreezeRotationX | C::FreezeRotationZ);
    body.SetVelocity({2, 5, -1});
    body.AddForce({0, 3, 1}, engine::ForceMode::VelocityChange);
    body.AddForce({0, 30, 0}, engine::ForceMode::Impulse);
    body.SetAngularVelocity({1, 2, 3});
    body.AddTorque({4, 0, 4}, engine::ForceMode::VelocityChange);
    Step(20);

    EXPECT_EQ(o.GetTransform().Position().y, 5.0f);  // neither the velocities nor gravity moved it
    EXPECT_EQ(body.Velocity().y, 0.0f);
    // 20 steps of 0.02 s make 0.4 s, so the free x velocity of 2 carries the body from 1 to 1.8.
    EXPECT_NEAR(o.GetTransform().Position().x, 1 + 2 * 0.4f, 1e-4);
    EXPECT_NEAR(o.GetTransform().Position().z, 2.0f, 1e-4);  // -1, then +1 by the velocity change
    const glm::vec3 spin = body.AngularVelocity();
    EXPECT_EQ(spin.x, 0.0f);
    EXPECT_EQ(spin.z, 0.0f);
    EXPECT_GT(spin.y, 1.5f);

    // Freezing an axis later drops the velocity along it.
    body.SetConstraints(C::FreezePositionX);
    // No step runs in between, so the constraint call itself must clear the velocity rather than
    // leave it to the next step.
    EXPECT_EQ(body.Velocity().x, 0.0f);
}

TEST_F(PhysicsScene, KinematicBodyMovesOnlyByCodeAndPushesDynamicBodies) {
    engine::Object& pusher = Make("Pusher", {-3, 0.5f, 0});
    Box(pusher, glm::vec3(1.0f));
    engine::Rigidbody& kinematic = Body(pusher, true);
    engine::Object& crate = Make("Crate", {0, 0.5f, 0});
    Box(crate, glm::vec3(1.0f));
    Body(crate, false, /*gravity=*/false);

    kinematic.SetVelocity({0, 50, 0});  // ignored: code moves a kinematic body
    Step(10);
    EXPECT_EQ(pusher.GetTransform().Position(), glm::vec3(-3, 0.5f, 0));

    // 5 units a second is 0.1 a step. The facing sides start 2 units apart (-2.5 and -0.5), so
    // contact comes after about 20 of the 40 steps and the rest are spent pushing.
    pusher.AddComponent<Mover>().velocity = {5, 0, 0};
    Step(40);
    // No velocity was accepted from code, so this one has to come from the pose change: 0.1 per
    // step over 0.02 s is 5.
    EXPECT_NEAR(kinematic.Velocity().x, 5.0f, 1e-3);
    EXPECT_GT(crate.GetTransform().Position().x, 0.5f);
    EXPECT_GT(crate.GetComponent<engine::Rigidbody>()->Velocity().x, 1.0f);

    // The mover must stop before the body turns dynamic, or it would go on setting the position
    // that the simulation should now decide.
    pusher.GetComponent<Mover>()->SetEnabled(false);
    kinematic.SetIsKinematic(false);
    const float y = pusher.GetTransform().Position().y;
    Step(10);
    // Ten steps of free fall drop 9.81 * 0.0004 * 55 = 0.22. Had the ignored upward velocity of 50
    // been kept for later, the body would rise about 10 instead.
    EXPECT_LT(pusher.GetTransform().Position().y, y - 0.1f);
}

TEST_F(PhysicsScene, CollisionDetectionOffPassesThroughEverythingButStillFalls) {
    engine::Object& floor = Make("Floor", {0, -0.5f, 0});
    Box(floor, {20, 1, 20});
    engine::Object& trigger = Make("Trigger", {0, 0.5f, 0});
    Box(trigger, {4, 1, 4}, true);
    Record(trigger);
    engine::Object& ball = Make("Ball", {0, 3, 0});
    Sphere(ball, 0.5f);
    engine::Rigidbody& body = Body(ball, false);
    body.SetDetectCollisions(false);
    Record(ball);

    Step(60);
    // 60 steps of free fall cover about 7.2 units, so from y = 3 the ball ends near -4.2, well
    // past both the trigger box and the floor.
    EXPECT_LT(ball.GetTransform().Position().y, -2.0f);
    EXPECT_THAT(log, IsEmpty());

    // Back on, above the floor: it lands again.
    ball.GetTransform().SetPosition({0, 3, 0});
    // The fall has built up almost 12 units a second, and moving the transform keeps a body's
    // velocity, so it is cleared to start the second drop from rest.
    body.SetVelocity({0, 0, 0});
    body.SetDetectCollisions(true);
    // The 2.5 units down to contact take about 0.7 s, or 36 steps; the remaining steps let the
    // ball settle at its radius above the floor.
    Step(120);
    EXPECT_NEAR(ball.GetTransform().Position().y, 0.5f, 0.05f);
    EXPECT_FALSE(LogOf("Ball").empty());
}

// Moving a dynamic body's transform by code carries the body there; it keeps its velocity.
TEST_F(PhysicsScene, TransformMovedByCodeCarriesADynamicBody) {
    engine::Object& o = Make("Body", {0, 0, 0});
    Sphere(o, 0.5f);
    engine::Rigidbody& body = Body(o, false, /*gravity=*/false);
    body.SetVelocity({1, 0, 0});
    Step(5);
    o.GetTransform().SetPosition({100, 0, 0});
    Step(5);
    // The 0.1 travelled before the jump is discarded: the new position replaces the old one, and
    // five more steps at speed 1 add 0.1 to it.
    EXPECT_NEAR(o.GetTransform().Position().x, 100 + 5 * 0.02f, 1e-4);
    EXPECT_EQ(body.Velocity(), glm::vec3(1, 0, 0));
}

// Colliders follow their object's scale, also when it changes while the game runs.
TEST_F(PhysicsScene, ScalingAnObjectGrowsItsCollider) {
    engine::Object& floor = Make("Floor", {0, -0.5f, 0});
    Box(floor, {20, 1, 20});
    engine::Object& ball = Make("Ball", {0, 1, 0});
    Sphere(ball, 0.5f);
    // A kinematic ball hangs still in the air, so the only thing that can bring it into contact is
    // the change of scale.
    Body(ball, true);
    Record(ball);
    Step(5);
    EXPECT_THAT(log, IsEmpty());
    ball.GetTransform().SetLocalScale(3.0f);  // radius 1.5 reaches down to y = -0.5
    Step();
    // Five steps passed without contact, so the event must carry step 6, the first one after the
    // scaling, and there must be exactly one.
    EXPECT_EQ(LogOf("Ball"), std::vector<std::string>{"6 Ball collision+ Floor"});
}

TEST_F(PhysicsScene, RemovingABodyLeavesItsCollidersStatic) {
    engine::Object& o = Make("Crate", {0, 5, 0});
    auto& box = Box(o, glm::vec3(1.0f));
    engine::Rigidbody& body = Body(o, false);
    Step();
    EXPECT_EQ(box.AttachedRigidbody(), &body);
    // The body reference must not be used after this. The steps that follow give the scene time to
    // carry out the removal before the collider is asked about its body.
    scene.Destroy(&body);
    Step(10);
    EXPECT_EQ(box.AttachedRigidbody(), nullptr);
    const float y = o.GetTransform().Position().y;
    Step(10);
    // Compared exactly, because a static collider left in mid-air must not move at all, not even
    // by one step of gravity.
    EXPECT_EQ(o.GetTransform().Position().y, y);
}

// ---------------------------------------------------------------- scene files

engine::ObjectDesc FromJson(const char* text) {
    // Turns JSON text into the description that Scene::Load takes. The text must be valid JSON
    // with a "components" array whose entries have a "type"; "name" may be left out.
    const nlohmann::json j = nlohmann::json::parse(text);
    engine::ObjectDesc d;
    d.name = j.value("name", "Object");
    for (const auto& c : j["components"]) {
        nlohmann::json props = c;
        // The type travels separately, so the properties handed to the component hold nothing but
        // its own settings.
        props.erase("type");
        d.components.push_back({c["type"].get<std::string>(), props});
    }
    return d;
}

TEST_F(PhysicsScene, ComponentsReadTheirPropertiesFromSceneFiles) {
    engine::RegisterPhysicsComponents();
    // Three colliders and a body share one object, so each must pick up its own entry; the sphere
    // also shows that a component can be loaded switched off.
    scene.Load({FromJson(R"({"name":"Ring","components":[
        {"type":"BoxCollider","size":[1,2,3],"center":[0,1,0],"isTrigger":true},
        {"type":"SphereCollider","radius":2,"enabled":false},
        {"type":"CapsuleCollider","radius":0.25,"height":3,"direction":"Z"},
        {"type":"Rigidbody","mass":2.5,"drag":0.5,"useGravity":false,"isKinematic":true,
         "detectCollisions":false,"constraints":["FreezePositionY","FreezeRotation"]}]})")});
    engine::Object* ring = scene.Find("Ring");
    ASSERT_NE(ring, nullptr);
    auto* box = ring->GetComponent<engine::BoxCollider>();
    EXPECT_EQ(box->Size(), glm::vec3(1, 2, 3));
    EXPECT_EQ(box->Center(), glm::vec3(0, 1, 0));
    EXPECT_TRUE(box->IsTrigger());
    EXPECT_FALSE(ring->GetComponent<engine::SphereCollider>()->Enabled());
    auto* capsule = ring->GetComponent<engine::CapsuleCollider>();
    EXPECT_EQ(capsule->GetDirection(), engine::CapsuleCollider::Direction::Z);
    EXPECT_EQ(capsule->Height(), 3.0f);
    auto* body = ring->GetComponent<engine::Rigidbody>();
    EXPECT_EQ(body->Mass(), 2.5f);
    EXPECT_EQ(body->Drag(), 0.5f);
    EXPECT_FALSE(body->UseGravity());
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_FALSE(body->DetectCollisions());
    EXPECT_EQ(body->Constraints(),
              engine::RigidbodyConstraints::FreezePositionY | engine::RigidbodyConstraints::FreezeRotation);
    Step(3);
    EXPECT_EQ(ring->GetTransform().Position(), glm::vec3(0.0f));
}

TEST_F(PhysicsScene, MalformedPropertiesAreClearErrors) {
    engine::RegisterPhysicsComponents();
    // Each text is valid JSON with one bad property: a vector that is too short, a value of the
    // wrong kind, or an unknown constraint name.
    const char* bad[] = {
        R"({"components":[{"type":"BoxCollider","size":[1,2]}]})",
        R"({"components":[{"type":"BoxCollider","isTrigger":"yes"}]})",
        R"({"components":[{"type":"SphereCollider","radius":"big"}]})",
        R"({"components":[{"type":"CapsuleCollider","direction":4}]})",
        R"({"components":[{"type":"Rigidbody","constraints":["FreezeEverything"]}]})",
        R"({"components":[{"type":"Rigidbody","mass":[1]}]})",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // Parsing succeeds, so the exception has to come from Load. The JSON library's own
        // exceptions do not derive from std::invalid_argument, so letting one escape would fail
        // here.
        EXPECT_THROW(scene.Load({FromJson(text)}), std::invalid_argument);
    }
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// Each shape, lowered by code onto the floor, touches it first when its lowest point reaches the top.
struct ShapeCase {
    // Also becomes the suffix of the test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    std::function<void(engine::Object&)> add;
    glm::vec3 scale;
    float bottom;  // how far below the object's origin the shape reaches
};
// GoogleTest finds this overload by the argument's namespace and prints the name in place of the
// struct's raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

class ShapeExtents : public PhysicsScene, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ShapeExtents, TouchTheFloorWhenTheirLowestPointReachesIt) {
    engine::Object& floor = Make("Floor", {0, -0.5f, 0});
    Box(floor, {40, 1, 40});
    // The odd 0.05 keeps the lowest point from landing exactly on the floor's top at y = 0, where
    // rounding would decide the result. With bottom = 1 the crossing is at 40.5 lowerings, so
    // contact is due at the 41st.
    engine::Object& o = Make("Shape", {0, 5.05f, 0});
    o.GetTransform().SetLocalScale(GetParam().scale);
    GetParam().add(o);
    Body(o, /*kinematic=*/true);
    Record(o);

    int touched = 0;
    for (int k = 1; k <= 100 && touched == 0; ++k) {
        // Computed from the start height instead of subtracting 0.1 repeatedly, so rounding errors
        // do not pile up over the steps.
        o.GetTransform().SetPosition({0, 5.05f - 0.1f * k, 0});
        Step();
        // The floor is the only other object, so the first logged line is the touch. If none comes
        // within 100 steps, touched stays 0 and the comparison fails.
        if (!log.empty()) touched = k;
    }
    // The first step whose pose puts the lowest point at or below the floor's top.
    const int expected = static_cast<int>(std::ceil((5.05f - GetParam().bottom) / 0.1f));
    EXPECT_EQ(touched, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Colliders, ShapeExtents,
    ::testing::Values(
        ShapeCase{"Box",
                  [](engine::Object& o) {
                      o.AddComponent<engine::BoxCollider>().SetSize({1, 2, 1});
                  },
                  glm::vec3(1.0f), 1.0f},
        ShapeCase{"BoxWithCentre",
                  [](engine::Object& o) {
                      // The centre lies 1 above the origin and the half height is 1, so the bottom
                      // is at the origin. Doubling y scales both to 2 and keeps it there, which
                      // holds only if the centre is scaled too.
                      auto& b = o.AddComponent<engine::BoxCollider>();
                      b.SetSize({1, 2, 1});
                      b.SetCenter({0, 1, 0});
                  },
                  glm::vec3(1.0f, 2.0f, 1.0f), 0.0f},
        // The largest axis of the scale sets the sphere's radius.
        ShapeCase{"ScaledSphere", [](engine::Object& o) { o.AddComponent<engine::SphereCollider>(); },
                  glm::vec3(1.0f, 1.0f, 3.0f), 1.5f},
        ShapeCase{"UprightCapsule",
                  [](engine::Object& o) { o.AddComponent<engine::CapsuleCollider>().SetHeight(3.0f); },
                  glm::vec3(1.0f), 1.5f},
        ShapeCase{"LyingCapsule",
                  [](engine::Object& o) {
                      // Lying along X, the height of 3 no longer counts downwards and just the
                      // default radius of 0.5 does; the upright capsule reaches half its height,
                      // 1.5.
                      auto& c = o.AddComponent<engine::CapsuleCollider>();
                      c.SetHeight(3.0f);
                      c.SetDirection(engine::CapsuleCollider::Direction::X);
                  },
                  glm::vec3(1.0f), 0.5f}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace physics_test
