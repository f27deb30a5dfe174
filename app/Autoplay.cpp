#include "Autoplay.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_set>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/core/SceneManager.h"
#include "game/entities/Bot.h"
#include "game/entities/ChaseSteering.h"
#include "game/entities/Enemy.h"
#include "game/entities/RaceManager.h"
#include "game/entities/RacerMover.h"
#include "game/ui/GUIManager.h"

namespace {
constexpr float kBallX = 38.0f;
// Steering: each physics step moves the ball by about 0.14 units per pixel dragged, at most one unit.
constexpr float kUnitsPerPixel = 0.14f;
constexpr float kMaxPixelsPerFrame = 7.0f;
constexpr float kLanes[3] = {-13.0f, 0.0f, 13.0f};

uint64_t Key(engine::Handle h) {
    return (static_cast<uint64_t>(h.generation) << 32) | h.index;
}
}  // namespace

AutoplayMode ParseAutoplayMode(const std::string& text) {
    if (text == "perfect") return AutoplayMode::Perfect;
    if (text == "idle") return AutoplayMode::Idle;
    if (text == "random") return AutoplayMode::Random;
    throw std::invalid_argument("--autoplay takes perfect, idle or random, not \"" + text + "\"");
}

Autoplay::Autoplay(engine::Scene& scene, AutoplayMode mode, uint64_t seed)
    : scene_(scene), mode_(mode), rng_(seed ^ 0xB07B07B07ull) {}

void Autoplay::Find() {
    if (!session_)
        if (engine::Object* o = scene_.FindWithTag("SceneManager"))
            session_ = o->GetComponent<SceneManager>();
    if (!ui_)
        if (engine::Object* o = scene_.FindWithTag("GUIManager")) ui_ = o->GetComponent<GUIManager>();
    if (!lookedForRace_) {
        race_ = scene_.FindObjectOfType<RaceManager>();
        lookedForRace_ = true;
    }
}

void Autoplay::OnSessionEvent(const SessionEvent& e) {
    if (e.kind != SessionEvent::Kind::SpawnTube || !session_) return;
    const auto entities = session_->Entities();
    if (!entities.empty()) tubeForced_[Key(entities.back()->GetHandle())] = e.forced;
}

void Autoplay::Press(glm::vec2 p) {
    position_ = p;
    scene_.Service<engine::Input>().PushPointer(engine::PointerAction::Down, p);
    pointer_ = Pointer::Down;
}

void Autoplay::Move(glm::vec2 p) {
    position_ = p;
    scene_.Service<engine::Input>().PushPointer(engine::PointerAction::Move, p);
}

void Autoplay::Release() {
    scene_.Service<engine::Input>().PushPointer(engine::PointerAction::Up, position_);
    pointer_ = Pointer::Up;
}

void Autoplay::BeforeFrame() {
    if (mode_ == AutoplayMode::Off) return;
    Find();
    if (!session_ || !ui_) return;
    if (waitFrames_ > 0) {
        --waitFrames_;
        return;
    }
    const UI::UIState ui = ui_->guiActiveState;
    const SceneState state = session_->state();
    if (ui == UI::UIState::SucessLevel || ui == UI::UIState::FailLevel) {
        if (pointer_ == Pointer::Down) {
            Release();
            return;
        }
        ClickPanelButton();
        return;
    }
    readyFrames_ = 0;
    if (state == SceneState::MainMenu && ui == UI::UIState::MainMenu) {
        StartLevel();
        return;
    }
    if (state != SceneState::InGame) {
        if (pointer_ == Pointer::Down) Release();
        return;
    }
    if (mode_ == AutoplayMode::Idle) {
        if (pointer_ == Pointer::Down) Release();
        return;
    }
    if (IsChaseLevel()) {
        ChaseSteer();
        return;
    }
    Steer();
}

void Autoplay::StartLevel() {
    const auto& screen = scene_.Service<engine::Screen>();
    const glm::vec2 centre(screen.Width() * 0.5f, screen.Height() * 0.35f);
    if (pointer_ == Pointer::Up) {
        Press(centre);  // the next frame's held pointer is the drag step that starts the level
        return;
    }
    Move(position_);
}

bool Autoplay::ClickPanelButton() {
    const char* section = ui_->guiActiveState == UI::UIState::SucessLevel
                              ? GUIManager::LevelSuccessSectionUiObjName
                              : GUIManager::LevelFailedSectionUiObjName;
    engine::Object* panel = scene_.Find(section);
    engine::Transform* buttonTransform =
        panel != nullptr ? panel->GetTransform().Find("ButtonNormal") : nullptr;
    if (buttonTransform == nullptr || !buttonTransform->GetObject().ActiveInHierarchy()) return false;
    auto* button = buttonTransform->GetObject().GetComponent<engine::Button>();
    auto* rect = buttonTransform->GetObject().GetComponent<engine::RectTransform>();
    // Ready once its opening animation has settled: shown, interactable and no longer growing.
    const float scale = buttonTransform->LossyScale().x;
    const bool ready = button != nullptr && rect != nullptr && button->Interactable() && scale > 0.01f &&
                       std::abs(scale - lastButtonScale_) < 1e-4f && !GUIManager::IsTransition();
    lastButtonScale_ = scale;
    readyFrames_ = ready ? readyFrames_ + 1 : 0;
    if (readyFrames_ < 10) return false;  // let the panel settle as a player would
    glm::vec2 corners[4];
    rect->WorldCorners(corners);
    const glm::vec2 centre = (corners[0] + corners[2]) * 0.5f;
    Press(centre);
    Release();
    readyFrames_ = 0;
    waitFrames_ = 30;
    return true;
}

float Autoplay::TargetZ() {
    engine::Object* ball = session_->GetPlayer();
    const float ballZ = ball != nullptr ? ball->GetTransform().Position().z : 0.0f;
    if (mode_ == AutoplayMode::Random) {
        if (--randomFramesLeft_ <= 0) {
            randomTarget_ = kLanes[rng_.Range(0, 3)];
            randomFramesLeft_ = rng_.Range(30, 120);
        }
        return randomTarget_;
    }
    // The nearest row or tube still ahead of the ball decides where to be.
    engine::Object* next = nullptr;
    float nextX = 1e9f;
    for (const engine::ObjectRef& ref : session_->EntityRefs()) {
        engine::Object* e = ref.Get();
        if (e == nullptr) continue;
        const float x = e->GetTransform().Position().x;
        if (x > kBallX - 3.0f && x < nextX) {
            nextX = x;
            next = e;
        }
    }
    if (next == nullptr) return ballZ;
    if (!next->CompareTag("Ring")) {  // a double tube: its halves carry the tags and colours
        const auto it = tubeForced_.find(Key(next->GetHandle()));
        const int want = it != tubeForced_.end() ? it->second : session_->GetLastForcedColorIndex();
        const char name[2] = {static_cast<char>('0' + std::clamp(want, 0, 9)), '\0'};
        if (engine::Transform* half = next->GetTransform().Find(name)) return half->Position().z;
        return ballZ;
    }
    // A row: the ring of the ball's colour among the rings at this distance.
    const int colour = session_->GetCurPlayerMaterial();
    const char name[2] = {static_cast<char>('0' + std::clamp(colour, 0, 9)), '\0'};
    for (const engine::ObjectRef& ref : session_->EntityRefs()) {
        engine::Object* e = ref.Get();
        if (e != nullptr && e->CompareTag("Ring") &&
            std::abs(e->GetTransform().Position().x - nextX) < 1.0f && e->Name() == name)
            return e->GetTransform().Position().z;
    }
    return ballZ;
}

float Autoplay::RaceHeading(const RacerMover& racer) {
    const glm::vec3 at = racer.GetTransform().Position();
    engine::Object* finish = scene_.FindWithTag("FinishLine");
    if (finish == nullptr) return racer.Heading();
    const glm::vec3 end = finish->GetTransform().Position();
    // A new road underfoot: choose the next one, and keep it until the racer stands somewhere else.
    engine::Object* standing = racer.LastRoad();
    if (!raceGoal_ || !(raceGoalFrom_ == engine::ObjectRef(standing))) {
        raceGoalFrom_ = standing;
        raceGoal_ = engine::ObjectRef();
        float highest = -1e9f;
        std::vector<engine::Object*> roads = scene_.FindObjectsWithTag("Platform");
        for (engine::Object* t : scene_.FindObjectsWithTag("Tower")) roads.push_back(t);
        for (engine::Object* r : roads) {
            const glm::vec3 p = r->GetTransform().Position();
            if (r == standing || r->Name() == "StartPlatform" || p.y > at.y - Bot::MinDrop) continue;
            if (glm::distance(p, end) > glm::distance(at, end)) continue;
            highest = std::max(highest, p.y);
        }
        float bestSide = 1e9f;
        for (engine::Object* r : roads) {
            const glm::vec3 p = r->GetTransform().Position();
            if (r == standing || r->Name() == "StartPlatform" || std::abs(p.y - highest) > 1.0f) continue;
            if (glm::distance(p, end) > glm::distance(at, end)) continue;
            const float side = std::abs(p.z - at.z);
            if (side < bestSide) {
                bestSide = side;
                raceGoal_ = r;
            }
        }
    }
    engine::Object* goal = raceGoal_ ? raceGoal_.Get() : finish;
    const glm::vec3 aim = goal->GetTransform().Position();
    return Bot::Heading(at, aim);
}

void Autoplay::SteerRacer() {
    const auto& screen = scene_.Service<engine::Screen>();
    const glm::vec2 centre(screen.Width() * 0.5f, screen.Height() * 0.35f);
    if (pointer_ == Pointer::Up) {
        Press(centre);
        return;
    }
    RacerMover* racer = race_->PlayerRacer();
    if (racer == nullptr) return;
    float want = racer->Heading();
    if (mode_ == AutoplayMode::Random) {
        if (--randomFramesLeft_ <= 0) {
            randomTarget_ = rng_.Range(45.0f, 135.0f);
            randomFramesLeft_ = rng_.Range(30, 120);
        }
        want = randomTarget_;
    } else {
        want = RaceHeading(*racer);
    }
    // The short way round, in degrees; dragging right turns the racer towards higher headings.
    const float error = RacerMover::TurnTowards(racer->Heading(), want, 180.0f) - racer->Heading();
    const float turn = std::fmod(error + 540.0f, 360.0f) - 180.0f;
    const float dx = std::clamp(turn / RacerMover::DegreesPerPixel * 0.5f, -kMaxPixelsPerFrame * 3.0f,
                                kMaxPixelsPerFrame * 3.0f);
    glm::vec2 p = position_ + glm::vec2(dx, 0.0f);
    if (p.x < 40.0f || p.x > screen.Width() - 40.0f) {
        Release();  // out of room: lift the finger and put it down again in the middle
        return;
    }
    Move(p);
}

void Autoplay::Steer() {
    if (race_) {
        SteerRacer();
        return;
    }
    const auto& screen = scene_.Service<engine::Screen>();
    const glm::vec2 centre(screen.Width() * 0.5f, screen.Height() * 0.35f);
    if (pointer_ == Pointer::Up) {
        Press(centre);
        return;
    }
    engine::Object* ball = session_->GetPlayer();
    if (ball == nullptr) return;
    const float target = TargetZ();
    const float error = target - ball->GetTransform().Position().z;
    // Dragging right moves the ball towards -z.
    const float dx = std::clamp(-error / kUnitsPerPixel * 0.8f, -kMaxPixelsPerFrame, kMaxPixelsPerFrame);
    glm::vec2 p = position_ + glm::vec2(dx, 0.0f);
    if (p.x < 40.0f || p.x > screen.Width() - 40.0f) {
        Release();  // out of room: lift the finger and put it down again in the middle
        return;
    }
    Move(p);
}

bool Autoplay::IsChaseLevel() const {
    engine::Object* ball = session_ ? session_->GetPlayer() : nullptr;
    return ball != nullptr && ball->GetComponent<ChaseSteering>() != nullptr;
}

void Autoplay::ChaseSteer() {
    const auto& screen = scene_.Service<engine::Screen>();
    const glm::vec2 centre(screen.Width() * 0.5f, screen.Height() * 0.35f);
    engine::Object* ball = session_->GetPlayer();
    const engine::Camera* cam = engine::Camera::Main(scene_);
    if (ball == nullptr || cam == nullptr) return;
    // A tap under way: finger up, down on the enemy, up again.
    if (chaseTap_ == 1) {
        if (pointer_ == Pointer::Down) Release();
        chaseTap_ = 2;
        return;
    }
    if (chaseTap_ == 2) {
        Press(chaseTapAt_);
        chaseTap_ = 3;
        return;
    }
    if (chaseTap_ == 3) {
        Release();
        chaseTap_ = 0;
        chaseCooldown_ = 4;
        return;
    }
    const glm::vec3 me = ball->GetTransform().Position();
    if (chaseCooldown_ > 0) {
        --chaseCooldown_;
    } else {
        // The nearest chasing enemy inside reach gets a tap, which throws it off the field; one that has
        // only just set off from far away gets a light one first (a tap from afar pushes least).
        Enemy* nearest = nullptr;
        float best = 10.0f;
        scene_.ForEachObject([&](engine::Object& o) {
            auto* e = o.GetComponent<Enemy>();
            if (e == nullptr || !o.ActiveInHierarchy() || e->state() != EnemyState::Attack) return;
            const float d = glm::distance(o.GetTransform().Position(), me);
            const uint64_t key = Key(o.GetHandle());
            if (d > 25.0f && d < 30.0f && !warned_.count(key)) {
                warned_.insert(key);
                nearest = e;
                best = 0.0f;
            }
            if (d < best) {
                best = d;
                nearest = e;
            }
        });
        if (nearest != nullptr) {
            const glm::vec3 p =
                cam->WorldToScreenPoint(nearest->GetTransform().Position() + glm::vec3(0, 0.9f, 0));
            if (p.z > 0.0f) {
                chaseTapAt_ = glm::vec2(p);
                chaseTap_ = 1;
                return;
            }
        }
    }
    // Steering: a third of the way in, walk a few steps towards the next platform to wake what hides
    // there, then come back to the middle of the start.
    const float t = session_->GetTime();
    const glm::vec3 goal = t > 10.0f && t < 16.0f ? glm::vec3(5.5f, me.y, 0.0f) : glm::vec3(0.0f, me.y, 0.0f);
    glm::vec2 want(goal.x - me.x, goal.z - me.z);
    const float len = glm::length(want);
    if (pointer_ == Pointer::Up) {
        Press(centre);
        return;
    }
    // The camera looks along +z: dragging up moves the ball along +z, right along +x.
    const glm::vec2 drag = len > 0.3f ? want / len * std::min(80.0f, 20.0f + len * 30.0f) : glm::vec2(0.0f);
    Move(centre + drag);
}
