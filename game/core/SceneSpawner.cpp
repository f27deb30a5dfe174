// The spawner and the colour rules of the session controller: what comes down the track, and what
// passing through it does.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/ColliderShapes.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tweens.h"
#include "game/core/ColorRules.h"
#include "game/core/SceneManager.h"
#include "game/fx/AudioManager.h"
#include "game/ui/GUIManager.h"

// Sends at most one row or tube per call, once the time since the last one exceeds the cooldown
// for the current level time. Nothing is sent in the last 8 seconds: a 33 second level stops
// spawning at 25.
void SceneManager::TrySpawnSceneEntities() {
    const float cooldown = SpawnCooldown(level_.time);
    if (!(level_.ringCd > cooldown && state_ == SceneState::InGame &&
          level_.time < level_.targetTime - TrackEndMargin))
        return;
    // The counter is in rows, not single rings. With the starting value of 2, two rows go out and
    // the third spawn is a tube.
    if (curRingsForNextTube >= numRingsForNextTube)
        SendTube();
    else
        SendRow();
}

// Restarts the row count and takes the number of rows before the next tube from the same draw that
// picks the colours.
void SceneManager::SendTube() {
    level_.ringCd = 0.0f;
    const TubeColors colors = BuildTubeColors(level_.curPlayerMaterial, engine::SharedRandom());
    numRingsForNextTube = colors.rowsForNextTube;
    curRingsForNextTube = 0;

    engine::Object& tube = GetScene().Instantiate(*colorTubeDoubleTemplate, TubeSpawn, glm::quat(1, 0, 0, 0));
    const std::pair<const char*, int> halves[] = {{"LeftTube", colors.left}, {"RightTube", colors.right}};
    for (const auto& [name, color] : halves) {
        engine::Transform* half = tube.GetTransform().Find(name);
        if (half == nullptr)
            throw std::runtime_error(std::string("the tube template has no \"") + name + "\"");
        // The name carries the colour: OnEnteredColorTube parses it back into an index. The halves
        // are therefore looked up by their template names before being renamed.
        half->GetObject().SetName(std::to_string(color));
        SetJellyColor(half->GetObject(), *entityJellyMaterials.at(static_cast<size_t>(color)));
    }
    // Set when the tube is sent, not when the ball enters it, so rows spawned behind it already
    // match one of its halves even if the ball has yet to arrive.
    level_.lastForcedColorIndex = colors.forced;
    GetScene().Destroy(&tube, RingLifetime);
    entities.emplace_back(&tube);

    SessionEvent e;
    e.kind = SessionEvent::Kind::SpawnTube;
    // A tube has two halves, so the third colour slot is filled with -1.
    e.colors = {colors.left, colors.right, -1};
    e.forced = colors.forced;
    e.ball = level_.curPlayerMaterial;
    Report(e);
}

// Sends three rings side by side and counts them as one row towards the next tube.
void SceneManager::SendRow() {
    // Until the first tube the row carries the ball's colour, afterwards one of that tube's halves.
    const int forced =
        level_.lastForcedColorIndex == -1 ? level_.curPlayerMaterial : level_.lastForcedColorIndex;
    level_.ringCd = 0.0f;
    curRingsForNextTube += 1;
    const RowColors row = BuildRowColors(forced, engine::SharedRandom());
    const glm::quat rotation = engine::QuatFromEuler(RowEuler);
    for (int i = 0; i < 3; ++i) {
        const int c = row.colors[static_cast<size_t>(i)];
        // Lanes 0, 1 and 2 land at z = -13, 0 and 13.
        const glm::vec3 pos(RowSpawn.x, RowSpawn.y, 13.0f * static_cast<float>(i) - 13.0f);
        engine::Object& ring = GetScene().Instantiate(*ringTemplate, pos, rotation);
        engine::Transform* circle = ring.GetTransform().Find("Circle");
        if (circle == nullptr) throw std::runtime_error("the ring template has no \"Circle\"");
        SetJellyColor(circle->GetObject(), *entityJellyMaterials.at(static_cast<size_t>(c)));
        // OnEnteredRing reads the colour index from the root's name. The child keeps the name
        // "Circle"; only its material shows the colour.
        ring.SetName(std::to_string(c));
        GetScene().Destroy(&ring, RingLifetime);
        entities.emplace_back(&ring);
        // The three rings of a row are added one after another, which lets OnEnteredRing retire a
        // row by taking three from the front.
        level_.nextRings.emplace_back(&ring);
    }

    SessionEvent e;
    e.kind = SessionEvent::Kind::SpawnRow;
    e.colors = row.colors;
    e.forced = forced;
    e.ball = level_.curPlayerMaterial;
    Report(e);
}

// Compares the ring's colour with the ball's. A mismatch is reported before Die runs, so a
// listener hears the ring first and the change to the dead stage second. Die may destroy this very
// ring, so nothing may follow it but the return.
void SceneManager::OnEnteredRing(engine::Object& ring) {
    const int c = ParseColorIndex(ring.Name());
    SessionEvent e;
    e.kind = SessionEvent::Kind::Ring;
    e.color = c;
    e.ball = level_.curPlayerMaterial;
    if (c != level_.curPlayerMaterial) {
        Report(e);
        Die();
        return;
    }
    e.coin = true;
    Report(e);

    engine::Scene& scene = GetScene();
    level_.numCoins += 1;
    uiManager->PopText(std::nullopt, "#88FF00");
    audioManager->Play(Managers::SoundEffect::RingG, 1.0f, 1.0f);

    engine::Object* ball = player.Get();
    engine::Transform& ballTransform = ball->GetTransform();
    const engine::ObjectDesc& burstDesc = *Vfx("RingCollectedVFX");
    engine::Object& burst =
        scene.Instantiate(burstDesc, ballTransform.Position(), engine::QuatFromEuler(burstDesc.euler));
    if (auto* particles = burst.GetComponent<engine::ParticleSystem>())
        if (engine::Material* m = PlayerMaterial()) particles->SetStartColor(m->GetColor("_Color"));

    engine::TweenScale(ring.GetTransform(), 4.5f, 0.4f).SetEase(engine::Ease::InOutCubic);
    if (engine::Transform* floorRing = ring.GetTransform().Find("FloorRing"))
        engine::TweenScale(*floorRing, 0.0f, 0.4f).SetEase(engine::Ease::InOutCubic);

    // Only x is read, as the ball is scaled evenly. With the multiplier at 1, a ball of 7.5 stays
    // at 7.5; if an earlier tween left it smaller, the lower bound brings it back to the default
    // size.
    const float s = std::clamp(ballTransform.LocalScale().x * playerScaleUpMultiplier, playerDefaultScale,
                               MaxPlayerScale);
    engine::TweenScale(ballTransform, s, 0.3f).SetEase(engine::Ease::InOutExpo);

    // The rest of the oldest row can no longer be touched.
    const size_t passed = std::min<size_t>(3, level_.nextRings.size());
    // Switching off the colliders stops the same row from giving a second coin or a death. Rings
    // already destroyed are skipped but still removed below, which keeps the list in groups of
    // three.
    for (size_t i = 0; i < passed; ++i)
        if (engine::Object* r = level_.nextRings[i].Get())
            for (engine::BoxCollider* box : r->GetComponents<engine::BoxCollider>()) box->SetEnabled(false);
    level_.nextRings.erase(level_.nextRings.begin(),
                           level_.nextRings.begin() + static_cast<std::ptrdiff_t>(passed));
}

// Receives one half of the tube, whose name is its colour index. The checked lookup throws on an
// index outside the table before the ball's colour is changed.
void SceneManager::OnEnteredColorTube(engine::Object& tube) {
    const int c = ParseColorIndex(tube.Name());
    const engine::Material& from = *jellyMaterials.at(static_cast<size_t>(c));
    // From here on, rings of this colour give coins and others kill.
    level_.curPlayerMaterial = c;
    if (engine::Material* m = PlayerMaterial()) {
        // Recolours the ball's own material copy in place, then restores the shape setting, which
        // the colour copy leaves alone.
        SetJellyColor(*m, from);
        m->SetFloat("_Pattern", colourAssist ? 1.0f : 0.0f);
    }
    audioManager->Play(Managers::SoundEffect::ColorDip, 1.0f, 1.0f);

    SessionEvent e;
    e.kind = SessionEvent::Kind::Tube;
    e.color = c;
    Report(e);
}
