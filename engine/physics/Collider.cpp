/*
 * Passes a collider's life cycle and the changes of its centre and trigger flag on to the scene's
 * PhysicsWorld. The setters return early on an equal value, so only a real change reaches
 * ColliderChanged. Apart from OnEnable, the calls look the world up with FindService and do
 * nothing when it gives null.
 */
#include "engine/physics/Collider.h"

#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/physics/PhysicsJson.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

void Collider::SetIsTrigger(bool trigger) {
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    ShapeChanged();
}

void Collider::SetCenter(const glm::vec3& center) {
    if (center_ == center) return;
    center_ = center;
    ShapeChanged();
}

Rigidbody* Collider::AttachedRigidbody() const {
    const PhysicsWorld* world = GetScene().FindService<PhysicsWorld>();
    return world != nullptr ? world->AttachedRigidbody(*this) : nullptr;
}

// Each present value serves as its own fallback, so a missing key changes nothing.
void Collider::Load(const nlohmann::json& props) {
    SetCenter(physics_json::Vec3(props, "Collider", "center", center_));
    SetIsTrigger(physics_json::Bool(props, "Collider", "isTrigger", isTrigger_));
    SetEnabled(physics_json::Bool(props, "Collider", "enabled", Enabled()));
}

void Collider::OnEnable() {
    GetScene().Service<PhysicsWorld>().AddCollider(*this);
}

void Collider::OnDisable() {
    if (PhysicsWorld* world = GetScene().FindService<PhysicsWorld>()) world->RemoveCollider(*this);
}

void Collider::OnDestroy() {
    if (PhysicsWorld* world = GetScene().FindService<PhysicsWorld>()) world->ForgetCollider(*this);
}

void Collider::ShapeChanged() {
    if (PhysicsWorld* world = GetScene().FindService<PhysicsWorld>()) world->ColliderChanged(*this);
}

}  // namespace engine
