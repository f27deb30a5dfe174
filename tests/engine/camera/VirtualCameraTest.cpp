// The camera rig: default offsets, following, priorities, noise and the properties read from files.
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"

namespace engine {
namespace {

// Places a ball, a virtual camera that follows it and a main camera with a brain, then steps the
// scene and reads the main camera's transform. On each frame the brain takes the live virtual
// camera with the highest priority and gives its pose to the main camera, so a change to the rig
// or the ball can only be seen after a frame has run. The scene has to stay the first member,
// because the object references below it are created from it. The last test needs none of this and
// builds its component from JSON.
class VirtualCameraTest : public ::testing::Test {
protected:
    Scene scene;
    Object& ball = scene.CreateObject("Ball");
    Object& rig = scene.CreateObject("VCAM");
    Object& main = scene.CreateObject("Main Camera");
    VirtualCamera* vcam = nullptr;
    Camera* camera = nullptr;

    void SetUp() override {
        ball.GetTransform().SetPosition({38, 3.24f, 0});
        rig.GetTransform().SetEulerAngles({0, 90, 0});  // the rig faces down the track, towards +x
        vcam = &rig.AddComponent<VirtualCamera>();
        vcam->SetFollow(&ball);
        vcam->Body().followOffset = {15.5f, 50, -20};
        vcam->Aim().trackedObjectOffset = {348, -195, 75};
        camera = &main.AddComponent<Camera>();
        main.AddComponent<CameraBrain>();
    }
    // Where a world point lands on a portrait 720 x 1560 screen, in [-1, 1] on each axis.
    glm::vec2 Ndc(const glm::vec3& world) const {
        // In camera space z is the depth. Half the visible height at that depth is z * tan(fov /
        // 2), and half the width is that times the aspect ratio. With a field of view of 75
        // degrees, a depth of 100 shows about 76.7 up and down but only 35.4 to each side. The
        // result has meaning only for points in front of the camera, where z is positive.
        const glm::vec3 p = main.GetTransform().InverseTransformPoint(world);
        const float t = std::tan(glm::radians(camera->fieldOfView) * 0.5f);
        return {p.x / (p.z * t * (720.0f / 1560.0f)), p.y / (p.z * t)};
    }
};

TEST_F(VirtualCameraTest, DefaultOffsetsFrameTheBallFromBehindWithTheRowsAhead) {
    scene.Frame(1.0f / 60.0f);
    const glm::vec3 at = main.GetTransform().Position();
    // The sideways 15.5 and the backward 20 end up as one distance straight behind the ball: the
    // root of 640.25 is about 25.3, so x is near 12.7 and z is 0. The height is 3.24 + 50.
    EXPECT_NEAR(at.x, 38.0f - std::hypot(15.5f, 20.0f), 1e-3f);
    EXPECT_NEAR(at.y, 53.24f, 1e-3f);
    EXPECT_NEAR(at.z, 0.0f, 1e-4f);
    EXPECT_EQ(camera->fieldOfView, 75.0f);
    // Forward has length 1, so this allows a turn of at most about 37 degrees away from the track.
    EXPECT_GT(main.GetTransform().Forward().x, 0.8f);  // looking down the track

    struct Point {
        const char* what;
        glm::vec3 world;
        float minY, maxY;
    };
    // The ranges are screen heights, with -1 at the bottom and 1 at the top. The ball belongs in
    // the lower part and a newly sent row in the upper part, while x only has to stay on the
    // screen.
    const Point points[] = {
        {"ball on the floor", {38, 3.24f, 0}, -0.9f, -0.5f},
        {"ball at the top of its bounce", {38, 15, 0}, -0.9f, -0.4f},
        {"left lane at the ball", {38, 0, -13}, -1.0f, -0.5f},
        {"right lane at the ball", {38, 0, 13}, -1.0f, -0.5f},
        {"a row halfway", {140, 14, 13}, -0.2f, 0.6f},
        {"a row as it is sent", {248, 14, -13}, 0.3f, 0.9f},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(p.what);
        const glm::vec2 ndc = Ndc(p.world);
        EXPECT_GT(ndc.x, -1.0f);
        EXPECT_LT(ndc.x, 1.0f);
        EXPECT_GT(ndc.y, p.minY);
        EXPECT_LT(ndc.y, p.maxY);
    }
    // The ball is centred between the lanes, and rows further away sit higher on the screen.
    EXPECT_NEAR(Ndc({38, 3.24f, 0}).x, 0.0f, 1e-4f);
    EXPECT_GT(Ndc({248, 14, 0}).y, Ndc({140, 14, 0}).y);
}

TEST_F(VirtualCameraTest, FollowsWithDampingAndStaysWhenTheTargetIsCleared) {
    // The first frame puts the camera in its place without damping. Only a move after it shows the
    // delay.
    scene.Frame(1.0f / 60.0f);
    ball.GetTransform().SetPosition({38, 3.24f, 13});  // steered to the right lane
    scene.Frame(1.0f / 60.0f);
    const float afterOne = main.GetTransform().Position().z;
    // After one frame the camera is on its way, neither still at 0 nor already at 13. Two more
    // seconds bring it within a thousandth.
    EXPECT_GT(afterOne, 0.0f);
    EXPECT_LT(afterOne, 13.0f);
    for (int i = 0; i < 120; ++i) scene.Frame(1.0f / 60.0f);
    EXPECT_NEAR(main.GetTransform().Position().z, 13.0f, 1e-3f);

    const glm::vec3 pose = main.GetTransform().Position();
    const glm::quat turn = main.GetTransform().Rotation();
    vcam->SetFollow({});
    // The move would pull a camera that still followed, so the exact equality below proves that
    // the pose is held.
    ball.GetTransform().SetPosition({0, 0, -13});
    for (int i = 0; i < 30; ++i) scene.Frame(1.0f / 60.0f);
    EXPECT_EQ(main.GetTransform().Position(), pose);
    EXPECT_EQ(main.GetTransform().Rotation(), turn);

    // A destroyed target counts as cleared too.
    vcam->SetFollow(&ball);
    // The reference to the ball must not be used from here on.
    scene.Destroy(&ball);
    for (int i = 0; i < 5; ++i) scene.Frame(1.0f / 60.0f);
    // Following was switched on again above, so the camera may have moved; the resting pose is
    // taken anew, and one more frame must not change it.
    const glm::vec3 still = main.GetTransform().Position();
    scene.Frame(1.0f / 60.0f);
    EXPECT_EQ(main.GetTransform().Position(), still);
}

TEST_F(VirtualCameraTest, HighestPriorityLiveCameraWins) {
    Object& overhead = scene.CreateObject("Overhead");
    overhead.GetTransform().SetPosition({0, 500, 0});
    auto& high = overhead.AddComponent<VirtualCamera>();
    // Set relative to the other camera, so the test does not depend on the default priority.
    high.SetPriority(vcam->Priority() + 1);
    scene.Frame(1.0f / 60.0f);
    EXPECT_EQ(main.GetComponent<CameraBrain>()->Live(), &high);
    EXPECT_EQ(main.GetTransform().Position(), glm::vec3(0, 500, 0));  // no target: stands where it stands
    // An inactive object's camera no longer counts, whatever its priority. The next frame is back
    // at the following pose in one step, without a blend.
    overhead.SetActive(false);
    scene.Frame(1.0f / 60.0f);
    EXPECT_EQ(main.GetComponent<CameraBrain>()->Live(), vcam);
    EXPECT_NEAR(main.GetTransform().Position().y, 53.24f, 1e-3f);
}

TEST_F(VirtualCameraTest, NoiseShakesWithinItsAmplitudeAndStopsAtZeroGain) {
    scene.Frame(1.0f / 60.0f);
    const glm::quat still = main.GetTransform().Rotation();
    vcam->Noise().amplitudeGain = 0.85f;
    vcam->Noise().frequencyGain = 0.025f;
    float largest = 0.0f;
    for (int i = 0; i < 240; ++i) {
        scene.Frame(1.0f / 60.0f);
        // The inverse of the resting rotation times the current one leaves just the turn added by
        // the noise, here in degrees.
        const float angle = glm::degrees(glm::angle(glm::inverse(still) * main.GetTransform().Rotation()));
        largest = std::max(largest, angle);
        // The limit is the length of (1.5, 1.5, 0.5), about 2.18, times the gain of 0.85, so
        // roughly 1.85 degrees.
        EXPECT_LE(angle, 0.85f * std::sqrt(1.5f * 1.5f * 2 + 0.5f * 0.5f) + 1e-3f);
    }
    // Without this a noise that never moved the camera would pass the upper limit too.
    EXPECT_GT(largest, 0.05f);
    vcam->Noise().amplitudeGain = 0.0f;
    vcam->Noise().frequencyGain = 0.0f;
    scene.Frame(1.0f / 60.0f);
    // One frame at zero gain is enough to come back to rest. This angle is in radians, unlike the
    // one in the loop.
    EXPECT_LT(glm::angle(glm::inverse(still) * main.GetTransform().Rotation()), 1e-3f);
}

TEST(VirtualCameraFileTest, ReadsItsPropertiesAndFindsItsTargetsByName) {
    // Create finds components by name, so they have to be registered first.
    RegisterCameraComponents();
    Scene scene;
    Object& ball = scene.CreateObject("Player");
    Object& rig = scene.CreateObject("VCAM");
    auto& c = static_cast<VirtualCamera&>(ComponentRegistry::Create("VirtualCamera", rig));
    c.Load(nlohmann::json::parse(R"({"priority": 20, "follow": "Player", "followOffset": [1, 2, 3],
        "trackedObjectOffset": [4, 5, 6], "damping": [0, 0, 0], "amplitudeGain": 0.5, "frequencyGain": 2,
        "fieldOfView": 0})"));
    scene.Frame(0.01f);
    EXPECT_EQ(c.Priority(), 20);
    // The file gives the target as text; after a frame it must be the very object of that name.
    EXPECT_EQ(c.Follow().Get(), &ball);
    EXPECT_EQ(c.Body().followOffset, glm::vec3(1, 2, 3));
    EXPECT_EQ(c.Aim().trackedObjectOffset, glm::vec3(4, 5, 6));
    EXPECT_EQ(c.Noise().amplitudeGain, 0.5f);
    EXPECT_EQ(c.Noise().frequencyGain, 2.0f);
    // Zero is kept as given and not replaced by a default.
    EXPECT_EQ(c.FieldOfView(), 0.0f);
    EXPECT_TRUE(ComponentRegistry::Has("CameraBrain"));

    // A priority no int holds is refused, never converted out of range.
    for (const char* bad : {R"({"priority": 1e23})", R"({"priority": -3e9})", R"({"priority": 1.5})",
                            R"({"priority": "high"})"}) {
        SCOPED_TRACE(bad);
        // The first two lie outside the range of int, as -3e9 is below -2147483648. The third is
        // not a whole number and the last is not a number at all.
        EXPECT_THROW(c.Load(nlohmann::json::parse(bad)), std::invalid_argument);
    }
    // The lowest int is still accepted, so the range check must include its lower end.
    c.Load(nlohmann::json::parse(R"({"priority": -2147483648})"));
    EXPECT_EQ(c.Priority(), INT_MIN);
}

}  // namespace
}  // namespace engine
