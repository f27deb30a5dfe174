// Turns SDL's pointer and keyboard events into the input service's events, in game-screen pixels, and
// keeps the window's own shortcuts (full screen on F11 and Alt+Enter) away from the game.
#pragma once

#include <optional>

#include "engine/input/Key.h"
#include "engine/platform/Letterbox.h"

union SDL_Event;

namespace engine {

class Input;

// The engine key of an SDL key code, or nothing for keys the game has no name for.
std::optional<Key> KeyFromSdl(int sdlKeycode);

class SdlInputTranslator {
public:
    // What the event meant to the window itself.
    enum class Result { Ignored, ToGame, ToggleFullscreen, Quit };

    // `letterbox` places the game's image in the window; `pointScale` turns window points (the units of
    // SDL's mouse events) into drawable pixels.
    Result Translate(const SDL_Event& e, Input& input, const Letterbox& letterbox, glm::vec2 pointScale,
                     int windowHeightPixels);

private:
    bool swallowReturnUp_ = false;
};

}  // namespace engine
