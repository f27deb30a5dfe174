// The chase level's own rules: puts its enemies on the field for every level (each with a name over its
// head), keeps them still until the level starts, and reveals the hidden ones as the player comes near.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/core/SceneState.h"

namespace engine {
struct ObjectDesc;
}
class SceneManager;

class ChaseLevel : public engine::Component {
public:
    struct Spawn {
        glm::vec3 position{0.0f};
        float yaw = 0.0f;
        bool big = false;
        bool smart = true;
        bool hidden = false;  // waits under the floor until the player comes within revealDistance
    };

    // {"enemy": "Prefabs/Chase/Enemy", "revealDistance": 9, "bigScale": 1.4,
    //  "spawns": [{"position": [x, y, z], "yaw": 180, "big": false, "smart": true, "hidden": false}, ...]}
    void Load(const nlohmann::json& props) override;
    void Start() override;
    void Update() override;

    const std::vector<Spawn>& Spawns() const { return spawns; }
    // The enemies of the current level, in spawn order (destroyed ones read as empty).
    const std::vector<engine::ObjectRef>& Enemies() const { return enemies; }

private:
    void SpawnEnemies();
    void SetEnemiesActive(bool on);

    std::string enemyPath = "Prefabs/Chase/Enemy";
    std::shared_ptr<const engine::ObjectDesc> enemyTemplate;
    std::vector<Spawn> spawns;
    float revealDistance = 9.0f;
    float bigScale = 1.4f;
    engine::Ref<SceneManager> session;
    std::vector<engine::ObjectRef> enemies;
    std::vector<bool> waitingHidden;
    bool seenState = false;
    SceneState lastState = SceneState::MainMenu;
};
