// The UI's enumerations: screen states, panel button kinds and the variants of the hint and progress bar.
#pragma once

namespace UI {

// The screen whose opening has finished; the session reads it before it starts a level.
enum class UIState { Preload = 0, MainMenu = 1, InGame = 2, FailLevel = 3, SucessLevel = 4 };

// Which of a panel's two buttons was pressed.
enum class ButtonType { Rewarded = 0, Normal = 1 };

// Variants of the in-game progress section; only Normal is built.
enum class GameType { Normal = 0, Race = 1 };

// Variants of the drag hint; only DragSideWays is built.
enum class ControllerType { DragSideWays = 0, DragFourWays = 1, TapToStart = 2, HoldToPlay = 3 };

}  // namespace UI
