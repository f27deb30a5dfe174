/*
 * Turns a screen state into its name; the switch has no default, and a value outside the
 * enumeration ends at "Unknown".
 */
#include "game/ui/UIEnums.h"

namespace UI {

const char* ToString(UIState state) {
    switch (state) {
        case UIState::Preload:
            return "Preload";
        case UIState::MainMenu:
            return "MainMenu";
        case UIState::InGame:
            return "InGame";
        case UIState::FailLevel:
            return "FailLevel";
        case UIState::SucessLevel:
            return "SucessLevel";
    }
    return "Unknown";
}

}  // namespace UI
