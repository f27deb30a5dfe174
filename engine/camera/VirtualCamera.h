// A virtual camera: where a real camera should stand and look, worked out from a follow target through a
// body stage, an aim stage and a noise stage. The CameraBrain on the real camera applies it.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

// How the rig reads its offsets. The rig is locked to a heading: the yaw of the virtual camera's own
// object (a rig facing world +x looks along +x, and what moves along -x comes towards it). Heights are read
// as they stand; of the horizontal part of an offset only its length counts, laid along the heading, ahead
// when the offset's forward (z) component is positive and behind when it is negative. A rig that swung to
// the side would frame the ground on either side of the target unevenly; one locked to the heading keeps
// the target on the picture's centre line.
//
// With the follow offset (15.5, 50, -20) the camera stands 25.3 units behind the target and 50 above it;
// with the tracked-object offset (348, -195, 75) it looks at a point 356 units ahead and 195 below the
// target, a pitch of about 33 degrees. Through a 75-degree vertical lens on a portrait screen this puts a
// target at x = 38 in the lower fifth of the picture, points 13 units to either side of it inside the
// picture's edges, and the ground up to x = 250 above it, so what comes along -x comes down the screen
// towards the viewer.

// Body: holds the camera at `followOffset` from the (damped) follow target.
struct CameraBody {
    glm::vec3 followOffset{0.0f, 0.0f, -10.0f};
    // Seconds the camera takes to make up about two thirds of a sudden target move, per world axis; the
    // default on y keeps a bouncing target from bobbing the view.
    glm::vec3 damping{0.0f, 1.5f, 0.2f};
};

// Aim: turns the camera towards the look-at target (the follow target when none is set) shifted by
// `trackedObjectOffset`, read as above.
struct CameraAim {
    glm::vec3 trackedObjectOffset{0.0f};
};

// Noise: a shake of the aim from a smooth deterministic noise. At gain 1 each axis swings up to 1.5
// degrees (pitch, yaw) and 0.5 degrees (roll) at 40 cycles a second; amplitudeGain scales the angles and
// frequencyGain the speed (0.025 gives a slow sway of about one cycle a second). Both 0: a still camera.
struct CameraNoise {
    float amplitudeGain = 0.0f;
    float frequencyGain = 0.0f;
};

class VirtualCamera : public Component {
public:
    // Properties: "priority", "follow" / "lookAt" (names of scene objects, found on Start), "followOffset",
    // "damping", "trackedObjectOffset", "amplitudeGain", "frequencyGain", "fieldOfView".
    void Load(const nlohmann::json& props) override;
    void Awake() override;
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
    // Vertical field of view in degrees the rig gives the real camera; 0 leaves the camera's own.
    float FieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }

    // Works out the pose for this frame: body and aim from the follow target, then noise advanced by dt
    // seconds. With no live follow target the pose of the last frame stays (noise still plays on top);
    // before any target was seen the pose is this object's own.
    void UpdatePose(float dt);
    // Jumps to the target at once, without damping (the first frame with a target does this by itself).
    void Snap() { snapped_ = false; }
    // The pose worked out by the last UpdatePose, noise included.
    glm::vec3 Position() const { return position_; }
    glm::quat Rotation() const { return noisyRotation_; }
    bool HasPose() const { return hasPose_; }

    // The heading of the rig: the horizontal forward axis of this object's world rotation.
    glm::vec3 Heading() const;
    // An offset read as the header explains: height as it stands, horizontal length along the heading.
    glm::vec3 TrackOffset(const glm::vec3& offset) const;
    // Where the body stage puts the camera for a target at `target`.
    glm::vec3 BodyPosition(const glm::vec3& target) const { return target + TrackOffset(body_.followOffset); }
    // The point the aim stage looks at for a look-at target at `target`.
    glm::vec3 AimPoint(const glm::vec3& target) const {
        return target + TrackOffset(aim_.trackedObjectOffset);
    }
    // The noise rotation (pitch, yaw, roll in degrees) of the current noise time.
    glm::vec3 NoiseAngles() const;

private:
    ObjectRef follow_;
    ObjectRef lookAt_;
    std::string followName_, lookAtName_;
    CameraBody body_;
    CameraAim aim_;
    CameraNoise noise_;
    int priority_ = 10;
    float fieldOfView_ = 75.0f;
    glm::vec3 position_{0.0f};
    glm::quat rotation_{1, 0, 0, 0};
    glm::quat noisyRotation_{1, 0, 0, 0};
    bool hasPose_ = false;
    bool snapped_ = false;
    glm::vec3 followPoint_{0.0f};  // the damped follow target
    double noiseTime_ = 0.0;       // noise cycles gone by
    uint32_t noiseSeed_ = 0;
};

// Registers VirtualCamera and CameraBrain with the component registry.
void RegisterCameraComponents();

}  // namespace engine
