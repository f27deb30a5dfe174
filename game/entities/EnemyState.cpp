/*
 * Maps each state to its own name, and gives a question mark for a value outside the enum.
 */
#include "game/entities/EnemyState.h"

const char* EnemyStateName(EnemyState state) {
    switch (state) {
        case EnemyState::Disabled:
            return "Disabled";
        case EnemyState::Idle:
            return "Idle";
        case EnemyState::Attack:
            return "Attack";
        case EnemyState::GetHit:
            return "GetHit";
    }
    return "?";
}
