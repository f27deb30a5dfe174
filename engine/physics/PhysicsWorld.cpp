/*
 * Forwards the engine's physics interface to the PhysicsWorldImpl it owns, turning component
 * references into handles and glm vectors into Bullet ones on the way. Construction hooks Step
 * into the scene's physics stage, so the simulation advances with the scene. Components report
 * changes through the add, remove and changed calls, and the next step works with the result.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<PhysicsWorldImpl>(scene)) {
    // The callback holds this pointer, so the object must stay at one address for as long as the
    // scene can run the stage.
    scene.OnStage(Stage::PhysicsStep, [this] { Step(); });
}

// Defaulted here, where PhysicsWorldImpl is a complete type, as unique_ptr needs that to delete
// it.
PhysicsWorld::~PhysicsWorld() = default;

glm::vec3 PhysicsWorld::Gravity() const {
    return ToGlm(impl_->world.getGravity());
}

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    impl_->world.setGravity(ToBt(gravity));
}

void PhysicsWorld::IgnoreCollision(const Collider& a, const Collider& b, bool ignore) {
    impl_->SetIgnored(a.GetHandle(), b.GetHandle(), ignore);
}

bool PhysicsWorld::IsIgnoringCollision(const Collider& a, const Collider& b) const {
    return impl_->IsIgnored(a.GetHandle(), b.GetHandle());
}

bool PhysicsWorld::AreTouching(const Collider& a, const Collider& b) const {
    return impl_->tracker.Touching(a.GetHandle(), b.GetHandle());
}

size_t PhysicsWorld::ContactCount() const {
    return impl_->tracker.Count();
}

uint64_t PhysicsWorld::StepCount() const {
    return impl_->steps;
}

void PhysicsWorld::Step() {
    impl_->Step();
}

btDiscreteDynamicsWorld& PhysicsWorld::BulletWorld() {
    return impl_->world;
}

void PhysicsWorld::AddBody(Rigidbody& body) {
    impl_->AddBody(body);
}
void PhysicsWorld::RemoveBody(Rigidbody& body) {
    impl_->RemoveBody(body);
}
void PhysicsWorld::BodyChanged(Rigidbody& body) {
    impl_->BodyChanged(body);
}
void PhysicsWorld::AddCollider(Collider& collider) {
    impl_->AddCollider(collider);
}
void PhysicsWorld::RemoveCollider(Collider& collider) {
    impl_->RemoveCollider(collider);
}
void PhysicsWorld::ColliderChanged(Collider& collider) {
    impl_->ColliderChanged(collider);
}
void PhysicsWorld::ForgetCollider(const Collider& collider) {
    impl_->ForgetCollider(collider.GetHandle());
}

Rigidbody* PhysicsWorld::AttachedRigidbody(const Collider& collider) const {
    return impl_->AttachedRigidbody(collider.GetHandle());
}

// The first collider's scene decides which world is used, so both colliders should belong to it.
void IgnoreCollision(const Collider& a, const Collider& b, bool ignore) {
    a.GetScene().Service<PhysicsWorld>().IgnoreCollision(a, b, ignore);
}

}  // namespace engine
