/*
 * Runs a level's enemies by polling the session's state. Load must come before Start, which uses
 * the path it read to fetch the template. Update then acts on state changes: reaching the menu
 * rebuilds the enemies, and starting play switches them on. During play it also checks the
 * player's distance to the spawn points of hidden enemies. The lists of spawns, enemies and
 * waiting flags share one index, so they must keep the same length and order.
 */
#include "game/entities/ChaseLevel.h"

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Object.h"
#include "engine/core/ObjectDesc.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsJson.h"
#include "engine/ui/WorldText.h"
#include "game/core/ResourceLoader.h"
#include "game/core/SceneManager.h"
#include "game/entities/Enemy.h"
#include "game/entities/NameGenerator.h"

void ChaseLevel::Load(const nlohmann::json& props) {
    using namespace engine::physics_json;
    const char* me = "ChaseLevel";
    enemyPath = props.value("enemy", enemyPath);
    revealDistance = Float(props, me, "revealDistance", revealDistance);
    bigScale = Float(props, me, "bigScale", bigScale);
    if (auto it = props.find("spawns"); it != props.end()) {
        if (!it->is_array()) Fail(me, "spawns", "must be a list");
        for (const nlohmann::json& s : *it) {
            if (!s.is_object()) Fail(me, "spawns", "must hold objects");
            // A fresh Spawn for each entry means omitted keys take the struct's defaults, not the
            // previous entry's values: an entry with only a position gets yaw 0 and smart true.
            Spawn sp;
            sp.position = Vec3(s, me, "position", sp.position);
            sp.yaw = Float(s, me, "yaw", sp.yaw);
            sp.big = Bool(s, me, "big", sp.big);
            sp.smart = Bool(s, me, "smart", sp.smart);
            sp.hidden = Bool(s, me, "hidden", sp.hidden);
            spawns.push_back(sp);
        }
    }
}

void ChaseLevel::Start() {
    enemyTemplate = ResourceLoader::LoadTemplate(enemyPath);
    // With no object tagged SceneManager the session stays empty, and Update then does nothing.
    if (engine::Object* o = GetScene().FindWithTag("SceneManager")) session = o->GetComponent<SceneManager>();
}

void ChaseLevel::SpawnEnemies() {
    engine::Scene& scene = GetScene();
    for (engine::ObjectRef& e : enemies) scene.Destroy(e.Get());
    // Both lists are emptied together so that the loop below refills them in step with spawns.
    enemies.clear();
    waitingHidden.clear();
    // Different names for one level's enemies while the list has enough; repeats after that.
    const int distinct = static_cast<int>(spawns.size());
    std::vector<std::string> names;
    try {
        names = NameGenerator::Instance().GetRandomEnemyNames(distinct);
    } catch (const std::out_of_range&) {
        names = NameGenerator::Instance().GetRandomEnemyNames(0);
    }
    for (size_t i = 0; i < spawns.size(); ++i) {
        const Spawn& s = spawns[i];
        engine::Object& o = scene.Instantiate(*enemyTemplate, s.position,
                                              glm::angleAxis(glm::radians(s.yaw), glm::vec3(0, 1, 0)));
        o.SetName("Enemy " + std::to_string(i));
        // Multiplies the template's own scale: a template at 2 with bigScale 1.4 ends at 2.8.
        if (s.big) o.GetTransform().SetLocalScale(o.GetTransform().LocalScale() * bigScale);
        // The name list may be shorter than the spawn list; the label then shows the object's
        // name, such as "Enemy 3".
        if (auto* label = o.GetComponentInChildren<engine::WorldText>(true))
            label->SetText(i < names.size() ? names[i] : o.Name());
        auto* enemy = o.GetComponent<Enemy>();
        if (enemy != nullptr) {
            enemy->isBig = s.big;
            enemy->SetSmart(s.smart);
            if (s.hidden) enemy->Hide();
            // Still until the level starts: the menu shows them waiting.
            enemy->SetEnabled(false);
        }
        enemies.push_back(&o);
        // Pushed even when the object has no Enemy component, otherwise later flags would belong
        // to the wrong spawn.
        waitingHidden.push_back(s.hidden);
    }
}

// Switches the Enemy components, not their objects, and passes over enemies that have been
// destroyed.
void ChaseLevel::SetEnemiesActive(bool on) {
    for (engine::ObjectRef& ref : enemies)
        if (engine::Object* o = ref.Get())
            if (auto* e = o->GetComponent<Enemy>()) e->SetEnabled(on);
}

void ChaseLevel::Update() {
    SceneManager* s = session.Get();
    if (s == nullptr || !enemyTemplate) return;
    const SceneState state = s->state();
    // lastState starts as MainMenu, so without seenState a first Update in the menu would look
    // like no change and no enemies would be spawned.
    if (!seenState || state != lastState) {
        if (state == SceneState::MainMenu) SpawnEnemies();
        if (state == SceneState::InGame) SetEnemiesActive(true);
        seenState = true;
        lastState = state;
    }
    if (state != SceneState::InGame) return;
    const engine::Object* player = s->GetPlayer();
    if (player == nullptr) return;
    const glm::vec3 p = player->GetTransform().Position();
    for (size_t i = 0; i < enemies.size(); ++i) {
        if (!waitingHidden[i]) continue;
        engine::Object* o = enemies[i].Get();
        if (o == nullptr) continue;
        // Measured from the spawn point, not from where the enemy is now, and without height,
        // since hidden ones wait under the floor. With a reach of 9, a player 6 away along both x
        // and z is about 8.5 off and reveals it; exactly 9 does not.
        const glm::vec3 e = spawns[i].position;
        if (glm::distance(glm::vec2(p.x, p.z), glm::vec2(e.x, e.z)) < revealDistance) {
            // Clearing the flag makes this a single reveal per spawn; only SpawnEnemies sets it
            // again.
            waitingHidden[i] = false;
            if (auto* enemy = o->GetComponent<Enemy>()) enemy->Reveal();
        }
    }
}
