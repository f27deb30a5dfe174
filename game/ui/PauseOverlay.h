// The desktop game's pause: Esc or P over a level (or losing the window) holds the level under the pause
// menu; the menu's buttons and the M and F keys change the settings. The level itself never sees a pause.
#pragma once

#include <functional>

#include "engine/core/Scene.h"
#include "engine/input/Key.h"

namespace engine {
struct RunOptions;
}
class GameSettings;
class PauseMenu;

class PauseOverlay {
public:
    static constexpr const char* kScenePath = "Scenes/Pause";
    // Keys besides Esc and P: sound on and off, the frame-rate display, the volume down and up.
    static constexpr engine::Key kSoundKey = engine::Key::M;
    static constexpr engine::Key kFpsKey = engine::Key::F;
    static constexpr engine::Key kVolumeDownKey = engine::Key::Minus;
    static constexpr engine::Key kVolumeUpKey = engine::Key::Equals;

    // Loads the menu's own scene; applies the settings' sound and colour-blind assist to the game.
    PauseOverlay(engine::Scene& game, GameSettings& settings);
    ~PauseOverlay();
    PauseOverlay(const PauseOverlay&) = delete;
    PauseOverlay& operator=(const PauseOverlay&) = delete;

    // Hands the window loop the keys, the focus changes, the menu's scene and the hold on the level.
    void Attach(engine::RunOptions& run);

    // Opens the menu: with Resume over a level, without it elsewhere.
    void Open();
    void Close();
    bool IsOpen() const { return open_; }
    // Whether a level is being played (only then do focus changes pause).
    bool InLevel() const;

    // A key the window loop heard; true when the menu or the settings took it.
    bool OnKeyDown(engine::Key key);
    // The window lost the keyboard or was minimised.
    void OnDeactivated();

    void ToggleSound();
    void ToggleColourBlindAssist();
    void ToggleFps();
    void ChangeVolume(float by);

    engine::Scene& MenuScene() { return menuScene_; }
    PauseMenu& Menu() { return *menu_; }

private:
    void ApplySound();
    void ApplyAssist();
    void ShowSettings();

    engine::Scene& game_;
    GameSettings& settings_;
    engine::Scene menuScene_;
    PauseMenu* menu_ = nullptr;
    bool open_ = false;
};
