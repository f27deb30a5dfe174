#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace engine {

void AnimationClip::UpdateDuration() {
    duration = 0.0f;
    for (const AnimationChannel& c : channels)
        if (!c.times.empty()) duration = std::max(duration, c.times.back());
}

const AnimationClip* AnimationClipSet::Find(std::string_view name) const {
    for (const AnimationClip& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

namespace {

glm::quat AsQuat(const glm::vec4& v) {
    return glm::quat(v.w, v.x, v.y, v.z);
}
glm::vec4 AsVec(const glm::quat& q) {
    return glm::vec4(q.x, q.y, q.z, q.w);
}

glm::vec4 NormalisedRotation(const glm::vec4& v) {
    const float len = glm::length(v);
    return len > 0.0f ? v / len : glm::vec4(0, 0, 0, 1);
}

}  // namespace

glm::quat SlerpShortest(const glm::quat& a, glm::quat const& bIn, float t) {
    glm::quat b = bIn;
    float cosTheta = glm::dot(a, b);
    if (cosTheta < 0.0f) {  // the other cover of the same rotation is nearer
        b = -b;
        cosTheta = -cosTheta;
    }
    // Keys less than about 16 degrees apart: the normalised straight blend strays from the arc by well under
    // a hundredth of a degree there, at a fraction of the cost of the trigonometry.
    if (cosTheta > 0.99f) return glm::normalize(a * (1.0f - t) + b * t);
    const float theta = std::acos(cosTheta);
    const float s = std::sin(theta);
    return (a * (std::sin((1.0f - t) * theta) / s)) + (b * (std::sin(t * theta) / s));
}

glm::vec4 SampleChannel(const AnimationChannel& c, float time) {
    const size_t keys = c.times.size();
    if (keys == 0) return c.path == ChannelPath::Scale ? glm::vec4(1.0f) : glm::vec4(0, 0, 0, 1);
    const bool cubic = c.interpolation == Interpolation::CubicSpline;
    const size_t stride = cubic ? 3 : 1;
    const size_t mid = cubic ? 1 : 0;
    auto valueAt = [&](size_t k) { return c.values[k * stride + mid]; };
    auto finish = [&](const glm::vec4& v) {
        return c.path == ChannelPath::Rotation ? NormalisedRotation(v) : v;
    };

    if (time <= c.times.front()) return finish(valueAt(0));
    if (time >= c.times.back()) return finish(valueAt(keys - 1));
    // The last key at or before `time`.
    const size_t k =
        static_cast<size_t>(std::upper_bound(c.times.begin(), c.times.end(), time) - c.times.begin()) - 1;
    const float t0 = c.times[k];
    const float t1 = c.times[k + 1];
    const float span = t1 - t0;
    const float u = span > 0.0f ? (time - t0) / span : 0.0f;

    switch (c.interpolation) {
        case Interpolation::Step:
            return finish(valueAt(k));
        case Interpolation::Linear:
            if (c.path == ChannelPath::Rotation)
                return AsVec(SlerpShortest(AsQuat(valueAt(k)), AsQuat(valueAt(k + 1)), u));
            return glm::mix(valueAt(k), valueAt(k + 1), u);
        case Interpolation::CubicSpline: {
            // Hermite segment: the tangents are per second, so they scale with the keys' spacing.
            const glm::vec4 p0 = c.values[k * 3 + 1];
            const glm::vec4 m0 = c.values[k * 3 + 2] * span;
            const glm::vec4 p1 = c.values[(k + 1) * 3 + 1];
            const glm::vec4 m1 = c.values[(k + 1) * 3] * span;
            const float u2 = u * u;
            const float u3 = u2 * u;
            return finish(p0 * (2 * u3 - 3 * u2 + 1) + m0 * (u3 - 2 * u2 + u) + p1 * (-2 * u3 + 3 * u2) +
                          m1 * (u3 - u2));
        }
    }
    return finish(valueAt(k));
}

JointPose BlendPoses(const JointPose& a, const JointPose& b, float w) {
    JointPose out;
    out.position = glm::mix(a.position, b.position, w);
    // Normalised linear blending on the shorter arc: close to a slerp for the small angles between
    // poses, and much cheaper.
    const glm::quat b2 = glm::dot(a.rotation, b.rotation) < 0.0f ? -b.rotation : b.rotation;
    out.rotation = glm::normalize(a.rotation * (1.0f - w) + b2 * w);
    out.scale = glm::mix(a.scale, b.scale, w);
    return out;
}

}  // namespace engine
