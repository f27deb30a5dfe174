/*
 * Runs one enemy as a small state machine driven by the frame and physics callbacks. Update turns
 * Idle into Attack, and FixedUpdate does the chasing, extra falling and death. Two sources of
 * motion take turns, the nav agent and the physics body, so the agent must be detached before a
 * hit or a catch and attached again to chase. A hit leads through a timed get-up back to Idle,
 * from where the chase can begin anew. State changes go through SetState, and events leave through
 * Report, which stamps them with the enemy's current data.
 */
#include "game/entities/Enemy.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/MathUtil.h"
#include "game/core/SceneManager.h"
#include "game/fx/AnimationManager.h"
#include "game/fx/CharAnimator.h"

namespace {

// The pure yaw rotation of a heading in degrees.
glm::quat Yaw(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
}

// Normalised linear interpolation, along the shorter way round.
glm::quat Nlerp(glm::quat a, glm::quat b, float t) {
    // A quaternion and its negative are the same rotation, so flipping the sign changes only which
    // way the blend travels.
    if (glm::dot(a, b) < 0.0f) b = -b;
    return glm::normalize(glm::quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                                    a.z + (b.z - a.z) * t));
}

}  // namespace

Enemy::Enemy() {
    // The timers below call Invoke with this name, so the two strings must stay the same.
    RegisterMethod("AdjustEnemyIfAlive", [this] { AdjustEnemyIfAlive(); });
}

void Enemy::Load(const nlohmann::json& props) {
    // Checked first so that a wrong type is reported with the property's name; an absent key keeps
    // the member's present value.
    for (const char* key : {"isBig", "isSmart"})
        if (props.contains(key) && !props.at(key).is_boolean())
            throw std::invalid_argument(std::string("Enemy: property \"") + key + "\" must be true or false");
    isBig = props.value("isBig", isBig);
    isSmart = props.value("isSmart", isSmart);
}

// Runs from Start, or earlier from Hide when an enemy is hidden before it has started. isSmart and
// isBig are turned into agent settings here, so a later change to them does not reach the agent's
// enabled flag or speed.
void Enemy::SetUp() {
    engine::Scene& scene = GetScene();
    if (engine::Object* o = scene.FindWithTag("SceneManager")) sceneManager = o->GetComponent<SceneManager>();
    if (engine::Object* o = scene.FindWithTag("AnimationManager"))
        animManager = o->GetComponent<AnimationManager>();
    animator = GetComponent<CharAnimator>();
    if (animator) animator->SetUp(GetObject().GetComponentInChildren<engine::Animator>(true));
    rigidbody = GetComponent<engine::Rigidbody>();
    target = scene.FindWithTag("Player");
    rotation = GetTransform().LocalEulerAngles().y;
    agent = GetComponent<engine::NavMeshAgent>();
    if (engine::NavMeshAgent* a = agent.Get()) {
        a->SetEnabled(isSmart);
        a->SetSpeed(isBig ? bigEnemyMoveSpeed : moveSpeed);
    }
    // The agent begins detached; the chase attaches it on the first step that needs it.
    DisableAgent();
}

void Enemy::Start() {
    SetUp();
}

glm::vec3 Enemy::TargetPosition() const {
    const engine::Object* t = target.Get();
    return t != nullptr ? t->GetTransform().Position() : GetTransform().Position();
}

float Enemy::GetTargetDestinationAngle(const glm::vec3& point) const {
    const glm::vec3 own = GetTransform().Position();
    // Passing x before z to atan2 measures the angle from +z. Adding 360 before the remainder
    // lifts negative angles: a point straight along -x gives -90, then 270.
    return std::fmod(std::atan2(point.x - own.x, point.z - own.z) * 57.29578f + 360.0f, 360.0f);
}

void Enemy::Update() {
    // The target is tested because TargetPosition falls back to the enemy's own place, which would
    // read as distance zero and start a chase after nobody.
    if (state_ == EnemyState::Idle && target &&
        glm::distance(TargetPosition(), GetTransform().Position()) < pointOfView)
        SetState(EnemyState::Attack);
}

void Enemy::FixedUpdate() {
    CharAnimator* anim = animator.Get();
    auto set = [anim](Animation a, bool on) {
        if (anim != nullptr) anim->SetAnimation(a, -1, on);
    };
    // Once the player has lost, the early return also skips chasing, the extra pull and the death
    // check below.
    if (sceneManager && sceneManager->state() == SceneState::DeadStage) {
        set(Animation::Win, true);
        return;
    }
    if (state_ == EnemyState::Idle) {
        set(Animation::Move, false);
    } else if (state_ == EnemyState::Attack) {
        MoveTowardsPlayer();
        set(Animation::Move, true);
    }
    // An enemy carried by its agent counts as grounded even without a platform contact. Otherwise
    // each physics step adds 2.5 to the downward speed, whatever the body's mass.
    if (isOnPlatform || AgentDrivesPosition()) {
        set(Animation::Fall, false);
    } else {
        set(Animation::Fall, true);
        if (engine::Rigidbody* body = rigidbody.Get())
            body->AddForce({0.0f, -gravity, 0.0f}, engine::ForceMode::VelocityChange);
    }
    if (GetTransform().Position().y < -30.0f) {
        EnemyEvent e;
        e.kind = EnemyEvent::Kind::Death;
        // Reported before Destroy, since Report reads the name and position from the object.
        Report(e);
        GetScene().Destroy(&GetObject());
    }
}

void Enemy::MoveTowardsPlayer() {
    engine::Transform& t = GetTransform();
    const glm::vec3 playerPos = TargetPosition();
    rotation = GetTargetDestinationAngle(playerPos);
    // The share of the remaining turn made this step: 0.4 for a step of 0.02 s. The clamp stops a
    // long step from turning past the heading.
    const float k = std::clamp(20.0f * GetScene().GetTime().deltaTime, 0.0f, 1.0f);
    t.SetRotation(Nlerp(t.Rotation(), Yaw(rotation), k));

    const glm::vec3 here = t.Position();
    travelled_ += glm::distance(lastPosition_, here);
    lastPosition_ = here;
    if (glm::distance(playerPos, here) < hitDistance) {
        if (!reached_) {
            reached_ = true;
            EnemyEvent e;
            e.kind = EnemyEvent::Kind::Reach;
            e.travelled = travelled_;
            e.straight = glm::distance(chaseStart_, here);
            Report(e);
        }
        DisableAgent();
        if (AnimationManager* am = animManager.Get()) {
            // Being in reach is not yet a catch: the distance is measured again a second later,
            // and a player who has got away by then lives. Each step spent in reach queues its own
            // check.
            am->RunAfterSomeTime(
                *this, 1.0f,
                [this] {
                    if (!target) return;
                    if (glm::distance(TargetPosition(), GetTransform().Position()) >= hitDistance) return;
                    if (SceneManager* sm = sceneManager.Get()) {
                        // Only the catch that ends a running level is news; later checks find it over.
                        if (sm->state() == SceneState::InGame) {
                            EnemyEvent e;
                            e.kind = EnemyEvent::Kind::Catch;
                            Report(e);
                        }
                        sm->Die();
                    }
                },
                false);
        }
        return;
    }
    if (isSmart) {
        engine::NavMeshAgent* a = agent.Get();
        if (a == nullptr) return;
        // Attaches the agent again after a stop within reach or a knock; the destination is
        // renewed every step because the player moves.
        if (!a->UpdatePosition()) EnableAgent();
        a->SetDestination(playerPos);
    } else if (engine::Rigidbody* body = rigidbody.Get()) {
        const glm::vec2 dir = MathUtil::AngularPos(rotation);  // (cos h, sin h): z, then x
        // The vertical speed is kept so that steering does not cancel a fall.
        body->SetVelocity({dir.y * moveSpeed, body->Velocity().y, dir.x * moveSpeed});
    }
}

void Enemy::DisableAgent() {
    engine::NavMeshAgent* a = agent.Get();
    if (a == nullptr) return;
    a->SetUpdatePosition(false);
    a->SetUpdateRotation(false);
    a->SetUpdateUpAxis(false);
    // Brings the agent to where the object stands, so that it does not resume from an old place
    // when attached again.
    a->Warp(GetTransform().Position());
}

void Enemy::EnableAgent() {
    engine::NavMeshAgent* a = agent.Get();
    if (a == nullptr) return;
    a->SetUpdatePosition(true);
    a->SetUpdateRotation(true);
    a->SetUpdateUpAxis(true);
}

bool Enemy::AgentDrivesPosition() const {
    const engine::NavMeshAgent* a = agent.Get();
    return a != nullptr && a->IsActiveAndEnabled() && a->UpdatePosition();
}

void Enemy::OnHit(float energy) {
    // From now on the enemy notices the player from up to 1000 units, so it resumes the chase soon
    // after getting up.
    pointOfView = 1000.0f;
    DisableAgent();
    SetState(EnemyState::GetHit);
    engine::Rigidbody* body = rigidbody.Get();
    // Frees the rotation so that the body can tumble; getting up locks it again.
    if (body != nullptr) body->SetConstraints(engine::RigidbodyConstraints::None);
    const glm::vec3 here = GetTransform().Position();
    const glm::vec3 from = TargetPosition();
    const float d = glm::distance(from, here);
    // Straight up when the player stands exactly on the enemy: no direction to push along.
    const glm::vec3 dir = d > 1e-6f ? (here - from) / d : glm::vec3(0.0f);
    const float E = isBig ? std::max(0.4f, energy * 0.7f) : std::max(0.4f, energy);
    // Nearness sets the strength, down to 5 from 25 units on. At distance 10 with energy 0, m is
    // 20 and E is 0.4, so the push away is 56 to 72 and the lift 16 to 40.
    const float m = std::max(5.0f, 30.0f - d);
    engine::RandomGenerator& rng = engine::SharedRandom();
    const float u1 = rng.Range(7.0f, 9.0f);
    const float u2 = rng.Range(2.0f, 5.0f);
    const float u3 = rng.Range(0.3f, 0.8f);
    const float u4 = rng.Range(0.3f, 0.8f);
    const float u5 = rng.Range(0.3f, 0.8f);
    if (body != nullptr) {
        body->AddForce(dir * m * u1 * E, engine::ForceMode::VelocityChange);
        body->AddForce({0.0f, m * u2 * E, 0.0f}, engine::ForceMode::VelocityChange);
        body->AddTorque({E * m * u3, E * m * u4, E * m * u5}, engine::ForceMode::VelocityChange);
    }
    EnemyEvent e;
    e.kind = EnemyEvent::Kind::Hit;
    e.energy = energy;
    Report(e);
    Invoke("AdjustEnemyIfAlive", 2.0f);
}

// Stands the enemy up only if it lies on a platform above height zero. Otherwise it tries again
// each second, at most three times: after a hit, at 2, 3, 4 and 5 seconds. The count is cleared
// only by getting up.
void Enemy::AdjustEnemyIfAlive() {
    engine::Rigidbody* body = rigidbody.Get();
    if (isOnPlatform && GetTransform().Position().y > 0.0f && body != nullptr) {
        const float d = engine::SharedRandom().Range(0.3f, 0.5f);
        body->SetAngularVelocity(glm::vec3(0.0f));
        AnimationManager* am = animManager.Get();
        if (am == nullptr) return;
        am->AnimateRotation(&GetObject(), glm::vec3(0.0f), d, nullptr, false);
        // The enemy may be destroyed before the animation ends, so the callback holds a Ref and
        // checks it instead of using a bare pointer.
        engine::Ref<Enemy> self(this);
        am->AnimateVelocity(
            &GetObject(), body, glm::vec3(0.0f), d,
            [self] {
                Enemy* me = self.Get();
                if (me == nullptr) return;
                engine::Rigidbody* rb = me->rigidbody.Get();
                if (rb == nullptr) return;
                // Locks the tilt once the body is upright, leaving it free to turn about the
                // vertical axis.
                rb->SetConstraints(engine::RigidbodyConstraints::FreezeRotationX |
                                   engine::RigidbodyConstraints::FreezeRotationZ);
                me->SetState(EnemyState::Idle);
                if (me->target) me->GetTransform().LookAt(me->TargetPosition());
                me->enemyGetUpTryCounter = 0;
                EnemyEvent e;
                e.kind = EnemyEvent::Kind::GetUp;
                me->Report(e);
            },
            false);
    } else if (enemyGetUpTryCounter <= 2) {
        ++enemyGetUpTryCounter;
        Invoke("AdjustEnemyIfAlive", 1.0f);
    }
}

void Enemy::Hide() {
    if (!rigidbody) SetUp();
    SetState(EnemyState::Disabled);
    // A kinematic body is not moved by forces, so the hidden enemy stays at its depth instead of
    // falling on.
    if (engine::Rigidbody* body = rigidbody.Get()) body->SetIsKinematic(true);
    engine::Transform& t = GetTransform();
    t.SetLocalPosition(t.LocalPosition() - glm::vec3(0.0f, 10.0f, 0.0f));
}

void Enemy::Reveal() {
    AnimationManager* am = animManager.Get();
    if (am == nullptr) return;
    engine::Ref<Enemy> self(this);
    // Rises half a unit more than Hide sank it: from 0 to -10, then to 0.5. It drops the rest once
    // the body is dynamic again.
    am->AnimatePosition(
        &GetObject(), GetTransform().LocalPosition() + glm::vec3(0.0f, 10.5f, 0.0f), 1.0f,
        [self] {
            Enemy* me = self.Get();
            if (me == nullptr) return;
            engine::Rigidbody* rb = me->rigidbody.Get();
            if (rb == nullptr) return;
            me->SetState(EnemyState::Idle);
            rb->SetIsKinematic(false);
        },
        false);
}

void Enemy::OnCollisionEnter(const engine::Collision& collision) {
    if (collision.other != nullptr && collision.other->CompareTag("Platform")) isOnPlatform = true;
}

void Enemy::OnCollisionExit(const engine::Collision& collision) {
    if (collision.other != nullptr && collision.other->CompareTag("Platform")) isOnPlatform = false;
}

void Enemy::SetState(EnemyState s) {
    const bool changed = s != state_;
    state_ = s;
    if (s == EnemyState::Attack && changed) {
        // The chase's measurements restart only on entering Attack, so setting the same state
        // again keeps the running totals.
        chaseStart_ = lastPosition_ = GetTransform().Position();
        travelled_ = 0.0f;
        reached_ = false;
    }
    if (!changed) return;
    EnemyEvent e;
    e.kind = EnemyEvent::Kind::State;
    Report(e);
}

// Takes the event by value: callers fill in the kind and its own figures, and the common fields
// are added to the copy here.
void Enemy::Report(EnemyEvent e) const {
    e.enemy = GetObject().Name();
    e.state = state_;
    e.position = GetTransform().Position();
    GetScene().Service<EnemyEvents>().Report(e);
}
