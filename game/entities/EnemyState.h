// What an enemy is doing: hidden, waiting for the player, chasing, or knocked away.
#pragma once

enum class EnemyState : int { Disabled = 0, Idle = 1, Attack = 2, GetHit = 3 };

const char* EnemyStateName(EnemyState state);
