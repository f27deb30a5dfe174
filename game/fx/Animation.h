// The character animations game code asks for.
#pragma once

enum class Animation : int { Idle = 0, Move = 1, Win = 2, Fall = 3 };
