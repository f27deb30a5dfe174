// The scene's rigid-body simulation over Bullet: bodies, colliders, the fixed step and contact events.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>

#include "engine/core/Scene.h"

class btDiscreteDynamicsWorld;

namespace engine {

class Collider;
class Rigidbody;
class PhysicsWorldImpl;

// Reached as scene.Service<PhysicsWorld>(). Every fixed step, in the scene's physics stage: objects
// moved by code carry their bodies, Bullet takes one step of the fixed length, dynamic bodies write their
// poses back, and the pairs that began or stopped touching are reported to every component of both
// objects (the collider's object and, when it differs, the object of its body), ordered by handle.
// Callbacks may destroy objects or disable colliders; both sides are checked again after every call.
class PhysicsWorld : public SceneService {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;

    glm::vec3 Gravity() const;
    void SetGravity(const glm::vec3& gravity);

    // From now on the two colliders pass through each other and report nothing to each other.
    void IgnoreCollision(const Collider& a, const Collider& b, bool ignore = true);
    bool IsIgnoringCollision(const Collider& a, const Collider& b) const;

    // True while the pair is reported as touching (a begin was reported and no end yet). A pair that can
    // push nothing (a trigger, or two bodies no contact moves) and that no component on either side
    // listens to is never tested, so it never counts as touching.
    bool AreTouching(const Collider& a, const Collider& b) const;
    size_t ContactCount() const;
    uint64_t StepCount() const;

    // One fixed step; the scene calls it from its physics stage, tests may call it directly.
    void Step();

    btDiscreteDynamicsWorld& BulletWorld();

    // --- used by the physics components ---
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void BodyChanged(Rigidbody& body);  // kinematic or collision-detection flag: rebuilt before the step
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void ColliderChanged(Collider& collider);       // size, centre or trigger flag
    void ForgetCollider(const Collider& collider);  // destroyed: its ignored pairs go too
    Rigidbody* AttachedRigidbody(const Collider& collider) const;

private:
    std::unique_ptr<PhysicsWorldImpl> impl_;
};

// Shorthand for the collider's scene's PhysicsWorld::IgnoreCollision.
void IgnoreCollision(const Collider& a, const Collider& b, bool ignore = true);

// Registers Rigidbody, BoxCollider, SphereCollider and CapsuleCollider with the component registry.
void RegisterPhysicsComponents();

}  // namespace engine
