// What a race reports as it happens (starts, goals chosen, wings taken and released, racers put back on
// the course, finishes), for traces and tests.
#pragma once

#include <functional>
#include <string>

struct RaceEvent {
    enum class Kind { Start, Goal, WingTaken, WingReleased, Respawn, Finish };
    Kind kind = Kind::Start;
    std::string racer;    // the racer's object name (empty for Start)
    std::string target;   // Goal: the road or finish line chosen; wings: the wing's name
    int place = 0;        // Finish: 1 for the winner
    bool player = false;  // the racer is the player's
};

using RaceListener = std::function<void(const RaceEvent&)>;

const char* RaceEventName(RaceEvent::Kind kind);
