/*
 * Drives a race from the physics step, following the session's state. In the main menu the course
 * is rebuilt once and marked ready; the change to InGame starts the race, and from then on each
 * step counts down the wing rides, rescues racers and reports new goals. Start gathers the racers,
 * wing positions and finish line from the scene, and racers, starts and lastGoals share one index
 * from there on. Triggers come in through OnWingReached and OnFinishLine, which fill rides and
 * finishers. The player's place then decides whether the session hears of a win or a death.
 */
#include "game/entities/RaceManager.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/assets/ObjectFile.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsJson.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Slider.h"
#include "game/core/ResourceLoader.h"
#include "game/core/SceneLookup.h"
#include "game/core/SceneManager.h"
#include "game/entities/Bot.h"
#include "game/entities/RacerMover.h"
#include "game/entities/Weapon.h"
#include "game/fx/AudioManager.h"
#include "game/ui/GUIManager.h"

void RaceManager::Load(const nlohmann::json& props) {
    // Without a "wing" key the default path stands; a value that is not a string throws before
    // anything is loaded.
    if (auto it = props.find("wing"); it != props.end()) {
        if (!it->is_string()) throw std::invalid_argument("RaceManager: \"wing\" must be a template path");
        wingPath = it->get<std::string>();
    }
    followOffset = engine::physics_json::Vec3(props, "RaceManager", "followOffset", followOffset);
    trackedObjectOffset =
        engine::physics_json::Vec3(props, "RaceManager", "trackedObjectOffset", trackedObjectOffset);
}

void RaceManager::Start() {
    engine::Scene& scene = GetScene();
    session = &scenelookup::OnTagged<SceneManager>(*this, "RaceManager", "SceneManager", "SceneManager");
    // The GUI and audio managers are optional: without the tagged object the reference stays
    // empty, and each use checks it.
    if (engine::Object* u = scene.FindWithTag("GUIManager")) ui = u->GetComponent<GUIManager>();
    if (engine::Object* a = scene.FindWithTag("AudioManager"))
        audio = a->GetComponent<Managers::AudioManager>();
    finishLine = scene.FindWithTag("FinishLine");
    if (!finishLine) throw std::runtime_error("the race has no object tagged \"FinishLine\"");
    startPlatform = scene.Find("StartPlatform");
    wingTemplate = ResourceLoader::LoadTemplate(wingPath);

    // A racer and its start are pushed together, so index i means the same racer in both lists.
    // The positions of the wings placed in the scene are kept because ResetRace destroys those
    // wings and makes new ones at the same spots.
    for (engine::Object* o : scene.Objects()) {
        if (auto* racer = o->GetComponent<RacerMover>()) {
            racers.emplace_back(racer);
            starts.push_back(o->GetTransform().Position());
        }
        if (o->GetComponent<Weapon>() != nullptr) {
            wingSpots.push_back(o->GetTransform().Position());
            wings.emplace_back(o);
        }
    }
    lastGoals.resize(racers.size());
    // Racers pass through one another: on a tower's small top two would push each other off.
    for (size_t i = 0; i < racers.size(); ++i)
        for (size_t j = i + 1; j < racers.size(); ++j)
            for (engine::Collider* a : racers[i]->GetObject().GetComponentsInChildren<engine::Collider>(true))
                for (engine::Collider* b :
                     racers[j]->GetObject().GetComponentsInChildren<engine::Collider>(true))
                    engine::IgnoreCollision(*a, *b);
}

RacerMover* RaceManager::PlayerRacer() const {
    for (const auto& r : racers)
        if (r && r->IsPlayer()) return r.Get();
    return nullptr;
}

// Racers that no longer exist are left out, so an index in this list can be lower than the place
// that was reported.
std::vector<RacerMover*> RaceManager::Finishers() const {
    std::vector<RacerMover*> out;
    for (const auto& r : finishers)
        if (RacerMover* m = r.Get()) out.push_back(m);
    return out;
}

// Counts positions in finishers itself, where a destroyed racer still holds its place: the player
// at index 2 is third.
int RaceManager::PlayerPlace() const {
    for (size_t i = 0; i < finishers.size(); ++i)
        if (finishers[i] && finishers[i]->IsPlayer()) return static_cast<int>(i) + 1;
    return 0;
}

// Projects the player's way from the first racer's start on to the line to the finish, on the x-z
// plane, so height and sideways drift do not count. With the start at (0, 0), the finish at (100,
// 0) and the player at (25, 40) the dot product is 25 and the progress 0.25.
float RaceManager::PlayerProgress() const {
    const RacerMover* p = PlayerRacer();
    const engine::Object* finish = finishLine.Get();
    if (p == nullptr || finish == nullptr || starts.empty()) return 0.0f;
    glm::vec3 from = starts.front(), to = finish->GetTransform().Position();
    glm::vec2 along(to.x - from.x, to.z - from.z);
    const float length = glm::length(along);
    // A start right on the finish has no direction to divide by and counts as complete.
    if (length <= 0.0f) return 1.0f;
    const glm::vec3 at = p->GetTransform().Position();
    const float done = glm::dot(glm::vec2(at.x - from.x, at.z - from.z), along / length) / length;
    return std::clamp(done, 0.0f, 1.0f);
}

// The pointer leads into the rides vector and is good only until a ride is added or erased.
RaceManager::Ride* RaceManager::RideOf(const RacerMover& racer) {
    for (Ride& r : rides)
        if (r.racer.Get() == &racer) return &r;
    return nullptr;
}

void RaceManager::FixedUpdate() {
    SceneManager* s = session.Get();
    if (s == nullptr) return;
    const SceneState state = s->state();
    if (state == SceneState::MainMenu) {
        // The ready flag makes this happen once per visit to the menu, not at every step.
        if (!ready) ResetRace();
        return;
    }
    if (state == SceneState::InGame && !running && ready) StartRace();
    if (!running) return;

    const float dt = GetScene().GetTime().fixedDeltaTime;
    // Erasing moves the next ride to index i, so i advances only when nothing was erased. A ride
    // whose racer is gone ends early.
    for (size_t i = 0; i < rides.size();) {
        rides[i].timeLeft -= dt;
        if (rides[i].timeLeft <= 0.0f || !rides[i].racer) {
            ReleaseWing(rides[i]);
            rides.erase(rides.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    for (const auto& r : racers)
        if (RacerMover* m = r.Get()) KeepOnCourse(*m);
    ReportGoals();

    if (state == SceneState::InGame) {
        if (GUIManager* u = ui.Get())
            if (engine::Slider* bar = u->LevelProgressBar()) {
                bar->SetMaxValue(1.0f);
                bar->SetValue(PlayerProgress());
            }
        // Every computer racer is across the line before the player: the player cannot place better.
        const size_t bots = racers.size() - (PlayerRacer() != nullptr ? 1 : 0);
        // With four racers there are three bots: once three have finished and the player has not,
        // the player is given place 4. The test for bots > 0 keeps a player racing alone from
        // losing at the first step, when 0 >= 0 holds.
        if (PlayerPlace() == 0 && finishers.size() >= bots && bots > 0)
            EndForPlayer(static_cast<int>(finishers.size()) + 1);
    }
}

void RaceManager::ResetRace() {
    engine::Scene& scene = GetScene();
    for (Ride& r : rides) scene.Destroy(r.wing.Get());
    rides.clear();
    for (engine::ObjectRef& w : wings) scene.Destroy(w.Get());
    wings.clear();
    // Wings are made afresh because a used one may hang on a racer or be dropped and destroyed.
    for (const glm::vec3& spot : wingSpots) {
        engine::Object& w = scene.Instantiate(*wingTemplate, spot, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        // The count runs on across races, so names do not repeat: after a race with five wings the
        // next begins at Wing6.
        w.SetName("Wing" + std::to_string(++wingCount));
        wings.emplace_back(&w);
    }
    for (size_t i = 0; i < racers.size(); ++i) {
        RacerMover* m = racers[i].Get();
        // Skipping a missing racer instead of removing it keeps the shared index intact.
        if (m == nullptr) continue;
        m->PlaceAt(starts[i]);
        if (Bot* b = m->GetBot()) b->ResetRoute();
        // Forgetting the old goal lets the first choice of the new race be reported even if it is
        // the same platform.
        lastGoals[i] = engine::ObjectRef();
    }
    finishers.clear();
    running = false;
    ready = true;
    if (engine::Object* v = scene.FindWithTag("VCAM"))
        if (auto* rig = v->GetComponent<engine::VirtualCamera>()) {
            rig->Body().followOffset = followOffset;
            rig->Aim().trackedObjectOffset = trackedObjectOffset;
        }
}

void RaceManager::StartRace() {
    // Clearing ready here is what makes the next visit to the menu reset the race again.
    ready = false;
    running = true;
    for (const auto& r : racers)
        if (RacerMover* m = r.Get()) m->SetRunning(true);
    // A default event is the Start event, with no racer named.
    Report({});
}

void RaceManager::OnWingReached(RacerMover& racer, Weapon& wing) {
    // A racer carries one wing at a time; others it touches meanwhile stay where they are.
    if (!running || racer.Finished() || RideOf(racer) != nullptr) return;
    // Only a wing that floats free: not one on its way to a racer, riding on one, or dropped.
    if (wing.GetState() != WeaponState::LANDED || wing.GetTransform().Parent() != nullptr) return;
    // The target is the model, not the racer's own object, so the wing turns with the heading.
    wing.FlyTo(racer.Model().GetObject(), WingSeat, 1.2f, 0.6f, false, true, wing.GetTransform().LocalScale(),
               glm::vec3(0.0f), WingFlightTime);
    racer.SetGliding(true);
    // The ride's time starts at the touch: of the 3 seconds, 0.35 pass while the wing is still
    // flying on.
    rides.push_back({&racer, &wing.GetObject(), GlideTime});
    Report(
        {RaceEvent::Kind::WingTaken, racer.GetObject().Name(), wing.GetObject().Name(), 0, racer.IsPlayer()});
    if (Managers::AudioManager* a = audio.Get(); a != nullptr && racer.IsPlayer()) {
        a->PlayWingCollectedAudio(1.0f);
        a->PlayWingAddedAudio();
        a->PlayFlyingAudio();
    }
}

// Leaves the entry in rides; the callers erase it afterwards, since the ride is still read here.
void RaceManager::ReleaseWing(Ride& ride) {
    RacerMover* racer = ride.racer.Get();
    engine::Object* wingObject = ride.wing.Get();
    if (wingObject != nullptr)
        if (Weapon* w = wingObject->GetComponent<Weapon>();
            w != nullptr && w->GetState() != WeaponState::DROPPED)
            w->Release();
    // With the racer gone the wing is still dropped, but there is nobody to slow down or report.
    if (racer == nullptr) return;
    racer->SetGliding(false);
    Report({RaceEvent::Kind::WingReleased, racer->GetObject().Name(),
            wingObject != nullptr ? wingObject->Name() : "", 0, racer->IsPlayer()});
    if (Managers::AudioManager* a = audio.Get(); a != nullptr && racer->IsPlayer()) a->StopFlyingAudio();
}

void RaceManager::KeepOnCourse(RacerMover& racer) {
    engine::Object* road = racer.LastRoad();
    if (road == nullptr) road = startPlatform.Get();
    if (road == nullptr) return;
    const glm::vec3 top = road->GetTransform().Position();
    // The limit is relative to the road: for one at height 10, a racer at -35 or lower has fallen.
    if (racer.GetTransform().Position().y > top.y - FallDepth && racer.StuckTime() < StuckLimit) return;
    // Fallen off the course, or stuck: back on to the last road touched.
    if (Ride* ride = RideOf(racer)) {
        ReleaseWing(*ride);
        rides.erase(rides.begin() + (ride - rides.data()));
    }
    // PlaceAt puts the racer at rest and forgets the road it touched, so the finished flag is
    // saved before it, and running, finished and road are set after it.
    const bool finished = racer.Finished();
    racer.PlaceAt(top + glm::vec3(0.0f, 1.0f, 0.0f));
    racer.SetRunning(true);
    racer.SetFinished(finished);
    racer.SetLastRoad(road);
    ++respawns;
    Report({RaceEvent::Kind::Respawn, racer.GetObject().Name(), road->Name(), 0, racer.IsPlayer()});
}

void RaceManager::ReportGoals() {
    for (size_t i = 0; i < racers.size(); ++i) {
        RacerMover* m = racers[i].Get();
        Bot* b = m != nullptr ? m->GetBot() : nullptr;
        if (b == nullptr) continue;
        engine::Object* goal = b->NextPlatform();
        // Only a change is reported. A change to no goal is stored silently, so choosing the same
        // platform again afterwards is reported anew.
        if (lastGoals[i] == engine::ObjectRef(goal)) continue;
        lastGoals[i] = goal;
        if (goal != nullptr)
            Report({RaceEvent::Kind::Goal, m->GetObject().Name(), goal->Name(), 0, m->IsPlayer()});
    }
}

void RaceManager::OnFinishLine(RacerMover& racer) {
    // The finished flag makes a racer count once, however often it enters the line's trigger.
    if (!running || racer.Finished()) return;
    racer.SetFinished(true);
    if (Ride* ride = RideOf(racer)) {
        ReleaseWing(*ride);
        rides.erase(rides.begin() + (ride - rides.data()));
    }
    finishers.emplace_back(&racer);
    // Taken after the racer is appended, so the first across gets place 1.
    const int place = static_cast<int>(finishers.size());
    Report({RaceEvent::Kind::Finish, racer.GetObject().Name(), "", place, racer.IsPlayer()});
    if (!racer.IsPlayer()) return;
    if (Managers::AudioManager* a = audio.Get()) a->Play(Managers::SoundEffect::FinishLine, 1.0f, 1.0f);
    EndForPlayer(place);
}

void RaceManager::EndForPlayer(int place) {
    SceneManager* s = session.Get();
    // Outside InGame the level has already been decided, and a late finish changes nothing.
    if (s == nullptr || s->state() != SceneState::InGame) return;
    if (place == 1) {
        s->RunWinStage();
        return;
    }
    // The player may not have reached the line when the bots end the level; the flag stops the
    // racer and makes OnFinishLine ignore it.
    if (RacerMover* p = PlayerRacer()) p->SetFinished(true);
    s->Die();
}
