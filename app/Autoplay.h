// A bot that plays through the real pointer: it drags the ball and clicks the panels' buttons.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "game/core/SessionEvent.h"

class SceneManager;
class GUIManager;
class RaceManager;
class RacerMover;

enum class AutoplayMode { Off, Perfect, Idle, Random };

// Reads "perfect", "idle" or "random"; throws std::invalid_argument for anything else.
AutoplayMode ParseAutoplayMode(const std::string& text);

class Autoplay {
public:
    // The bot draws its own random choices from its own generator, never the game's shared one, so a
    // recorded run replays exactly without it.
    Autoplay(engine::Scene& scene, AutoplayMode mode, uint64_t seed);

    // Queues the pointer events of the coming frame; call it before every frame.
    void BeforeFrame();
    // Hears the session, to learn which half of each tube the coming rows need.
    void OnSessionEvent(const SessionEvent& e);

private:
    enum class Pointer { Up, Down };

    void Find();
    bool ClickPanelButton();
    void StartLevel();
    void Steer();
    // In a race: turns the player's racer towards the heading its own route finder keeps.
    void SteerRacer();
    // The heading a good player takes: towards the road of the next stage that lies straightest ahead,
    // else the finish line. Wings are taken when they come in the way, not sought: they carry a racer
    // faster over a gap but slow its drop.
    float RaceHeading(const RacerMover& racer);
    // The chase level: hold the ball still, wander once to wake the hidden enemies, and knock away every
    // chasing enemy that comes close with a tap on it.
    bool IsChaseLevel() const;
    void ChaseSteer();
    float TargetZ();
    void Press(glm::vec2 p);
    void Move(glm::vec2 p);
    void Release();

    engine::Scene& scene_;
    AutoplayMode mode_;
    engine::RandomGenerator rng_;
    engine::Ref<SceneManager> session_;
    engine::Ref<GUIManager> ui_;
    engine::Ref<RaceManager> race_;
    bool lookedForRace_ = false;
    engine::ObjectRef raceGoal_;      // the road the player's racer is heading for
    engine::ObjectRef raceGoalFrom_;  // the road it stood on when it chose it
    Pointer pointer_ = Pointer::Up;
    glm::vec2 position_{360.0f, 600.0f};
    int waitFrames_ = 0;   // frames to hold still after a click or a start
    int readyFrames_ = 0;  // frames the panel button has looked ready
    float lastButtonScale_ = 0.0f;
    int randomFramesLeft_ = 0;
    int chaseTap_ = 0;  // 1: lift the steering finger, 2: press on the enemy, 3: lift again
    glm::vec2 chaseTapAt_{0.0f};
    int chaseCooldown_ = 0;                // frames before the next tap
    std::unordered_set<uint64_t> warned_;  // enemies given their light tap, by handle
    float randomTarget_ = 0.0f;
    // The colour the coming rows hold, for every tube still on the track, by its handle.
    std::unordered_map<uint64_t, int> tubeForced_;
};
