// The character's clips, written as functions of time and sampled into keys. Angles are in degrees about
// each joint's own axes (the bind pose has none turned): +x swings a limb backwards, +z turns the left arm
// out to the side (and -z the right arm).
#include <cmath>
#include <functional>
#include <glm/gtc/constants.hpp>
#include <memory>

#include "tools/character/Skeleton.h"

namespace character {

namespace {

glm::vec4 AsVec(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}

glm::quat Euler(float x, float y, float z) {
    return glm::angleAxis(glm::radians(y), glm::vec3(0, 1, 0)) *
           glm::angleAxis(glm::radians(x), glm::vec3(1, 0, 0)) *
           glm::angleAxis(glm::radians(z), glm::vec3(0, 0, 1));
}

using RotationAt = std::function<glm::quat(float)>;
using OffsetAt = std::function<glm::vec3(float)>;

struct ClipBuilder {
    Clip clip;
    float duration;
    int keys;  // keys over the clip, the last on its end
    bool cubic;

    std::vector<float> Times() const {
        std::vector<float> t;
        for (int k = 0; k <= keys; ++k)
            t.push_back(duration * static_cast<float>(k) / static_cast<float>(keys));
        return t;
    }
    // Keys of a function; a cubic track takes its tangents (per second) from the function's slope.
    template <class Fn, class ToVec>
    void Add(int joint, bool rotation, Fn&& f, ToVec&& toVec) {
        Track t{joint, rotation, cubic, Times(), {}};
        for (float time : t.times) {
            if (cubic) {
                constexpr float h = 1e-3f;
                const glm::vec4 slope = (toVec(f(time + h)) - toVec(f(time - h))) / (2.0f * h);
                t.values.push_back(slope);
                t.values.push_back(toVec(f(time)));
                t.values.push_back(slope);
            } else {
                t.values.push_back(toVec(f(time)));
            }
        }
        clip.tracks.push_back(std::move(t));
    }
    void Rotate(const std::string& joint, RotationAt f) {
        // Each key on the same side as the one before, so interpolating never turns the long way.
        auto previous = std::make_shared<glm::quat>(f(0.0f));
        Add(JointIndex(joint), true, f, [previous](const glm::quat& q) {
            glm::quat r = q;
            if (glm::dot(r, *previous) < 0.0f) r = -r;
            *previous = r;
            return AsVec(r);
        });
    }
    void Move(const std::string& joint, OffsetAt f) {
        Add(JointIndex(joint), false, f, [](const glm::vec3& v) { return glm::vec4(v, 0.0f); });
    }
};

constexpr float kTwoPi = glm::two_pi<float>();

glm::vec3 Offset(const std::string& joint) {
    return Skeleton()[static_cast<size_t>(JointIndex(joint))].offset;
}

// Breathing: the chest rises and falls, the arms drift a little, the head nods against it.
Clip Idle() {
    ClipBuilder b{{"Idle", {}}, 2.0f, 8, true};
    auto p = [](float t) { return kTwoPi * t / 2.0f; };
    b.Move("Hips",
           [p](float t) { return Offset("Hips") + glm::vec3(0, -0.006f * (1.0f - std::cos(p(t))), 0); });
    b.Rotate("Spine", [p](float t) { return Euler(-1.0f - 1.5f * std::sin(p(t)), 0, 0); });
    b.Rotate("Chest", [p](float t) { return Euler(-2.5f * std::sin(p(t)), 0, 0); });
    b.Rotate("Head",
             [p](float t) { return Euler(2.0f * std::sin(p(t)) + 2.0f, 3.0f * std::sin(0.5f * p(t)), 0); });
    for (float side : {1.0f, -1.0f}) {
        const std::string s = side > 0 ? ".L" : ".R";
        b.Rotate("Shoulder" + s, [p, side](float t) { return Euler(0, 0, side * 2.0f * std::sin(p(t))); });
        b.Rotate("UpperArm" + s,
                 [p, side](float t) { return Euler(-3.0f, 0, side * (7.0f + 2.0f * std::sin(p(t)))); });
        b.Rotate("LowerArm" + s, [p](float t) { return Euler(-12.0f - 3.0f * std::sin(p(t)), 0, 0); });
        b.Rotate("UpperLeg" + s, [](float) { return Euler(0, 0, 0); });
        b.Rotate("LowerLeg" + s, [](float) { return Euler(2.0f, 0, 0); });
    }
    return b.clip;
}

// A stride a second: legs swing and knees lift on the forward swing, the arms swing against the legs, the
// hips bob twice a stride and twist against the chest.
Clip Walk() {
    ClipBuilder b{{"Walk", {}}, 1.0f, 20, false};
    auto p = [](float t) { return kTwoPi * t; };
    b.Move("Hips", [p](float t) {
        return Offset("Hips") + glm::vec3(0, -0.03f + 0.025f * std::cos(2.0f * p(t)), 0);
    });
    b.Rotate("Hips", [p](float t) { return Euler(0, 7.0f * std::sin(p(t)), 0); });
    b.Rotate("Spine", [](float) { return Euler(-5.0f, 0, 0); });
    b.Rotate("Chest", [p](float t) { return Euler(0, -12.0f * std::sin(p(t)), 0); });
    b.Rotate("Head", [p](float t) { return Euler(3.0f, 5.0f * std::sin(p(t)), 0); });
    for (float side : {1.0f, -1.0f}) {
        const std::string s = side > 0 ? ".L" : ".R";
        // The left leg swings forward (negative x) while sin rises; the right leg the other way.
        b.Rotate("UpperLeg" + s, [p, side](float t) { return Euler(-28.0f * side * std::sin(p(t)), 0, 0); });
        b.Rotate("LowerLeg" + s, [p, side](float t) {
            return Euler(6.0f + 45.0f * std::max(0.0f, side * std::cos(p(t))), 0, 0);
        });
        b.Rotate("Foot" + s,
                 [p, side](float t) { return Euler(-12.0f * std::max(0.0f, side * std::cos(p(t))), 0, 0); });
        b.Rotate("UpperArm" + s,
                 [p, side](float t) { return Euler(25.0f * side * std::sin(p(t)), 0, side * 6.0f); });
        b.Rotate("LowerArm" + s,
                 [p, side](float t) { return Euler(-20.0f - 10.0f * side * std::sin(p(t)), 0, 0); });
    }
    return b.clip;
}

// A cheer: two hops with the left arm up high, while the right arm winds up and punches forward, landing
// the blow (the "HandHit" event) at kHandHitTime.
Clip Win() {
    ClipBuilder b{{"Win", {}}, 1.6f, 32, false};
    auto hop = [](float t) { return std::max(0.0f, std::sin(kTwoPi * t / 0.8f)); };
    b.Move("Hips", [hop](float t) { return Offset("Hips") + glm::vec3(0, 0.09f * hop(t) - 0.02f, 0); });
    b.Rotate("Spine", [hop](float t) { return Euler(-4.0f - 4.0f * hop(t), 0, 0); });
    b.Rotate("Chest", [](float t) { return Euler(-3.0f, -10.0f * std::sin(kTwoPi * t / 1.6f), 0); });
    b.Rotate("Head", [hop](float t) { return Euler(-12.0f + 4.0f * hop(t), 0, 0); });
    b.Rotate("UpperArm.L",
             [](float t) { return Euler(-10.0f, 0, 150.0f + 12.0f * std::sin(kTwoPi * t / 0.4f)); });
    b.Rotate("LowerArm.L", [](float t) { return Euler(-15.0f - 10.0f * std::sin(kTwoPi * t / 0.4f), 0, 0); });
    // The punch: wound up until 0.6 s, a quick straightening to the front by the hit, then back.
    auto strike = [](float t) {
        if (t < 0.6f) return 0.0f;
        if (t < kHandHitTime) {
            const float u = (t - 0.6f) / (kHandHitTime - 0.6f);
            return u * u;
        }
        if (t < 1.05f) return 1.0f;
        const float u = (t - 1.05f) / (1.6f - 1.05f);
        return 1.0f - u * u * (3.0f - 2.0f * u);
    };
    b.Rotate("UpperArm.R",
             [strike](float t) { return Euler(-35.0f - 55.0f * strike(t), 0, -25.0f + 20.0f * strike(t)); });
    b.Rotate("LowerArm.R", [strike](float t) { return Euler(-110.0f + 105.0f * strike(t), 0, 0); });
    for (float side : {1.0f, -1.0f}) {
        const std::string s = side > 0 ? ".L" : ".R";
        b.Rotate("UpperLeg" + s,
                 [hop, side](float t) { return Euler(-15.0f * hop(t), 0, side * 4.0f * hop(t)); });
        b.Rotate("LowerLeg" + s, [hop](float t) { return Euler(30.0f * hop(t), 0, 0); });
    }
    return b.clip;
}

// Falling: arched back, arms whirling out to the sides, legs kicking out of step.
Clip Fall() {
    ClipBuilder b{{"Fall", {}}, 1.2f, 24, false};
    auto p = [](float t) { return kTwoPi * t / 1.2f; };
    b.Rotate("Spine",
             [p](float t) { return Euler(12.0f + 4.0f * std::sin(2.0f * p(t)), 0, 5.0f * std::sin(p(t))); });
    b.Rotate("Chest", [p](float t) { return Euler(8.0f, 8.0f * std::sin(p(t)), 0); });
    b.Rotate("Head", [p](float t) {
        return Euler(15.0f + 6.0f * std::sin(3.0f * p(t)), 10.0f * std::sin(2.0f * p(t)), 0);
    });
    for (float side : {1.0f, -1.0f}) {
        const std::string s = side > 0 ? ".L" : ".R";
        const float phase = side > 0 ? 0.0f : glm::pi<float>();
        b.Rotate("UpperArm" + s, [p, side, phase](float t) {
            return Euler(50.0f * std::sin(2.0f * p(t) + phase), 0,
                         side * (110.0f + 35.0f * std::cos(2.0f * p(t) + phase)));
        });
        b.Rotate("LowerArm" + s,
                 [p, phase](float t) { return Euler(-35.0f - 30.0f * std::sin(3.0f * p(t) + phase), 0, 0); });
        b.Rotate("UpperLeg" + s,
                 [p, phase](float t) { return Euler(-25.0f - 25.0f * std::sin(2.0f * p(t) + phase), 0, 0); });
        b.Rotate("LowerLeg" + s, [p, phase](float t) {
            return Euler(35.0f + 25.0f * std::sin(2.0f * p(t) + phase + 1.0f), 0, 0);
        });
    }
    return b.clip;
}

}  // namespace

std::vector<Clip> BuildClips() {
    return {Idle(), Walk(), Win(), Fall()};
}

}  // namespace character
