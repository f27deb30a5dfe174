// The race level: puts the racers on the start platform for every level, lets them go when the level
// starts, carries wings onto racers and drops them again, puts fallen racers back on the course, and
// ends the level by the player's place at the finish line.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/core/SceneState.h"
#include "game/entities/RaceEvent.h"

namespace engine {
struct ObjectDesc;
}
namespace Managers {
class AudioManager;
}
class SceneManager;
class GUIManager;
class RacerMover;
class Weapon;

class RaceManager : public engine::Component {
public:
    // Seconds a wing rides on a racer before it is dropped.
    static constexpr float GlideTime = 3.0f;
    // Seconds a wing takes to fly onto a racer's back.
    static constexpr float WingFlightTime = 0.35f;
    // Where a wing sits on the racer's back, in the racer's model space.
    static constexpr glm::vec3 WingSeat{0.0f, 2.1f, -0.75f};
    // A racer this far below the last road it touched has fallen off the course.
    static constexpr float FallDepth = 45.0f;
    // A racer that has run this many seconds without getting anywhere is put back on its last road.
    static constexpr float StuckLimit = 2.0f;

    // {"wing": "Prefabs/Race/Wing"}: the template new wings are made from; "followOffset" and
    // "trackedObjectOffset": where the camera rig watches a race from, set again for every race (the
    // animation manager puts the ring level's view back whenever a level ends).
    void Load(const nlohmann::json& props) override;
    void Start() override;
    void FixedUpdate() override;

    // From the racers' movers: a wing's trigger or the finish line entered.
    void OnWingReached(RacerMover& racer, Weapon& wing);
    void OnFinishLine(RacerMover& racer);

    // Hears every race event; one listener at a time.
    void SetListener(RaceListener listener) { listener_ = std::move(listener); }

    const std::vector<engine::Ref<RacerMover>>& Racers() const { return racers; }
    RacerMover* PlayerRacer() const;
    // The racers across the line, first first.
    std::vector<RacerMover*> Finishers() const;
    // The player's place once across the line, 0 before.
    int PlayerPlace() const;
    int Respawns() const { return respawns; }
    // How far the player has come from the start towards the finish line, 0 to 1.
    float PlayerProgress() const;

private:
    struct Ride {
        engine::Ref<RacerMover> racer;
        engine::ObjectRef wing;
        float timeLeft = 0.0f;
    };
    void ResetRace();
    void StartRace();
    void ReleaseWing(Ride& ride);
    void KeepOnCourse(RacerMover& racer);
    void ReportGoals();
    void EndForPlayer(int place);
    void Report(RaceEvent e) const {
        if (listener_) listener_(e);
    }
    Ride* RideOf(const RacerMover& racer);

    std::string wingPath = "Prefabs/Race/Wing";
    glm::vec3 followOffset{0.0f, 20.0f, -22.0f};
    glm::vec3 trackedObjectOffset{0.0f, -30.0f, 24.0f};
    std::shared_ptr<const engine::ObjectDesc> wingTemplate;
    engine::Ref<SceneManager> session;
    engine::Ref<GUIManager> ui;
    engine::Ref<Managers::AudioManager> audio;
    engine::ObjectRef finishLine;
    engine::ObjectRef startPlatform;
    std::vector<engine::Ref<RacerMover>> racers;
    std::vector<glm::vec3> starts;
    std::vector<engine::ObjectRef> lastGoals;
    std::vector<glm::vec3> wingSpots;
    std::vector<engine::ObjectRef> wings;
    std::vector<Ride> rides;
    std::vector<engine::Ref<RacerMover>> finishers;
    bool ready = false;    // the racers stand at the start for the coming level
    bool running = false;  // the level is under way
    int respawns = 0;
    int wingCount = 0;
    RaceListener listener_;
};
