// The hub of one level's life: set-up, start, clock, win and death, coins, and the ring and tube spawner.
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/core/ColorRules.h"
#include "game/core/SceneState.h"
#include "game/core/SessionEvent.h"

namespace engine {
struct ObjectDesc;
class Material;
class VirtualCamera;
}  // namespace engine
namespace Managers {
class AudioManager;
}
class LevelManager;
class GUIManager;
class AnimationManager;

class SceneManager : public engine::Component {
public:
    static constexpr int NumColors = NumJellyColors;
    static constexpr float RingLifetime = 20.0f;
    static constexpr float TrackEndMargin = 8.0f;
    static constexpr float MaxPlayerScale = 12.0f;
    static constexpr glm::vec3 PlayerStart{38.0f, 3.24f, 0.0f};
    static constexpr glm::vec3 RowSpawn{248.0f, 14.0f, 0.0f};  // z is -13, 0, 13 by lane
    static constexpr glm::vec3 RowEuler{-90.0f, 0.0f, 90.0f};
    static constexpr glm::vec3 TubeSpawn{259.0f, 0.66f, 0.0f};

    void Awake() override;
    void FixedUpdate() override;
    // Levels of other types set what differs from the ring level: "timed" (false: the level clock neither
    // fills the progress bar nor wins the level, the level itself ends it), "placesPlayer" (false: set-up
    // leaves the player where the level put it) and "failText" (the text a failure pops up).
    // It may also place the ball elsewhere and at another size: "playerStart" [x, y, z]
    // and "playerScale" (the ring level's own values by default).
    void Load(const nlohmann::json& props) override;

    // --- the level's life ---
    void SetupGame(int level);
    void StartGame();
    void RunWinStage();
    void Die();
    void GainCoin(const glm::vec3& pos);
    void SpawnVfx(const std::string& vfxKey, const glm::vec3& pos, float duration, engine::Transform* parent);
    void EndSession();

    // --- the spawner and the colour rules ---
    void TrySpawnSceneEntities();
    void OnEnteredRing(engine::Object& ring);
    void OnEnteredColorTube(engine::Object& tube);

    SceneState state() const { return state_; }

    // Hears every state change, spawn and ring or tube entered (traces, bots); one listener at a time.
    void SetListener(SessionListener listener) { listener_ = std::move(listener); }

    // Read-only views of the level's state.
    int GetNumCoins() const { return level_.numCoins; }
    float GetTime() const { return level_.time; }
    float GetTargetTime() const { return level_.targetTime; }
    float GetRingCd() const { return level_.ringCd; }
    int GetCurPlayerMaterial() const { return level_.curPlayerMaterial; }
    int GetNumRingsForNextTube() const { return numRingsForNextTube; }
    int GetCurRingsForNextTube() const { return curRingsForNextTube; }
    int GetLastForcedColorIndex() const { return level_.lastForcedColorIndex; }
    float GetBonusMultiplier() const { return level_.bonusMultiplier; }
    bool IsThereCoinVfx() const { return level_.isThereCoinVfx; }
    engine::Object* GetPlayer() const { return player.Get(); }
    // Live rings and tubes of the level, and the rings of rows not yet passed, oldest first.
    std::vector<engine::Object*> Entities() const;
    // The same, as handles (some may have died), without building a list: for per-frame readers.
    const std::vector<engine::ObjectRef>& EntityRefs() const { return entities; }
    std::vector<engine::Object*> NextRings() const;

    static float LevelLength(int realLevel) { return static_cast<float>(realLevel) * 3.0f + 30.0f; }
    // Coins banked at the end of a level: the level's coins times its multiplier (at least 1).
    static int BankedCoins(int numCoins, float bonusMultiplier);

    // Each jelly colour carries its own shape on rings, tube halves and the ball, so they can be told apart
    // without colour; reaches what is on the track now and everything sent later. Only the look changes.
    void SetColourAssist(bool on);
    bool ColourAssist() const { return colourAssist; }

private:
    void SetState(SceneState s);
    void Report(const SessionEvent& e) const {
        if (listener_) listener_(e);
    }
    void SendTube();
    void SendRow();
    // Copies the jelly colour and its colour-blind shape onto a material, or onto an object's own renderer
    // material; the object form also shows or hides the shape as the assist stands, and keeps the object
    // so a later change of the assist reaches it.
    static void SetJellyColor(engine::Material& target, const engine::Material& from);
    void SetJellyColor(engine::Object& target, const engine::Material& from);
    engine::Material* PlayerMaterial() const;
    const std::shared_ptr<const engine::ObjectDesc>& Vfx(const std::string& key) const;

    engine::Ref<LevelManager> levelManager;
    engine::Ref<GUIManager> uiManager;
    engine::Ref<Managers::AudioManager> audioManager;
    engine::Ref<AnimationManager> animManager;
    engine::Ref<engine::VirtualCamera> vcam;

    float playerDefaultScale = 7.5f;
    glm::vec3 playerStart = PlayerStart;
    float playerScaleUpMultiplier = 1.0f;
    // The effect registry, in the order it was filled (the warm-up walks it in that order).
    std::vector<std::pair<std::string, std::shared_ptr<const engine::ObjectDesc>>> vfxs;
    std::shared_ptr<const engine::ObjectDesc> ringTemplate;
    std::shared_ptr<const engine::ObjectDesc> colorTubeDoubleTemplate;
    std::array<std::shared_ptr<const engine::Material>, NumColors> jellyMaterials;
    std::array<std::shared_ptr<const engine::Material>, NumColors> entityJellyMaterials;
    bool colourAssist = false;
    std::vector<engine::ObjectRef> colouredObjects;  // rings and tube halves given a jelly colour
    engine::ObjectRef player;
    std::vector<engine::ObjectRef> entities;

    bool timed = true;
    bool placesPlayer = true;
    std::string failText = "Wrong Color!";

    SceneState state_ = SceneState::MainMenu;
    // What one level counts, times and expects; each session ends by starting the next from a fresh
    // record. The spawner's count of rows until the next tube carries over into the next level.
    struct LevelState {
        bool isThereCoinVfx = false;
        int numCoins = 0;
        float bonusMultiplier = 1.0f;
        float time = 0.0f;
        float targetTime = 0.0f;
        float ringCd = 5.0f;
        int curPlayerMaterial = 0;  // the colour the ball has, and the rows are built around
        int lastForcedColorIndex = -1;
        std::vector<engine::ObjectRef> nextRings;  // rings of rows not yet passed, oldest first
    };
    LevelState level_;
    int numRingsForNextTube = 2;
    int curRingsForNextTube = 0;
    SessionListener listener_;
};
