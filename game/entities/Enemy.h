// An enemy character: waits until the player comes into sight, then chases the player on the nav mesh
// (a smart enemy) or straight at the player (any other); can be knocked away, hidden and revealed.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/entities/EnemyEvents.h"
#include "game/entities/EnemyState.h"

#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/SceneManager.h"
#include "game/fx/AnimationManager.h"
#include "game/fx/CharAnimator.h"

class Enemy : public engine::Component {
public:
    Enemy();

    // Knocks the enemy away from the player; the strength grows with `energy` and with nearness.
    void OnHit(float energy);
    // Puts the enemy 10 units under its place and out of the game.
    void Hide();
    // Moves it up 10.5 units over a second, then back into the game.
    void Reveal();
    // The get-up try, on a one-shot timer after a hit.
    void AdjustEnemyIfAlive();

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;
    // Reads "isBig" and "isSmart": which kind of enemy this one is.
    void Load(const nlohmann::json& props) override;

    bool isBig = false;

    EnemyState state() const { return state_; }
    bool IsSmart() const { return isSmart; }
    void SetSmart(bool smart) { isSmart = smart; }
    float PointOfView() const { return pointOfView; }
    float HitDistance() const { return hitDistance; }
    float Rotation() const { return rotation; }
    bool IsOnPlatform() const { return isOnPlatform; }
    int GetUpTries() const { return enemyGetUpTryCounter; }
    engine::NavMeshAgent* Agent() const { return agent.Get(); }

    // The heading from the enemy to a point: degrees in [0, 360), 0 along +z, 90 along +x.
    float GetTargetDestinationAngle(const glm::vec3& point) const;

private:
    void SetUp();
    void MoveTowardsPlayer();
    void DisableAgent();
    void EnableAgent();
    bool AgentDrivesPosition() const;
    void SetState(EnemyState s);
    void Report(EnemyEvent e) const;
    glm::vec3 TargetPosition() const;

    float pointOfView = 30.0f;
    float hitDistance = 2.0f;
    bool isSmart = true;
    float moveSpeed = 5.0f;
    float bigEnemyMoveSpeed = 3.0f;
    float gravity = 2.5f;
    int enemyGetUpTryCounter = 0;
    float rotation = 0.0f;
    bool isOnPlatform = false;
    EnemyState state_ = EnemyState::Idle;

    engine::Ref<SceneManager> sceneManager;
    engine::Ref<AnimationManager> animManager;
    engine::Ref<CharAnimator> animator;
    engine::Ref<engine::NavMeshAgent> agent;
    engine::ObjectRef target;
    engine::Ref<engine::Rigidbody> rigidbody;

    // For the trace: where this chase began, how far it has walked, and whether it has reached the player.
    glm::vec3 chaseStart_{0.0f};
    glm::vec3 lastPosition_{0.0f};
    float travelled_ = 0.0f;
    bool reached_ = false;
};
