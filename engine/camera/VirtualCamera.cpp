/*
 * Turns a followed object's position into a camera pose, one stage feeding the next: the damped
 * follow point gives the position, the look-at point gives the rotation, and noise is laid over
 * that. Load stores settings and target names, Awake signs up with the scene's director and Start
 * resolves the names. UpdatePose has to run before the pose is read, because Position and Rotation
 * only return what it last stored.
 */
#include "engine/camera/VirtualCamera.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraDirector.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {

constexpr float kNoiseFrequency = 40.0f;                // cycles a second at frequency gain 1
constexpr glm::vec3 kNoiseAmplitude{1.5f, 1.5f, 0.5f};  // degrees of pitch, yaw and roll at gain 1

// A missing key or anything but a three-element array gives the fallback, while a non-numeric
// element throws from the JSON library.
glm::vec3 ReadVec3(const nlohmann::json& j, const char* key, glm::vec3 fallback) {
    if (!j.contains(key)) return fallback;
    const auto& a = j.at(key);
    if (!a.is_array() || a.size() != 3) return fallback;
    return {a[0].get<float>(), a[1].get<float>(), a[2].get<float>()};
}

// A value in [-1, 1] for each whole lattice point, the same for the same seed on every platform.
float Lattice(uint32_t seed, int64_t i) {
    uint32_t h = seed ^ static_cast<uint32_t>(i) * 0x9E3779B1u ^ static_cast<uint32_t>(i >> 32) * 0x85EBCA77u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    // Maps h = 0 to -1 and the largest h, 4294967295, to 1.
    return static_cast<float>(h) / 2147483647.5f - 1.0f;
}

// Smooth one-dimensional value noise: lattice values joined by smoothstep.
float SmoothNoise(uint32_t seed, double t) {
    // Floor, unlike a cast, also rounds down below zero, so f is never negative. For t = 2.25, i =
    // 2, f = 0.25 and s = 0.156.
    const double base = std::floor(t);
    const auto i = static_cast<int64_t>(base);
    const auto f = static_cast<float>(t - base);
    const float s = f * f * (3.0f - 2.0f * f);
    const float a = Lattice(seed, i);
    return a + (Lattice(seed, i + 1) - a) * s;
}

glm::quat LookRotation(const glm::vec3& direction) {
    const glm::vec3 f = glm::normalize(direction);
    glm::vec3 up(0, 1, 0);
    // Near the vertical, up and f are almost parallel and their cross product is too close to zero
    // to normalize, so another axis stands in.
    if (std::abs(f.y) > 0.9999f) up = glm::vec3(0, 0, 1);
    const glm::vec3 r = glm::normalize(glm::cross(up, f));
    return glm::quat_cast(glm::mat3(r, glm::cross(f, r), f));
}

}  // namespace

void VirtualCamera::Load(const nlohmann::json& props) {
    if (auto it = props.find("priority"); it != props.end()) {
        // Any number a file gives must land in int before it is converted.
        const double p = it->is_number() ? it->get<double>() : std::nan("");
        // Negated so that NaN, which fails both comparisons, is rejected along with out-of-range
        // numbers; 2.5 fails the floor test.
        if (!(p >= std::numeric_limits<int>::min() && p <= std::numeric_limits<int>::max()) ||
            p != std::floor(p))
            throw std::invalid_argument("VirtualCamera \"priority\" must be a whole number within int");
        priority_ = static_cast<int>(p);
    }
    followName_ = props.value("follow", followName_);
    lookAtName_ = props.value("lookAt", lookAtName_);
    body_.followOffset = ReadVec3(props, "followOffset", body_.followOffset);
    body_.damping = ReadVec3(props, "damping", body_.damping);
    aim_.trackedObjectOffset = ReadVec3(props, "trackedObjectOffset", aim_.trackedObjectOffset);
    noise_.amplitudeGain = props.value("amplitudeGain", noise_.amplitudeGain);
    noise_.frequencyGain = props.value("frequencyGain", noise_.frequencyGain);
    fieldOfView_ = props.value("fieldOfView", fieldOfView_);
}

void VirtualCamera::Awake() {
    GetScene().Service<CameraDirector>().Add(*this);
    // One draw from the shared generator seeds this camera's noise.
    noiseSeed_ = SharedRandom().NextU32();
}

// A target already set from code wins over the name in the file.
void VirtualCamera::Start() {
    // Targets named in the file are found once every object of the scene exists.
    if (!followName_.empty() && !follow_)
        if (Object* o = GetScene().Find(followName_)) follow_ = o;
    if (!lookAtName_.empty() && !lookAt_)
        if (Object* o = GetScene().Find(lookAtName_)) lookAt_ = o;
}

glm::vec3 VirtualCamera::Heading() const {
    glm::vec3 f = GetTransform().Forward();
    f.y = 0.0f;
    const float len = glm::length(f);
    return len < 1e-6f ? glm::vec3(0, 0, 1) : f / len;
}

glm::vec3 VirtualCamera::TrackOffset(const glm::vec3& offset) const {
    // Offset (3, 2, -4) gives along = -5: five units behind and two above. A z of zero counts as
    // ahead.
    const float along =
        std::sqrt(offset.x * offset.x + offset.z * offset.z) * (offset.z < 0.0f ? -1.0f : 1.0f);
    return Heading() * along + glm::vec3(0.0f, offset.y, 0.0f);
}

glm::vec3 VirtualCamera::NoiseAngles() const {
    if (noise_.amplitudeGain == 0.0f) return glm::vec3(0.0f);
    glm::vec3 a;
    for (int axis = 0; axis < 3; ++axis)
        a[axis] = SmoothNoise(noiseSeed_ + 0x632BE5ABu * static_cast<uint32_t>(axis + 1), noiseTime_) *
                  kNoiseAmplitude[axis] * noise_.amplitudeGain;
    return a;
}

void VirtualCamera::UpdatePose(float dt) {
    if (Object* target = follow_.Get()) {
        const glm::vec3 p = target->GetTransform().Position();
        // Losing the target does not clear snapped_, so the next one is approached with damping
        // from the old follow point unless Snap is called.
        if (!snapped_) {
            followPoint_ = p;
            snapped_ = true;
        } else {
            for (int axis = 0; axis < 3; ++axis) {
                const float tau = body_.damping[axis];
                // The share of the gap closed this frame: dt equal to tau closes 63%, and for a
                // still target two half frames close as much as one whole. A tau of zero follows
                // at once and must skip the division.
                const float k = tau <= 0.0f ? 1.0f : 1.0f - std::exp(-std::max(dt, 0.0f) / tau);
                followPoint_[axis] += (p[axis] - followPoint_[axis]) * k;
            }
        }
        const Object* look = lookAt_.Get();
        const glm::vec3 lookPoint = look != nullptr ? look->GetTransform().Position() : followPoint_;
        position_ = BodyPosition(followPoint_);
        const glm::vec3 dir = AimPoint(lookPoint) - position_;
        // When the aim point falls on the camera there is no direction to normalize, so the last
        // rotation stays.
        if (glm::dot(dir, dir) > 1e-12f) rotation_ = LookRotation(dir);
        hasPose_ = true;
    } else if (!hasPose_) {
        // No target yet: the rig stands where its own object stands.
        position_ = GetTransform().Position();
        rotation_ = GetTransform().Rotation();
        hasPose_ = true;
    }
    noiseTime_ += static_cast<double>(std::max(dt, 0.0f)) * kNoiseFrequency * noise_.frequencyGain;
    // Stored apart from rotation_ so that the shake does not accumulate; multiplying on the right
    // turns it about the camera's own axes.
    noisyRotation_ = rotation_ * QuatFromEuler(NoiseAngles());
}

void RegisterCameraComponents() {
    ComponentRegistry::Register<VirtualCamera>(
        "VirtualCamera", {"priority", "follow", "lookAt", "followOffset", "damping", "trackedObjectOffset",
                          "amplitudeGain", "frequencyGain", "fieldOfView"});
    ComponentRegistry::Register<CameraBrain>("CameraBrain", {});
}

}  // namespace engine
