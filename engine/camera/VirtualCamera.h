// A virtual camera: where a real camera should stand and look, worked out from a follow target through a
// body stage, an aim stage and a noise stage. The CameraBrain on the real camera applies it.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

// Offsets are read in the rig's frame, the yaw of the virtual camera's own object (its heading): x to the
// frame's right, y up, z along the heading. A rig whose object faces world +x reads a follow offset of
// (15.5, 50, -20) as 15.5 to the right, 50 up and 20 behind the target.

// Body: holds the camera at `followOffset` from the follow target, in the rig's frame.
struct CameraBody {
    glm::vec3 followOffset{0.0f, 0.0f, -10.0f};
};

// Aim: turns the camera towards the look-at target (the follow target when none is set) shifted by
// `trackedObjectOffset`; VirtualCamera::AimPoint gives the exact rule.
struct CameraAim {
    glm::vec3 trackedObjectOffset{0.0f};
};

// Noise: a shake of the aim; both gains 0 is a still camera (see VirtualCamera::UpdatePose).
struct CameraNoise {
    float amplitudeGain = 0.0f;
    float frequencyGain = 0.0f;
};

class VirtualCamera : public Component {
public:
    // Properties: "priority", "follow" / "lookAt" (names of scene objects, found on Start), "followOffset",
    // "trackedObjectOffset", "amplitudeGain", "frequencyGain", "fieldOfView".
    void Load(const nlohmann::json& props) override;
    void Start() override;

    ObjectRef Follow() const { return follow_; }
    // An empty target leaves the camera where it last stood.
    void SetFollow(ObjectRef target) { follow_ = target; }
    ObjectRef LookAt() const { return lookAt_; }
    void SetLookAt(ObjectRef target) { lookAt_ = target; }

    CameraBody& Body() { return body_; }
    const CameraBody& Body() const { return body_; }
    CameraAim& Aim() { return aim_; }
    const CameraAim& Aim() const { return aim_; }
    CameraNoise& Noise() { return noise_; }
    const CameraNoise& Noise() const { return noise_; }

    int Priority() const { return priority_; }
    void SetPriority(int p) { priority_ = p; }
    // Vertical field of view in degrees the rig asks of the real camera; 0 leaves the camera's own.
    float FieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }

    // Works out the pose for this frame: body and aim from the follow target, then noise advanced by dt
    // seconds. With no live follow target the pose of the last frame stays (noise still plays on top).
    void UpdatePose(float dt);
    // The pose worked out by the last UpdatePose, noise included.
    glm::vec3 Position() const { return position_; }
    glm::quat Rotation() const { return noisyRotation_; }
    bool HasPose() const { return hasPose_; }

    // The rig's frame: the yaw of this object's world rotation.
    glm::quat Frame() const;
    // Where the body stage puts the camera for a target at `target`.
    glm::vec3 BodyPosition(const glm::vec3& target) const;
    // The point the aim stage looks at for a look-at target at `target`.
    glm::vec3 AimPoint(const glm::vec3& target) const;

private:
    ObjectRef follow_;
    ObjectRef lookAt_;
    std::string followName_, lookAtName_;
    CameraBody body_;
    CameraAim aim_;
    CameraNoise noise_;
    int priority_ = 10;
    float fieldOfView_ = 0.0f;
    glm::vec3 position_{0.0f};
    glm::quat rotation_{1, 0, 0, 0};
    glm::quat noisyRotation_{1, 0, 0, 0};
    bool hasPose_ = false;
    // Noise state: a phase per axis and the random values the shake moves between.
    float noisePhase_ = 0.0f;
    glm::vec3 noiseFrom_{0.0f}, noiseTo_{0.0f};
};

// Registers VirtualCamera and CameraBrain with the component registry.
void RegisterCameraComponents();

}  // namespace engine
