/*
 * Gives each kind of race event a fixed lower-case name. The switch has no default, so a compiler
 * can warn about a kind left out; unknown values give a question mark.
 */
#include "game/entities/RaceEvent.h"

const char* RaceEventName(RaceEvent::Kind kind) {
    switch (kind) {
        case RaceEvent::Kind::Start:
            return "race_start";
        case RaceEvent::Kind::Goal:
            return "goal";
        case RaceEvent::Kind::WingTaken:
            return "wing_taken";
        case RaceEvent::Kind::WingReleased:
            return "wing_released";
        case RaceEvent::Kind::Respawn:
            return "respawn";
        case RaceEvent::Kind::Finish:
            return "finish";
    }
    return "?";
}
