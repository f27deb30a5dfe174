/*
 * Runs the pause menu as a second scene beside the game's. Key presses, focus losses and button
 * clicks end in Open, Close or a settings change; open_ alone decides whether the level is held,
 * because the window loop asks for it through the hook set in Attach. Settings are the single
 * source of truth: a toggle writes there first, and the Apply and Show helpers then read the
 * stored value back.
 */
#include "game/ui/PauseOverlay.h"

#include <stdexcept>

#include "engine/assets/ObjectFile.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Object.h"
#include "engine/core/Screen.h"
#include "engine/platform/WindowRunner.h"
#include "game/core/GameSettings.h"
#include "game/core/SceneManager.h"
#include "game/ui/GUIManager.h"
#include "game/ui/PauseMenu.h"

PauseOverlay::PauseOverlay(engine::Scene& game, GameSettings& settings) : game_(game), settings_(settings) {
    menuScene_.Load(engine::Resources::Load<engine::SceneDesc>(kScenePath)->objects);
    menu_ = menuScene_.FindObjectOfType<PauseMenu>();
    if (menu_ == nullptr) throw std::runtime_error(std::string(kScenePath) + ": no pause menu in the scene");
    menu_->onResume = [this] { Close(); };
    menu_->onSound = [this] { ToggleSound(); };
    menu_->onAssist = [this] { ToggleColourBlindAssist(); };
    menu_->onQuit = [] { engine::RequestQuit(); };
    menu_->GetObject().SetActive(false);
    ApplySound();
    ApplyAssist();
    ShowSettings();
}

PauseOverlay::~PauseOverlay() = default;

// The hooks capture this and overlay points at a member, so this object must outlive the window
// loop's use of run.
void PauseOverlay::Attach(engine::RunOptions& run) {
    run.overlay = &menuScene_;
    run.holdScene = [this] { return open_; };
    run.onKeyDown = [this](engine::Key key) { return OnKeyDown(key); };
    run.onDeactivated = [this] { OnDeactivated(); };
    run.showFpsNow = [this] { return settings_.ShowFps(); };
}

bool PauseOverlay::InLevel() const {
    engine::Object* ui = game_.FindWithTag("GUIManager");
    auto* gui = ui != nullptr ? ui->GetComponent<GUIManager>() : nullptr;
    // guiActiveState names the screen whose opening has finished, so a level still fading in does
    // not count; without a GUIManager the answer is false.
    return gui != nullptr && gui->guiActiveState == UI::UIState::InGame;
}

void PauseOverlay::Open() {
    if (open_) return;
    open_ = true;
    // the menu is laid out on the same image as the game
    const engine::Screen& gameScreen = game_.Service<engine::Screen>();
    // Copied at each opening, so the menu follows a resolution that changed since the last one.
    menuScene_.Service<engine::Screen>().SetResolution(gameScreen.Width(), gameScreen.Height());
    menu_->ShowResume(InLevel());
    ShowSettings();
    menu_->GetObject().SetActive(true);
}

void PauseOverlay::Close() {
    if (!open_) return;
    open_ = false;
    menu_->GetObject().SetActive(false);
}

bool PauseOverlay::OnKeyDown(engine::Key key) {
    switch (key) {
        case engine::Key::Escape:
            open_ ? Close() : Open();
            return true;
        case engine::Key::P:
            // P pauses only a level; over the menu it is a key like any other
            if (open_ && menu_->ResumeButton()->GetObject().ActiveSelf()) {
                Close();
                return true;
            }
            if (!open_ && InLevel()) {
                Open();
                return true;
            }
            // Reached when P had nothing to do: over a menu without Resume it is swallowed, and
            // with the menu closed outside a level it is passed on.
            return open_;
        case kSoundKey:
            ToggleSound();
            return true;
        case kFpsKey:
            ToggleFps();
            return true;
        case kVolumeDownKey:
            ChangeVolume(-0.1f);
            return true;
        case kVolumeUpKey:
            ChangeVolume(0.1f);
            return true;
        default:
            // while the menu is up the level hears no keys at all
            return false;
    }
}

void PauseOverlay::OnDeactivated() {
    // Regaining focus does not resume; the level stays held until the player closes the menu.
    if (!open_ && InLevel()) Open();
}

void PauseOverlay::ToggleSound() {
    settings_.SetSoundOn(!settings_.SoundOn());
    ApplySound();
    ShowSettings();
}

void PauseOverlay::ToggleColourBlindAssist() {
    settings_.SetColourBlindAssist(!settings_.ColourBlindAssist());
    ShowSettings();
    ApplyAssist();
}

void PauseOverlay::ToggleFps() {
    // Needs no apply step, since showFpsNow reads the setting whenever it is asked.
    settings_.SetShowFps(!settings_.ShowFps());
}

void PauseOverlay::ChangeVolume(float by) {
    // From 0.5, a step of 0.1 stores 0.6; ApplySound then uses what the settings kept, not this
    // sum.
    settings_.SetMasterVolume(settings_.MasterVolume() + by);
    ApplySound();
}

void PauseOverlay::ApplySound() {
    auto& audio = game_.Service<engine::AudioSystem>();
    // Mute and volume are set separately, so unmuting brings back the stored level.
    audio.SetMuted(!settings_.SoundOn());
    audio.SetOutputVolume(settings_.MasterVolume());
}

void PauseOverlay::ApplyAssist() {
    if (engine::Object* o = game_.FindWithTag("SceneManager"))
        if (auto* session = o->GetComponent<SceneManager>())
            session->SetColourAssist(settings_.ColourBlindAssist());
}

void PauseOverlay::ShowSettings() {
    menu_->ShowSettings(settings_.SoundOn(), settings_.ColourBlindAssist());
}
