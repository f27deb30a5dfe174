// A pick-up (a weapon or a wing) that flies onto a character along a curved path and can be dropped again.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/entities/WeaponState.h"

namespace engine {
class Collider;
class MeshRenderer;
class Rigidbody;
}  // namespace engine

class Weapon : public engine::Component {
public:
    // Seconds a released pick-up falls before it is destroyed.
    static constexpr float DropLifetime = 3.0f;

    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    // Finds the animator and renderer (on the object or a child), the collider and the rigid body.
    void Init();
    // Parents the object to `target` and carries it over `duration` seconds to the local pose given,
    // bulging sideways by `horizontalArcHeight` (local z) and by `verticalArcHeight` (local -x) on the way.
    void FlyTo(engine::Object& target, glm::vec3 targetPos, float horizontalArcHeight,
               float verticalArcHeight, bool isArcLeft, bool shouldAnimateColor, glm::vec3 targetScale,
               glm::vec3 targetRotation, float duration);
    // Detaches the object, lets it fall through everything and destroys it a few seconds later.
    void Release();
    // The body takes part in the simulation again, or rides along untouched.
    void EnableWeapon();
    void DisableWeapon();
    WeaponState GetState() const { return state; }

    // The colour "_Color" the pick-up is drawn with (opaque white without a renderer).
    glm::vec4 Color() const;
    float TimeCounter() const { return timeCounter; }
    float Duration() const { return duration; }
    bool IsArcLeft() const { return isArcLeft; }
    engine::Component* Animator() const { return animator.GetBase(); }

    // The smoothstep of a flight's progress: t clamped to [0, 1], then 3t² − 2t³.
    static float Ease(float t);

private:
    void FlightStep();
    void SetColor(const glm::vec4& color);

    float gravity = 2.5f;
    engine::ComponentRefBase animator;
    engine::Ref<engine::MeshRenderer> renderer;
    engine::Ref<engine::Collider> collider;
    engine::Ref<engine::Rigidbody> rigidbody;
    glm::vec3 targetPos{0.0f};
    glm::vec3 targetScale{0.0f};
    glm::vec3 targetRotation{0.0f};
    glm::vec3 defaultScale{0.0f};
    glm::vec3 defaultRotation{0.0f};
    glm::vec4 defaultColor{0.0f};
    float horizontalArcHeight = 0.0f;
    float verticalArcHeight = 0.0f;
    // Kept with the flight, but the side of the bulge follows the sign of horizontalArcHeight alone.
    bool isArcLeft = false;
    bool shouldAnimateColor = false;
    float duration = 0.0f;
    float timeCounter = 0.0f;
    WeaponState state = WeaponState::LANDED;
};
