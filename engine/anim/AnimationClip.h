// Keyframed clips: channels that move one joint's translation, rotation or scale over time.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One joint's local pose.
struct JointPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1.0f};
};

enum class ChannelPath { Translation, Rotation, Scale };
enum class Interpolation { Step, Linear, CubicSpline };

// The keys of one property of one joint. `target` is the joint's path below the animated object, its
// names joined by '/' ("Hips/Spine/Chest"); an empty path is the animated object itself.
struct AnimationChannel {
    std::string target;
    ChannelPath path = ChannelPath::Translation;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times;  // ascending seconds
    // One value a key (x, y, z, w for rotations, x, y, z for the others); a cubic spline keeps three a
    // key: the in-tangent, the value, the out-tangent.
    std::vector<glm::vec4> values;
};

struct AnimationClip {
    std::string name;
    float duration = 0.0f;  // the last key of any channel
    std::vector<AnimationChannel> channels;

    // Sets `duration` from the channels' keys.
    void UpdateDuration();
};

// The clips of one model, looked up by name.
struct AnimationClipSet {
    std::vector<AnimationClip> clips;
    const AnimationClip* Find(std::string_view name) const;
};

// The channel's value at `time` (clamped to its keys). Rotations come back normalised, interpolated
// along the shorter arc.
glm::vec4 SampleChannel(const AnimationChannel& channel, float time);

// Spherical interpolation on the shorter arc between two unit quaternions.
glm::quat SlerpShortest(const glm::quat& a, const glm::quat& b, float t);

// Blends two poses: `w` 0 gives `a`, 1 gives `b`.
JointPose BlendPoses(const JointPose& a, const JointPose& b, float w);

}  // namespace engine
