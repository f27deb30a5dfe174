// The session controller's level life: creation, set-up, start, clock, win, death, coins and banking.
#include "game/core/SceneManager.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsJson.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Slider.h"
#include "game/core/LevelManager.h"
#include "game/core/ResourceLoader.h"
#include "game/core/SceneLookup.h"
#include "game/fx/AnimationManager.h"
#include "game/fx/AudioManager.h"
#include "game/ui/GUIManager.h"

namespace {

// The position in this table is the colour index, so the entry ending in 1 is colour 0. Awake
// reads NumColors entries from here and from the entity table, so both need that length and the
// same colour order.
constexpr const char* kJellyMaterialPaths[] = {"Materials/JellyMaterials/1", "Materials/JellyMaterials/2",
                                               "Materials/JellyMaterials/3", "Materials/JellyMaterials/4"};
// Track objects take their colours from this set, while the ball takes its own from the one above.
constexpr const char* kEntityMaterialPaths[] = {
    "Materials/JellyMaterials/ColorChangers/1", "Materials/JellyMaterials/ColorChangers/2",
    "Materials/JellyMaterials/ColorChangers/3", "Materials/JellyMaterials/ColorChangers/4"};
struct VfxEntry {
    const char* key;
    const char* path;
};
// Awake loads each row into vfxs. The keys are matched exactly, case included, and Vfx throws for
// one that is not listed, so renaming a key here means changing its SpawnVfx or Vfx calls too.
constexpr VfxEntry kVfxTable[] = {
    {"Confetti", "Prefabs/VFX/Confetti"},
    {"Cloud", "Prefabs/VFX/fly/CloudSystem"},
    {"Color", "Prefabs/VFX/fly/ColorExpo"},
    {"Wind", "Prefabs/VFX/fly/WindSystem"},
    {"InAir", "Prefabs/VFX/fly/InAirVfx"},
    {"GainCoin", "Prefabs/VFX/CollectibleVfx"},
    {"RingCollectedVFX", "Prefabs/VFX/RingCollectedVFX"},
    {"DeadPuf", "Prefabs/VFX/DeadPuf"},
};

}  // namespace

// A key that is absent leaves the member's default, and a value of the wrong kind throws. Members
// are assigned as they are read, so those handled before a bad value keep their new setting.
void SceneManager::Load(const nlohmann::json& props) {
    const auto flag = [&props](const char* key, bool& out) {
        if (auto it = props.find(key); it != props.end()) {
            if (!it->is_boolean())
                throw std::invalid_argument(std::string("\"") + key + "\" must be true or false");
            out = it->get<bool>();
        }
    };
    flag("timed", timed);
    flag("placesPlayer", placesPlayer);
    if (auto it = props.find("failText"); it != props.end()) {
        if (!it->is_string()) throw std::invalid_argument("\"failText\" must be a text");
        failText = it->get<std::string>();
    }
    using namespace engine::physics_json;
    playerStart = Vec3(props, "SceneManager", "playerStart", playerStart);
    playerDefaultScale = Float(props, "SceneManager", "playerScale", playerDefaultScale);
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    if (!(playerDefaultScale > 0.0f)) Fail("SceneManager", "playerScale", "must be above 0");
}

// Resolves all that the level methods later use without checking. A missing manager or camera
// throws SceneFaultError here, at creation, instead of failing in the middle of a level.
void SceneManager::Awake() {
    engine::Scene& scene = GetScene();
    levelManager =
        &scenelookup::OnTagged<LevelManager>(*this, "SceneManager", "LevelManager", "LevelManager");
    uiManager = &scenelookup::OnTagged<GUIManager>(*this, "SceneManager", "GUIManager", "GUIManager");
    audioManager =
        &scenelookup::OnTagged<Managers::AudioManager>(*this, "SceneManager", "AudioManager", "AudioManager");
    animManager = &scenelookup::OnTagged<AnimationManager>(*this, "SceneManager", "AnimationManager",
                                                           "AnimationManager");
    vcam = &scenelookup::OnTagged<engine::VirtualCamera>(*this, "SceneManager", "VCAM", "VirtualCamera");

    ringTemplate = ResourceLoader::LoadTemplate("Prefabs/Platform/Ring");
    colorTubeDoubleTemplate = ResourceLoader::LoadTemplate("Prefabs/Platform/ColorTubeDouble");
    for (int i = 0; i < NumColors; ++i)
        jellyMaterials[i] = ResourceLoader::LoadMaterial(kJellyMaterialPaths[i]);
    for (int i = 0; i < NumColors; ++i)
        entityJellyMaterials[i] = ResourceLoader::LoadMaterial(kEntityMaterialPaths[i]);
    // The templates stay held in vfxs, so spawning an effect during play does no loading.
    for (const VfxEntry& e : kVfxTable) vfxs.emplace_back(e.key, ResourceLoader::LoadTemplate(e.path));

    // Build every effect once, out of sight in front of the camera, so the first real one does not stall.
    engine::Object* camera = scene.FindWithTag("MainCamera");
    engine::Transform* cameraTransform = camera != nullptr ? &camera->GetTransform() : nullptr;
    for (const auto& [key, desc] : vfxs) {
        engine::Object& warm = scene.Instantiate(*desc, cameraTransform);
        warm.GetTransform().SetLocalPosition({0.0f, 0.0f, 10.0f});
        warm.GetTransform().SetLocalScale(0.0f);
        scene.Destroy(&warm, 0.1f);
    }

    // This call needs the UI controller to be wired already, which is why the component is
    // registered with a later creation order.
    uiManager->SetUIState(UI::UIState::MainMenu, false, 0.0f, 1.0f);
}

// Setting the current state again reports nothing. The new state is stored before the event goes
// out, so a listener that asks state() gets the same answer as the event carries.
void SceneManager::SetState(SceneState s) {
    if (state_ == s) return;
    state_ = s;
    SessionEvent e;
    e.kind = SessionEvent::Kind::State;
    e.state = s;
    Report(e);
}

// Gives null when the ball is gone, not yet set up, or has no renderer, so callers test the result
// before colouring anything.
engine::Material* SceneManager::PlayerMaterial() const {
    engine::Object* p = player.Get();
    if (p == nullptr) return nullptr;
    auto* renderer = p->GetComponent<engine::MeshRenderer>();
    return renderer != nullptr ? &renderer->GetMaterial(0) : nullptr;
}

// Copies only the properties that tell one jelly colour from another, so the target keeps the rest
// of its look. "_Pattern" is left out on purpose: it follows the colour assist, not the colour,
// and callers set it themselves.
void SceneManager::SetJellyColor(engine::Material& target, const engine::Material& from) {
    target.SetColor("_Color", from.GetColor("_Color"));
    target.SetColor("_ColorDimCurve", from.GetColor("_ColorDimCurve"));
    target.SetFloat("_PatternShape", from.GetFloat("_PatternShape"));
    target.SetColor("_PatternTiling", from.GetColor("_PatternTiling"));
    target.SetColor("_PatternInk", from.GetColor("_PatternInk"));
}

void SceneManager::SetColourAssist(bool on) {
    colourAssist = on;
    const float pattern = on ? 1.0f : 0.0f;
    // One pass does two jobs: the test drops handles whose object has died and, for the live ones,
    // switches the shape before keeping them.
    std::erase_if(colouredObjects, [&](const engine::ObjectRef& ref) {
        engine::Object* o = ref.Get();
        if (o == nullptr) return true;
        if (auto* renderer = o->GetComponent<engine::MeshRenderer>())
            renderer->GetMaterial(0).SetFloat("_Pattern", pattern);
        return false;
    });
    // The ball is not in colouredObjects, so it is handled apart. It is found by tag because the
    // player handle is empty until the first SetupGame.
    if (engine::Object* ball = GetScene().FindWithTag("Player"))
        if (auto* renderer = ball->GetComponent<engine::MeshRenderer>())
            renderer->GetMaterial(0).SetFloat("_Pattern", pattern);
}

// Prepares the ball and the level length but does not clear the previous counts; EndSession has
// done that by replacing the record. Level 1 lasts 1 * 3 + 30 = 33 seconds, level 10 lasts 60.
void SceneManager::SetupGame(int level) {
    level_.targetTime = LevelLength(level);

    engine::Object* ball = GetScene().FindWithTag("Player");
    if (ball == nullptr) throw std::runtime_error("the scene has no object tagged \"Player\"");
    player = ball;
    engine::Transform& t = ball->GetTransform();
    // Die shrinks the ball to 0, so its size must be restored along with its position before it
    // can be played again.
    if (placesPlayer) {
        t.SetPosition(playerStart);
        t.SetLocalScale(playerDefaultScale);
    }

    // Colour 3 is never the first colour of a level; only a tube can give it.
    level_.curPlayerMaterial = engine::SharedRandom().Range(0, 3);
    // The ball owns its copy: the colour rules change it in place, never the shared materials.
    if (auto* renderer = ball->GetComponent<engine::MeshRenderer>())
        renderer->SetSharedMaterial(
            0, std::make_shared<engine::Material>(*jellyMaterials[level_.curPlayerMaterial]));

    // A death let the camera go; every level follows the ball again. The UI starts coin flights there.
    vcam->SetFollow(ball);
    uiManager->SetPlayer(t);
}

// Works only from the main menu, so a repeated start request during a level changes nothing.
// SetupGame must have set the target time by the time the bar is scaled.
void SceneManager::StartGame() {
    if (uiManager->guiActiveState != UI::UIState::MainMenu) return;
    levelManager->OnLevelStart();
    SetState(SceneState::InGame);
    // The bar is measured in seconds: with the level length as its maximum, the clock value
    // written by FixedUpdate fills it just as the level is won.
    if (engine::Slider* bar = uiManager->LevelProgressBar()) bar->SetMaxValue(level_.targetTime);
    uiManager->SetUIState(UI::UIState::InGame, true, 0.0f, 1.0f);
}

// Advances the level clock and the spawn cooldown by fixed steps while in game. Both also run in
// untimed levels, because the spawner reads them; only the bar and the win by time depend on the
// timed flag.
void SceneManager::FixedUpdate() {
    if (state_ != SceneState::InGame) return;
    const float step = GetScene().GetTime().fixedDeltaTime;
    level_.time += step;
    level_.ringCd += step;
    if (!timed) return;
    if (engine::Slider* bar = uiManager->LevelProgressBar()) bar->SetValue(level_.time);
    if (level_.time > level_.targetTime) RunWinStage();
}

// The state check lets a level end once: a second call, or a win arriving after a death, does
// nothing. The ball must exist, since its transform is used unchecked below.
void SceneManager::RunWinStage() {
    if (state_ != SceneState::InGame) return;
    for (engine::ObjectRef& e : entities) GetScene().Destroy(e.Get());
    entities.clear();
    // Rounds to one decimal, so 1.26 becomes 1.3. It is stored back so that the success screen and
    // the banking in EndSession use the same multiplier.
    level_.bonusMultiplier = std::round(level_.bonusMultiplier * 10.0f) / 10.0f;
    SetState(SceneState::WinStage);
    engine::Object* ball = player.Get();
    SpawnVfx("Confetti", ball->GetTransform().Position() + glm::vec3(0.0f, 2.0f, 0.0f), 3.5f,
             &ball->GetTransform());
    audioManager->Play(Managers::SoundEffect::Success, 1.0f, 1.0f);
    // The callback reads the coins and multiplier when it fires, three seconds later, not now, so
    // the level record has to last until then.
    animManager->RunAfterSomeTime(
        *this, 3.0f,
        [this] {
            uiManager->SetUIState(UI::UIState::SucessLevel, true, static_cast<float>(level_.numCoins),
                                  level_.bonusMultiplier);
        },
        false);
}

// Ends the level as lost, under the same once-only check as the win. The coins are left in the
// record, so EndSession banks them after a death too.
void SceneManager::Die() {
    if (state_ != SceneState::InGame) return;
    engine::Scene& scene = GetScene();
    for (engine::ObjectRef& e : entities) scene.Destroy(e.Get());

    engine::Object* ball = player.Get();
    const engine::ObjectDesc& puffDesc = *Vfx("DeadPuf");
    // The puff is placed at the ball without being parented to it, so it does not shrink with the
    // ball.
    engine::Object& puff =
        scene.Instantiate(puffDesc, ball->GetTransform().Position(), engine::QuatFromEuler(puffDesc.euler));
    if (auto* particles = puff.GetComponent<engine::ParticleSystem>()) {
        // The colour is set before emission is switched on, so the burst starts in the ball's
        // current colour.
        if (engine::Material* m = PlayerMaterial()) particles->SetStartColor(m->GetColor("_Color"));
        particles->SetEmissionEnabled(true);
    }
    uiManager->PopText(failText, "#EC4747");
    entities.clear();
    engine::TweenScale(ball->GetTransform(), 0.0f, 0.4f).SetEase(engine::Ease::InOutExpo);
    SetState(SceneState::DeadStage);
    vcam->SetFollow(engine::ObjectRef());
    audioManager->Play(Managers::SoundEffect::Death, 1.0f, 1.0f);
    audioManager->Play(Managers::SoundEffect::RingBB, 1.0f, 1.0f);
    // The delay leaves time for the 0.4 second shrink and the puff to be seen before the fail
    // screen comes up.
    animManager->RunAfterSomeTime(
        *this, 2.5f, [this] { uiManager->SetUIState(UI::UIState::FailLevel, true, 0.0f, 1.0f); }, false);
}

// Counts a coin picked up at a position. Rings do not come through here: OnEnteredRing adds its
// own coin and plays its own burst.
void SceneManager::GainCoin(const glm::vec3& pos) {
    level_.numCoins += 1;
    // At most one coin effect a second, however many coins are taken.
    if (!level_.isThereCoinVfx) {
        SpawnVfx("GainCoin", pos + glm::vec3(0.0f, 2.0f, 0.0f), 1.0f, nullptr);
        // The flag is raised until the callback lowers it a second later. Coins taken in between
        // are still counted and still sent to the UI, just without the effect.
        level_.isThereCoinVfx = true;
        animManager->RunAfterSomeTime(
            *this, 1.0f, [this] { level_.isThereCoinVfx = false; }, false);
    }
    uiManager->AddCollectibleToUI(1, -200.0f, 1.5f, false, true, glm::vec3(0.0f));
}

// A linear search through a short list. The result refers into vfxs, which is filled in Awake, so
// hold it no longer than that list stays unchanged.
const std::shared_ptr<const engine::ObjectDesc>& SceneManager::Vfx(const std::string& key) const {
    for (const auto& [k, desc] : vfxs)
        if (k == key) return desc;
    throw std::out_of_range("no effect registered under \"" + key + "\"");
}

// The caller chooses the position, but the rotation comes from the template, so an effect keeps
// the orientation it was authored with. The instance is destroyed after the given number of
// seconds.
void SceneManager::SpawnVfx(const std::string& vfxKey, const glm::vec3& pos, float duration,
                            engine::Transform* parent) {
    const engine::ObjectDesc& desc = *Vfx(vfxKey);
    engine::Object& fx = GetScene().Instantiate(desc, pos, engine::QuatFromEuler(desc.euler), parent);
    GetScene().Destroy(&fx, duration);
}

// A multiplier below 1 counts as 1, and the fraction is dropped: 7 coins at 1.5 make 10.5 and bank
// 10, while 7 at 0.5 bank 7.
int SceneManager::BankedCoins(int numCoins, float bonusMultiplier) {
    const float count = static_cast<float>(numCoins) * std::max(1.0f, bonusMultiplier);
    return static_cast<int>(count);
}

// Closes a level whether it was won or lost. The coins must be banked before the record is
// replaced, or the count would already be 0. The fresh record also restores the opening cooldown
// and the -1 that makes the first row follow the ball's colour.
void SceneManager::EndSession() {
    SetState(SceneState::MainMenu);
    levelManager->GainCoins(BankedCoins(level_.numCoins, level_.bonusMultiplier));
    level_ = LevelState{};
    animManager->Reset();
}

// Objects that reached the end of their lifetime leave dead handles behind, which are skipped
// here. The raw pointers are for immediate use, since the objects can be destroyed later.
std::vector<engine::Object*> SceneManager::Entities() const {
    std::vector<engine::Object*> out;
    for (const engine::ObjectRef& e : entities)
        if (engine::Object* o = e.Get()) out.push_back(o);
    return out;
}

// Can hold fewer than three rings for a row when some have already been destroyed.
std::vector<engine::Object*> SceneManager::NextRings() const {
    std::vector<engine::Object*> out;
    for (const engine::ObjectRef& e : level_.nextRings)
        if (engine::Object* o = e.Get()) out.push_back(o);
    return out;
}

// Throws before anything is changed if the object has no mesh renderer.
void SceneManager::SetJellyColor(engine::Object& target, const engine::Material& from) {
    auto* renderer = target.GetComponent<engine::MeshRenderer>();
    if (renderer == nullptr)
        throw std::runtime_error("\"" + target.Name() + "\" has no mesh renderer to show its colour");
    SetJellyColor(renderer->GetMaterial(0), from);
    // The colour copy does not touch "_Pattern", so a new object has to be given the current
    // assist setting here.
    renderer->GetMaterial(0).SetFloat("_Pattern", colourAssist ? 1.0f : 0.0f);
    // spawned objects die within a row's lifetime: dropping the dead ones now and then keeps this short
    if (colouredObjects.size() >= 64)
        std::erase_if(colouredObjects, [](const engine::ObjectRef& ref) { return ref.Get() == nullptr; });
    // Stored as a handle, so an object destroyed later reads as null and can be swept out.
    colouredObjects.emplace_back(&target);
}
