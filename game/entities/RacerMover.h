// Moves a racer of the race level: it runs along its heading, drops from platform to platform and, while a
// wing rides on its back, runs faster and glides over the gaps. A computer racer follows its Bot's heading;
// the player's racer turns by dragging sideways, and the player's first drag starts the level.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class Bot;
class CharAnimator;
class RaceManager;
class SceneManager;
namespace engine {
class Rigidbody;
}

class RacerMover : public engine::Component {
public:
    static constexpr float RunSpeed = 10.0f;
    static constexpr float GlideSpeed = 15.0f;
    // The fastest a gliding racer sinks, in units a second.
    static constexpr float GlideSinkSpeed = 2.5f;
    // How fast a computer racer turns towards its bot's heading.
    static constexpr float TurnRate = 270.0f;
    // Degrees the player's racer turns per screen pixel dragged sideways.
    static constexpr float DegreesPerPixel = 0.45f;
    // The heading a race starts with: down the course, along +x.
    static constexpr float StartHeading = 90.0f;

    // {"player": true} for the player's racer; "speed" scales the run and glide speeds (computer racers
    // run a little slower than a player who steers well).
    void Load(const nlohmann::json& props) override;
    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;

    bool IsPlayer() const { return player; }
    float Heading() const { return heading; }
    bool Running() const { return running; }
    bool Gliding() const { return gliding; }
    bool Finished() const { return finished; }
    // The part that turns with the heading and carries a wing; the object itself when it has none.
    engine::Transform& Model() const;
    engine::Object* LastRoad() const { return lastRoad.Get(); }
    // Seconds the racer has been running without getting anywhere (pressed against a wall, say).
    float StuckTime() const { return stuckTime; }
    Bot* GetBot() const { return bot.Get(); }

    // Set by the race: running or holding still, gliding, finished (standing still past the line).
    void SetRunning(bool run) { running = run; }
    void SetGliding(bool glide) { gliding = glide; }
    void SetFinished(bool done) { finished = done; }
    // Back to a pose at rest, facing down the course, with nothing touched yet.
    void PlaceAt(const glm::vec3& position);
    void SetLastRoad(engine::Object* road) { lastRoad = road; }

    // The heading after one step of turning from `from` towards `to` by at most `maxTurn` degrees, the
    // short way round; in [0, 360).
    static float TurnTowards(float from, float to, float maxTurn);

private:
    // The player's drag since the last physics step in pixels, 0 without a drag step; starts the level on
    // the first one.
    float ReadDrag();
    void ShowHeading();
    // Plays the character's animation for what the racer does: standing, running, falling or cheering.
    void ShowPose(float verticalSpeed);
    // Whether a road lies right under the racer: a glider drops on to it rather than floating over it.
    bool OverRoad() const;

    bool player = false;
    float speedFactor = 1.0f;
    bool running = false;
    bool gliding = false;
    bool finished = false;
    float heading = StartHeading;
    float stuckTime = 0.0f;
    glm::vec2 touchStartPosition{-1.0f, -1.0f};
    glm::vec2 touchPosition{-1.0f, -1.0f};
    engine::Ref<engine::Rigidbody> body;
    engine::Ref<Bot> bot;
    engine::Ref<CharAnimator> character;
    int pose = -1;
    engine::Ref<RaceManager> race;
    engine::Ref<SceneManager> sceneManager;
    engine::ObjectRef lastRoad;
    std::vector<engine::ObjectRef> roads;  // every platform and tower of the course
};
