/*
 * Holds a body's settings and velocities and passes them to a Bullet body that exists only while
 * the component takes part in the world. Damping, gravity and axis factors go straight onto the
 * live body through ApplyMotionSettings, while mass, kinematic state and collision detection go
 * through NotifyStructure, which has the world rebuild the body. Velocity reads prefer the live
 * body and fall back on the held copies, so velocities can be set before a body exists. Pushes
 * from code go through MarkDriven, which keeps the body awake.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/DrawPoses.h"
#include "engine/core/Scene.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsJson.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
// A dynamic body needs some mass; zero or less would make Bullet treat it as static.
constexpr float kMinMass = 1e-7f;

// NaN, infinity, zero and negatives all end up as kMinMass, so the division by mass_ in AddForce
// stays defined.
float SanitiseMass(float m) {
    return std::isfinite(m) && m > kMinMass ? m : kMinMass;
}
float SanitiseDrag(float d) {
    return std::isfinite(d) && d > 0.0f ? d : 0.0f;
}

// Bullet damps by (1 - d)^dt; drag slows by 1 / (1 + drag * dt) per step. Same slowing per step.
float DampingFor(float drag, float dt) {
    // The early return also keeps dt = 0 out of the exponent 1 / dt. With drag 5 and dt 0.02 a
    // step keeps 1 / 1.1 = 0.909 of the speed; 0.909^50 is about 0.0085, so the damping is about
    // 0.9915, and Bullet's (1 - 0.9915)^0.02 gives 0.909 again.
    if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
    return std::clamp(1.0f - std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt), 0.0f, 1.0f);
}
}  // namespace

bool ParseRigidbodyConstraint(std::string_view name, RigidbodyConstraints& out) {
    static constexpr std::pair<std::string_view, RigidbodyConstraints> kNames[] = {
        {"None", RigidbodyConstraints::None},
        {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
        {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
        {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
        {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
        {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
        {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
        {"FreezePosition", RigidbodyConstraints::FreezePosition},
        {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
        {"FreezeAll", RigidbodyConstraints::FreezeAll},
    };
    // The match is exact and case-sensitive. On failure `out` is left unwritten, so callers must
    // test the result before reading it.
    for (const auto& [n, value] : kNames) {
        if (n == name) {
            out = value;
            return true;
        }
    }
    return false;
}

// Gives 0 for a frozen axis and 1 for a free one, so multiplying a velocity by it removes just the
// frozen parts.
glm::vec3 Rigidbody::LinearMask() const {
    return {HasAny(constraints_, RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
            HasAny(constraints_, RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
            HasAny(constraints_, RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f};
}

glm::vec3 Rigidbody::AngularMask() const {
    return {HasAny(constraints_, RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
            HasAny(constraints_, RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
            HasAny(constraints_, RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f};
}

void Rigidbody::SetMass(float mass) {
    mass = SanitiseMass(mass);
    // Compared after sanitising, so going from 0 to -5, both stored as kMinMass, costs no rebuild.
    if (mass == mass_) return;
    mass_ = mass;
    NotifyStructure();
}

void Rigidbody::SetDrag(float drag) {
    drag_ = SanitiseDrag(drag);
    ApplyMotionSettings();
}

void Rigidbody::SetAngularDrag(float drag) {
    angularDrag_ = SanitiseDrag(drag);
    ApplyMotionSettings();
}

void Rigidbody::SetUseGravity(bool use) {
    useGravity_ = use;
    ApplyMotionSettings();
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (isKinematic_ == kinematic) return;
    isKinematic_ = kinematic;
    NotifyStructure();
}

void Rigidbody::SetDetectCollisions(bool detect) {
    if (detectCollisions_ == detect) return;
    detectCollisions_ = detect;
    NotifyStructure();
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    // Bits outside FreezeAll are dropped. The held and the live velocities are then both filtered,
    // because the factors set by ApplyMotionSettings do not remove speed the body already has.
    constraints_ = constraints & RigidbodyConstraints::FreezeAll;
    velocity_ *= LinearMask();
    angularVelocity_ *= AngularMask();
    if (body_ != nullptr) {
        body_->setLinearVelocity(body_->getLinearVelocity() * ToBt(LinearMask()));
        body_->setAngularVelocity(body_->getAngularVelocity() * ToBt(AngularMask()));
    }
    ApplyMotionSettings();
}

glm::vec3 Rigidbody::Velocity() const {
    // While a body is live the simulation changes its speed without touching velocity_, so the
    // held copy may be out of date.
    return body_ != nullptr ? ToGlm(body_->getLinearVelocity()) : velocity_;
}

glm::vec3 Rigidbody::AngularVelocity() const {
    return body_ != nullptr ? ToGlm(body_->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
    if (isKinematic_) return;
    // Bullet's linear factor filters forces and contacts, not velocities set by hand.
    velocity_ = velocity * LinearMask();
    if (body_ == nullptr) return;
    body_->setLinearVelocity(ToBt(velocity_));
    MarkDriven();
}

void Rigidbody::SetAngularVelocity(const glm::vec3& velocity) {
    if (isKinematic_) return;
    angularVelocity_ = velocity * AngularMask();
    if (body_ == nullptr) return;
    body_->setAngularVelocity(ToBt(angularVelocity_));
    MarkDriven();
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (isKinematic_) return;
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Acceleration:
            // Accumulated until the next step, which also filters it by the frozen axes.
            if (body_ != nullptr) {
                // Bullet divides the force by mass, so an acceleration is multiplied by it first:
                // 3 on a mass of 2 is applied as 6. With no live body both modes are dropped,
                // since nothing here stores forces.
                body_->applyCentralForce(ToBt(mode == ForceMode::Force ? force : force * mass_));
                MarkDriven();
            }
            return;
        case ForceMode::Impulse:
            // Changes the speed at once: an impulse of 10 on a mass of 2 adds 5. Going through
            // SetVelocity applies the frozen axes and also works without a live body.
            SetVelocity(Velocity() + force / mass_);
            return;
        case ForceMode::VelocityChange:
            SetVelocity(Velocity() + force);
            return;
    }
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    if (isKinematic_) return;
    switch (mode) {
        case ForceMode::Force:
            if (body_ != nullptr) {
                body_->applyTorque(ToBt(torque));
                MarkDriven();
            }
            return;
        case ForceMode::Acceleration:
            // The body's inertia turns an angular acceleration into the torque Bullet wants.
            if (body_ != nullptr) {
                const btMatrix3x3& invInertia = body_->getInvInertiaTensorWorld();
                const btVector3 t = ToBt(torque);
                // Inverting the inverse tensor gives the world-space inertia; with an inertia of 2
                // about an axis, an acceleration of 3 becomes a torque of 6. A singular tensor
                // cannot be inverted, so the vector is then passed on unscaled.
                body_->applyTorque(invInertia.determinant() != 0 ? invInertia.inverse() * t : t);
                MarkDriven();
            }
            return;
        case ForceMode::Impulse:
            if (body_ != nullptr) {
                body_->applyTorqueImpulse(ToBt(torque));
                // Bullet has already changed the spin here, so the held copy is refreshed from it.
                // Without a live body this mode does nothing, whereas VelocityChange is still kept
                // in angularVelocity_.
                angularVelocity_ = ToGlm(body_->getAngularVelocity());
                MarkDriven();
            }
            return;
        case ForceMode::VelocityChange:
            SetAngularVelocity(AngularVelocity() + torque);
            return;
    }
}

void Rigidbody::Load(const nlohmann::json& props) {
    using namespace physics_json;
    // Values go through the setters, so they are sanitised and reach a live body just as changes
    // from code do.
    SetMass(Float(props, "Rigidbody", "mass", mass_));
    SetDrag(Float(props, "Rigidbody", "drag", drag_));
    SetAngularDrag(Float(props, "Rigidbody", "angularDrag", angularDrag_));
    SetUseGravity(Bool(props, "Rigidbody", "useGravity", useGravity_));
    SetIsKinematic(Bool(props, "Rigidbody", "isKinematic", isKinematic_));
    SetDetectCollisions(Bool(props, "Rigidbody", "detectCollisions", detectCollisions_));
    // A missing key keeps the current constraints, while an empty list clears them. Entries are
    // combined, and a single name may stand without a list.
    if (auto it = props.find("constraints"); it != props.end()) {
        RigidbodyConstraints all = RigidbodyConstraints::None;
        auto add = [&all](const nlohmann::json& name) {
            RigidbodyConstraints one;
            // The type test comes first because get<std::string>() throws on a value that is not a
            // string.
            if (!name.is_string() || !ParseRigidbodyConstraint(name.get<std::string>(), one))
                Fail("Rigidbody", "constraints", "has an unknown entry " + name.dump());
            all = all | one;
        };
        if (it->is_array()) {
            for (const auto& name : *it) add(name);
        } else {
            add(*it);
        }
        SetConstraints(all);
    }
    // Must come last: SetVelocity ignores kinematic bodies and masks frozen axes, so both settings
    // have to be loaded already.
    if (props.contains("velocity")) SetVelocity(Vec3(props, "Rigidbody", "velocity", velocity_));
}

void Rigidbody::OnEnable() {
    GetScene().Service<PhysicsWorld>().AddBody(*this);
    GetScene().Service<DrawPoses>().Track(GetObject());
}

void Rigidbody::OnDisable() {
    // Both lookups are checked for null, so a body can be disabled in a scene that has no such
    // service.
    if (PhysicsWorld* world = GetScene().FindService<PhysicsWorld>()) world->RemoveBody(*this);
    if (DrawPoses* poses = GetScene().FindService<DrawPoses>()) poses->Untrack(GetObject());
}

void Rigidbody::ApplyMotionSettings() {
    if (body_ == nullptr) return;
    // The damping holds for this step length only; after a change of fixedDeltaTime it has to be
    // converted again.
    const float dt = GetScene().GetTime().fixedDeltaTime;
    body_->setDamping(DampingFor(drag_, dt), DampingFor(angularDrag_, dt));
    body_->setLinearFactor(ToBt(LinearMask()));
    body_->setAngularFactor(ToBt(AngularMask()));
    // A body that cannot turn has no gyroscopic term to compute, and the solver would do so every step.
    const bool turns = AngularMask() != glm::vec3(0.0f);
    const int gyro = BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    // Only the gyroscopic bit changes; the body's other flags are kept.
    body_->setFlags(turns ? (body_->getFlags() | gyro) : (body_->getFlags() & ~gyro));
    if (useGravity_) {
        body_->setFlags(body_->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        if (!isKinematic_) body_->setGravity(GetScene().Service<PhysicsWorld>().BulletWorld().getGravity());
    } else {
        // Without this flag Bullet would put the world's gravity back on a dynamic body when it is
        // added to the world or the world's gravity changes.
        body_->setFlags(body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body_->setGravity(btVector3(0, 0, 0));
    }
}

void Rigidbody::MarkDriven() {
    // Recorded even with no live body. The forced call is needed because Bullet's plain setter
    // refuses to leave some activation states.
    driven_ = true;
    if (body_ != nullptr && body_->getActivationState() != DISABLE_DEACTIVATION)
        body_->forceActivationState(DISABLE_DEACTIVATION);
}

void Rigidbody::NotifyStructure() {
    if (PhysicsWorld* world = GetScene().FindService<PhysicsWorld>()) world->BodyChanged(*this);
}

}  // namespace engine
