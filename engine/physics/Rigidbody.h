// A rigid body: the object's colliders (on it and its children) moved by the physics world.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

class btRigidBody;

namespace engine {

// A dynamic body is moved by the simulation and writes its pose back to the transform after each step;
// a kinematic body is moved only by code (its transform, a tween) and pushes dynamic bodies aside.
// Moving the transform of either by code carries the body along before the next step.
class Rigidbody : public Component {
public:
    float Mass() const { return mass_; }
    void SetMass(float mass);
    // Linear and angular damping per second (0 = none).
    float Drag() const { return drag_; }
    void SetDrag(float drag);
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    bool IsKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool kinematic);
    // Off: the body's colliders take part in no collision or trigger at all, but the body still moves.
    bool DetectCollisions() const { return detectCollisions_; }
    void SetDetectCollisions(bool detect);
    RigidbodyConstraints Constraints() const { return constraints_; }
    // Frozen axes also drop the matching parts of the current velocities.
    void SetConstraints(RigidbodyConstraints constraints);

    // World-space velocities; a kinematic body reports the speed its code moves it at and ignores sets.
    glm::vec3 Velocity() const;
    void SetVelocity(const glm::vec3& velocity);
    glm::vec3 AngularVelocity() const;  // radians per second
    void SetAngularVelocity(const glm::vec3& velocity);
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

    // Reads "mass", "drag", "angularDrag", "useGravity", "isKinematic", "detectCollisions",
    // "constraints" (a list of names such as "FreezePositionY") and "velocity".
    void Load(const nlohmann::json& props) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorldImpl;
    void ApplyMotionSettings();  // damping, gravity, factors onto the live body
    void MarkDriven();           // code drives the body: it must never fall asleep
    void NotifyStructure();      // the world rebuilds the body before the next step
    glm::vec3 LinearMask() const;
    glm::vec3 AngularMask() const;

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool detectCollisions_ = true;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    // Held while the body is out of the world, handed over when it joins.
    glm::vec3 velocity_{0.0f};
    glm::vec3 angularVelocity_{0.0f};
    btRigidBody* body_ = nullptr;  // owned by the world while the component takes part
    bool driven_ = false;
};

}  // namespace engine
