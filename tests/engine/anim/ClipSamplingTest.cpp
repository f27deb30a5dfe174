// Sampling channels against their keys: step, linear and cubic spline, rotations on the shorter arc.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/AnimationClip.h"

namespace {

using engine::AnimationChannel;
using engine::ChannelPath;
using engine::Interpolation;

AnimationChannel Channel(ChannelPath path, Interpolation interp, std::vector<float> times,
                         std::vector<glm::vec4> values) {
    AnimationChannel c;
    c.path = path;
    c.interpolation = interp;
    c.times = std::move(times);
    c.values = std::move(values);
    return c;
}

TEST(ClipSamplingTest, TranslationsFollowTheirKeys) {
    const AnimationChannel linear = Channel(ChannelPath::Translation, Interpolation::Linear,
                                            {0.5f, 1.0f, 2.0f}, {{0, 0, 0, 0}, {2, 4, 0, 0}, {2, 0, 8, 0}});
    AnimationChannel step = linear;
    step.interpolation = Interpolation::Step;
    // A cubic spline from 0 to 1 with zero tangents is the smoothstep curve. Tangents are per second: with
    // keys two seconds apart an out-tangent of 2 weighs 4 in the segment; the unused tangents are 9.
    const AnimationChannel flat =
        Channel(ChannelPath::Translation, Interpolation::CubicSpline, {0.0f, 1.0f},
                {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}});
    const AnimationChannel sloped =
        Channel(ChannelPath::Translation, Interpolation::CubicSpline, {0.0f, 2.0f},
                {{9, 9, 9, 0}, {0, 0, 0, 0}, {2, 0, 0, 0}, {0, 0, 0, 0}, {2, 0, 0, 0}, {9, 9, 9, 0}});
    struct Case {
        const AnimationChannel* channel;
        float time;
        glm::vec3 expected;
    } cases[] = {
        {&linear, 0.0f, {0, 0, 0}},   // before the first key: the first value
        {&linear, 0.75f, {1, 2, 0}},  // halfway between the first two keys
        {&linear, 1.5f, {2, 2, 4}},   // halfway between the last two
        {&linear, 3.0f, {2, 0, 8}},   // after the last key: the last value
        {&step, 0.99f, {0, 0, 0}},    // a step holds until the next key
        {&step, 1.0f, {2, 4, 0}},     // and jumps on it
        {&step, 1.99f, {2, 4, 0}},        {&flat, 0.5f, {0.5f, 0, 0}},
        {&flat, 0.25f, {0.15625f, 0, 0}},  // 3u² - 2u³
        {&sloped, 0.5f, {0.875f, 0, 0}},   // u = 1/4: (9/64)·4 + (5/32)·2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t=" << c.time);
        const glm::vec4 v = engine::SampleChannel(*c.channel, c.time);
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(v.z, c.expected.z, 1e-5f);
    }
}

glm::vec4 AsVec(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}

TEST(ClipSamplingTest, RotationsTurnTheShorterWayRound) {
    const glm::quat at170 = glm::angleAxis(glm::radians(170.0f), glm::vec3(0, 1, 0));
    const glm::quat atMinus170 = glm::angleAxis(glm::radians(-170.0f), glm::vec3(0, 1, 0));
    // The keys are 20 degrees apart across ±180, and as stored their quaternions lie on opposite sides
    // (their dot product is negative): taken as they are, the blend would turn 340 degrees the other way.
    ASSERT_LT(glm::dot(at170, atMinus170), 0.0f);
    const AnimationChannel c = Channel(ChannelPath::Rotation, Interpolation::Linear, {0.0f, 1.0f},
                                       {AsVec(at170), AsVec(atMinus170)});
    const glm::vec4 v = engine::SampleChannel(c, 0.5f);
    const glm::quat q(v.w, v.x, v.y, v.z);
    const glm::quat expected = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0));
    EXPECT_NEAR(std::abs(glm::dot(q, expected)), 1.0f, 1e-5f) << "went the long way round";
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);

    // A quarter of the way from no turn to a 90 degree turn is a 22.5 degree turn: a slerp, not a lerp.
    const AnimationChannel quarter =
        Channel(ChannelPath::Rotation, Interpolation::Linear, {0.0f, 1.0f},
                {{0, 0, 0, 1}, AsVec(glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)))});
    const glm::vec4 w = engine::SampleChannel(quarter, 0.25f);
    EXPECT_NEAR(glm::degrees(2.0f * std::acos(w.w)), 22.5f, 1e-3f);
}

}  // namespace
