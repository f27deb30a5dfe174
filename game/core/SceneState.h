// The session's state through one level: menu, running, lost, won.
#pragma once

enum class SceneState { MainMenu = 0, InGame = 1, DeadStage = 2, WinStage = 3 };
