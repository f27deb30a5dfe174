// What the session reports as it happens (states, spawns, rings and tubes entered), for traces and bots.
#pragma once

#include <array>
#include <functional>

#include "game/core/SceneState.h"

struct SessionEvent {
    enum class Kind { State, SpawnRow, SpawnTube, Ring, Tube };
    Kind kind = Kind::State;
    SceneState state = SceneState::MainMenu;  // State: the new state
    std::array<int, 3> colors{};              // SpawnRow: z = -13, 0, 13; SpawnTube: left, right
    int forced = -1;                          // spawns: the colour the coming rows contain
    int color = -1;                           // Ring, Tube: the colour entered
    int ball = -1;                            // spawns and rings: the ball's colour at that moment
    bool coin = false;                        // Ring: a coin (true) or a death (false)
};

using SessionListener = std::function<void(const SessionEvent&)>;
