// Bodies moved by physics steps are drawn between their last two step poses; nothing else sees that.
#include <gtest/gtest.h>

#include "engine/core/DrawPoses.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/ColliderShapes.h"
#include "engine/physics/Rigidbody.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Nudges its object upwards every frame, outside the physics steps.
class Lifter : public engine::Component {
public:
    void Update() override {
        GetTransform().SetPosition(GetTransform().Position() + glm::vec3(0.0f, 0.5f, 0.0f));
    }
};

engine::Object& Slider(engine::Scene& scene, const char* name, glm::vec3 velocity) {
    engine::Object& o = scene.CreateObject(name);
    o.AddComponent<engine::SphereCollider>();
    auto& body = o.AddComponent<engine::Rigidbody>();
    body.SetUseGravity(false);
    body.SetVelocity(velocity);
    return o;
}

TEST(DrawPosesTest, AConstantSpeedIsDrawnEvenlyOnEveryFrameWhileTheTransformMovesInSteps) {
    engine::Scene scene;
    engine::Object& ring = Slider(scene, "ring", {-30.0f, 0.0f, 0.0f});
    engine::Object& child = scene.CreateObject("child");
    child.GetTransform().SetParent(&ring.GetTransform());
    child.GetTransform().SetLocalPosition({0.0f, 0.0f, 2.0f});
    engine::Object& lifted = Slider(scene, "lifted", {0.0f, 0.0f, 6.0f});
    lifted.AddComponent<Lifter>();
    const auto& poses = scene.Service<engine::DrawPoses>();
    for (int i = 0; i < 5; ++i) scene.Frame(kFrame);

    float lastDrawn = poses.DrawMatrix(ring)[3].x, lastZ = poses.DrawMatrix(lifted)[3].z;
    int stillFrames = 0;
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const float before = ring.GetTransform().Position().x;
        const uint64_t steps = scene.GetTime().fixedStepCount;
        scene.Frame(kFrame);
        if (scene.GetTime().fixedStepCount == steps) {
            ++stillFrames;
            EXPECT_EQ(ring.GetTransform().Position().x, before);  // the simulation itself did not move
        }
        const glm::mat4 drawn = poses.DrawMatrix(ring);
        EXPECT_NEAR(drawn[3].x - lastDrawn, -30.0f * kFrame, 1e-3f);
        // Never ahead of the simulation, at most one step behind.
        EXPECT_GE(drawn[3].x, ring.GetTransform().Position().x - 1e-4f);
        EXPECT_LE(drawn[3].x, ring.GetTransform().Position().x + 30.0f * 0.02f + 1e-4f);
        EXPECT_NEAR(poses.DrawMatrix(child)[3].z, 2.0f, 1e-5f);
        EXPECT_NEAR(poses.DrawMatrix(child)[3].x, drawn[3].x, 1e-4f);
        lastDrawn = drawn[3].x;
        // What code moves between the steps is drawn as it stands; only the step motion is smoothed.
        const glm::mat4 l = poses.DrawMatrix(lifted);
        EXPECT_FLOAT_EQ(l[3].y, lifted.GetTransform().Position().y);
        EXPECT_NEAR(l[3].z - lastZ, 6.0f * kFrame, 1e-3f);
        lastZ = l[3].z;
    }
    EXPECT_EQ(stillFrames, 10);  // one frame in six runs no step
}

TEST(DrawPosesTest, ABodyIsDrawnWhereItIsOnceItStopsOrLeaves) {
    engine::Scene scene;
    engine::Object& ring = Slider(scene, "ring", {-30.0f, 0.0f, 0.0f});
    const auto& poses = scene.Service<engine::DrawPoses>();
    scene.Frame(0.03f);  // one step and half of the next
    ASSERT_NE(poses.DrawMatrix(ring)[3].x, ring.GetTransform().Position().x);
    ring.GetComponent<engine::Rigidbody>()->SetVelocity({0.0f, 0.0f, 0.0f});
    scene.Frame(0.01f);
    EXPECT_FLOAT_EQ(poses.DrawMatrix(ring)[3].x, ring.GetTransform().Position().x);
    ring.GetComponent<engine::Rigidbody>()->SetVelocity({-30.0f, 0.0f, 0.0f});
    scene.Frame(0.03f);
    ASSERT_NE(poses.DrawMatrix(ring)[3].x, ring.GetTransform().Position().x);
    ring.GetComponent<engine::Rigidbody>()->SetEnabled(false);
    EXPECT_FLOAT_EQ(poses.DrawMatrix(ring)[3].x, ring.GetTransform().Position().x);
    // Bodies that come and go leave nothing behind.
    EXPECT_EQ(poses.TrackedCount(), 0u);
    for (int i = 0; i < 5; ++i) scene.DestroyImmediate(&Slider(scene, "passing", {1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(poses.TrackedCount(), 0u);
}

}  // namespace
