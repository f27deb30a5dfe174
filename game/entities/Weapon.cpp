/*
 * Carries an object to a pose on its target in fixed steps, and later lets it fall away. FlyTo
 * reparents the object, records its starting pose and colour and enters FLYING; FixedUpdate then
 * hands each step to FlightStep, which blends towards the stored targets and ends in LANDED.
 * Release switches to DROPPED from whichever state holds, and from then on FixedUpdate pushes the
 * body down until the object is destroyed. Init has to run before FlyTo, because the renderer and
 * body references are empty until then and the code that uses them is skipped.
 */
#include "game/entities/Weapon.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialTweens.h"
#include "engine/render/MeshRenderer.h"
#include "game/entities/FlightAnimator.h"

namespace {
constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr const char* kMainColor = "_Color";
}  // namespace

float Weapon::Ease(float t) {
    // The clamp matters at the end of a flight, where the counter can pass the duration by part of
    // a step. For example, t = 0.25 gives 0.1875 - 0.03125 = 0.15625, and a t of 1.2 gives exactly
    // 1.
    t = std::clamp(t, 0.0f, 1.0f);
    return 3.0f * t * t - 2.0f * t * t * t;
}

void Weapon::Start() {
    Init();
}

void Weapon::Init() {
    engine::Object& o = GetObject();
    animator = engine::ComponentRefBase(FindFlightAnimator(o));
    renderer = o.GetComponentInChildren<engine::MeshRenderer>(true);
    collider = o.GetComponent<engine::Collider>();
    rigidbody = o.GetComponent<engine::Rigidbody>();
}

glm::vec4 Weapon::Color() const {
    engine::MeshRenderer* r = renderer.Get();
    if (r == nullptr || r->MaterialCount() == 0) return kWhite;
    return r->SharedMaterial(0)->GetColor(kMainColor);
}

void Weapon::SetColor(const glm::vec4& color) {
    if (engine::MeshRenderer* r = renderer.Get(); r != nullptr && r->MaterialCount() > 0)
        r->GetMaterial(0).SetColor(kMainColor, color);
}

void Weapon::FlyTo(engine::Object& target, glm::vec3 targetPos_, float horizontalArcHeight_,
                   float verticalArcHeight_, bool isArcLeft_, bool shouldAnimateColor_,
                   glm::vec3 targetScale_, glm::vec3 targetRotation_, float duration_) {
    engine::Transform& t = GetTransform();
    t.SetParent(&target.GetTransform(), true);
    if (duration_ == 0.0f) {
        t.SetLocalEulerAngles(targetRotation_);
        t.SetLocalPosition(targetPos_);
    }
    // Read after the reparenting, which can change the local values, and after a zero-duration
    // pose is set, so that the blend starts from what the object has under its target.
    defaultRotation = t.LocalEulerAngles();
    defaultScale = t.LocalScale();
    defaultColor = Color();

    targetPos = targetPos_;
    targetScale = targetScale_;
    targetRotation = targetRotation_;
    horizontalArcHeight = horizontalArcHeight_;
    verticalArcHeight = verticalArcHeight_;
    isArcLeft = isArcLeft_;
    shouldAnimateColor = shouldAnimateColor_;
    duration = duration_;

    if (engine::Component* a = animator.GetBase()) a->SetEnabled(false);
    timeCounter = 0.0f;
    // Forces do not move a kinematic body, so during the flight the pose is left to FlightStep.
    DisableWeapon();
    state = WeaponState::FLYING;
}

void Weapon::FixedUpdate() {
    switch (state) {
        case WeaponState::DROPPED:
            // VelocityChange ignores mass: with gravity at 2.5, four fixed steps add 10 to the
            // downward speed.
            if (engine::Rigidbody* body = rigidbody.Get())
                body->AddForce({0.0f, -gravity, 0.0f}, engine::ForceMode::VelocityChange);
            break;
        case WeaponState::LANDED:
            break;
        case WeaponState::FLYING:
            FlightStep();
            break;
    }
}

void Weapon::FlightStep() {
    engine::Transform& t = GetTransform();
    const glm::vec3 lp = t.LocalPosition();
    // A zero duration counts as finished at once; dividing would give 0 / 0.
    const float s = Ease(duration == 0.0f ? 1.0f : timeCounter / duration);
    if (shouldAnimateColor) SetColor(kWhite + (defaultColor - kWhite) * s);
    // Eased from where the object is now, which already holds the earlier steps' bulges.
    const glm::vec3 p = lp + (targetPos - lp) * s;
    const float k = 1.0f - 4.0f * (s - 0.5f) * (s - 0.5f);  // 0 at both ends, 1 half way
    t.SetLocalPosition({p.x - k * verticalArcHeight, p.y, p.z + k * horizontalArcHeight});
    t.SetLocalScale(defaultScale + (targetScale - defaultScale) * s);
    // Each angle on its own, as plain numbers: from 350 to 10 passes through 180.
    t.SetLocalEulerAngles(defaultRotation + (targetRotation - defaultRotation) * s);
    // Tested after the pose is written, so the last step lands exactly on the target. With a
    // duration of 0.05 and a step of 0.02, poses are written at 0, 0.02, 0.04 and 0.06, the last
    // one clamped to full progress.
    if (duration > timeCounter)
        timeCounter += GetScene().GetTime().fixedDeltaTime;
    else
        state = WeaponState::LANDED;
}

void Weapon::Release() {
    // Read before the first tween starts, since the second one needs the original colour to return
    // to.
    const glm::vec4 c = Color();
    if (engine::MeshRenderer* r = renderer.Get(); r != nullptr && r->MaterialCount() > 0) {
        // A flash: white at once, then back to its colour.
        engine::TweenMaterialColor(*r, 0, kMainColor, kWhite, 0.01f);
        engine::TweenMaterialColor(*r, 0, kMainColor, c, 0.65f);
    }
    // Leaving FLYING also ends an unfinished flight, so FlightStep no longer writes the pose.
    state = WeaponState::DROPPED;
    GetTransform().SetParent(nullptr, true);
    if (engine::Rigidbody* body = rigidbody.Get()) body->SetIsKinematic(false);
    GetScene().Destroy(&GetObject(), DropLifetime);
}

void Weapon::EnableWeapon() {
    if (engine::Rigidbody* body = rigidbody.Get()) {
        body->SetIsKinematic(false);
        body->SetDetectCollisions(true);
    }
}

void Weapon::DisableWeapon() {
    if (engine::Rigidbody* body = rigidbody.Get()) {
        body->SetIsKinematic(true);
        body->SetDetectCollisions(false);
    }
}

void Weapon::OnCollisionEnter(const engine::Collision& collision) {
    if (collision.other == nullptr || !collision.other->CompareTag("Player")) return;
    engine::Collider* own = collider.Get();
    if (own != nullptr && collision.collider != nullptr) engine::IgnoreCollision(*collision.collider, *own);
}
