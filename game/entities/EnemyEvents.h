// What the scene's enemies report as it happens (state changes, hits, get-ups, catches, deaths), for traces
// and bots.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <string>

#include "engine/core/Scene.h"
#include "game/entities/EnemyState.h"

struct EnemyEvent {
    enum class Kind {
        State,  // `state` is the new state
        Reach,  // came within hitting distance of the player: `travelled` since the chase began, `straight`
                // the straight line from where it began
        Catch,  // the hit check found the player still in reach and killed the player
        Hit,    // knocked away, with `energy`
        GetUp,  // back on its feet
        Death,  // fell below the world and was destroyed
    };
    Kind kind = Kind::State;
    std::string enemy;  // the enemy object's name
    EnemyState state = EnemyState::Idle;
    glm::vec3 position{0.0f};
    float energy = 0.0f;
    float travelled = 0.0f;
    float straight = 0.0f;
};

// Reached as scene.Service<EnemyEvents>(); one listener at a time.
class EnemyEvents : public engine::SceneService {
public:
    explicit EnemyEvents(engine::Scene&) {}
    void SetListener(std::function<void(const EnemyEvent&)> listener) { listener_ = std::move(listener); }
    void Report(const EnemyEvent& e) const {
        if (listener_) listener_(e);
    }

private:
    std::function<void(const EnemyEvent&)> listener_;
};
