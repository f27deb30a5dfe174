/*
 * Maps SDL key codes to engine keys and sorts each SDL event into one of four outcomes. A mouse
 * event has its position converted to game-screen pixels and is pushed into the given Input, while
 * a key event is first checked against the window shortcuts and then looked up by key code. The
 * returned Result tells the caller whether to quit, toggle full screen or do nothing more. A
 * translator carries one flag between calls, so events must reach it in the order SDL delivered
 * them.
 */
#include "engine/platform/SdlInput.h"

#include <SDL.h>

#include "engine/input/Input.h"

namespace engine {

// Letters, digits, keypad digits and function keys are mapped by offset, which needs each of those
// runs to be consecutive and in the same order in Key as in SDL. For example, SDLK_c is SDLK_a + 2
// and becomes Key::A + 2. Inserting an enumerator inside such a run would shift the keys after it.
std::optional<Key> KeyFromSdl(int k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9)
        return static_cast<Key>(static_cast<int>(Key::Keypad1) + (k - SDLK_KP_1));
    // SDL numbers keypad 0 after keypad 9, so it falls outside the 1 to 9 range above.
    if (k == SDLK_KP_0) return Key::Keypad0;
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
            return Key::Return;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_INSERT:
            return Key::Insert;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        case SDLK_PAGEUP:
            return Key::PageUp;
        case SDLK_PAGEDOWN:
            return Key::PageDown;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_LSHIFT:
            return Key::LeftShift;
        case SDLK_RSHIFT:
            return Key::RightShift;
        case SDLK_LCTRL:
            return Key::LeftControl;
        case SDLK_RCTRL:
            return Key::RightControl;
        case SDLK_LALT:
            return Key::LeftAlt;
        case SDLK_RALT:
            return Key::RightAlt;
        case SDLK_MINUS:
            return Key::Minus;
        case SDLK_EQUALS:
            return Key::Equals;
        case SDLK_COMMA:
            return Key::Comma;
        case SDLK_PERIOD:
            return Key::Period;
        case SDLK_SLASH:
            return Key::Slash;
        case SDLK_SEMICOLON:
            return Key::Semicolon;
        case SDLK_QUOTE:
            return Key::Quote;
        case SDLK_LEFTBRACKET:
            return Key::LeftBracket;
        case SDLK_RIGHTBRACKET:
            return Key::RightBracket;
        case SDLK_BACKSLASH:
            return Key::Backslash;
        case SDLK_BACKQUOTE:
            return Key::Backquote;
        default:
            return std::nullopt;
    }
}

SdlInputTranslator::Result SdlInputTranslator::Translate(const SDL_Event& e, Input& input,
                                                         const Letterbox& lb, glm::vec2 pointScale,
                                                         int windowHeight) {
    // The scale comes first because the letterbox works in drawable pixels. With a pointScale of
    // 2, a mouse at (100, 50) is handed over as (200, 100).
    auto toScreen = [&](int x, int y) {
        return lb.WindowToScreen(glm::vec2(static_cast<float>(x), static_cast<float>(y)) * pointScale,
                                 windowHeight);
    };
    // Gives 0, 1 and 2 for left, right and middle; -1 marks a button the game is not told about.
    auto button = [](uint8_t b) {
        return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : -1;
    };
    switch (e.type) {
        case SDL_QUIT:
            return Result::Quit;
        case SDL_MOUSEMOTION:
            input.PushPointer(PointerAction::Move, toScreen(e.motion.x, e.motion.y));
            return Result::ToGame;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int b = button(e.button.button);
            if (b < 0) return Result::Ignored;
            input.PushPointer(e.type == SDL_MOUSEBUTTONDOWN ? PointerAction::Down : PointerAction::Up,
                              toScreen(e.button.x, e.button.y), b);
            return Result::ToGame;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            const SDL_Keycode k = e.key.keysym.sym;
            const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            // the window's own shortcuts: the game sees neither their press nor their release
            if ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (alt || (!down && swallowReturnUp_))) {
                // A held Alt+Enter repeats its key-down event. Those repeats fall through to
                // Ignored, so one press toggles once.
                if (down && e.key.repeat == 0) {
                    swallowReturnUp_ = true;
                    return Result::ToggleFullscreen;
                }
                // The flag covers Alt being let go before Enter: the release then arrives without
                // the modifier, but still matches the outer test and is dropped here. Otherwise
                // the game would get a release for a press it was not given.
                if (!down) swallowReturnUp_ = false;
                return Result::Ignored;
            }
            // This has to precede the lookup, since KeyFromSdl also maps F11 and would pass it to
            // the game.
            if (k == SDLK_F11) return down && e.key.repeat == 0 ? Result::ToggleFullscreen : Result::Ignored;
            if (e.key.repeat != 0) return Result::Ignored;  // held keys stay held; repeats are not presses
            if (auto key = KeyFromSdl(k)) {
                input.PushKey(*key, down);
                return Result::ToGame;
            }
            return Result::Ignored;
        }
        default:
            return Result::Ignored;
    }
}

}  // namespace engine
