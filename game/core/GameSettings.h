// The player's settings (sound, volume, colour-blind assist, frame-rate display, the window's place),
// kept across runs in their own store beside the progress.
#pragma once

#include <filesystem>
#include <optional>

#include "engine/storage/KeyValueStore.h"

// Where the window was and how big, in screen points, when the game last closed.
struct SavedWindow {
    int x = 0, y = 0, width = 0, height = 0;
    bool fullscreen = false;
};

class GameSettings {
public:
    static constexpr const char* kFileName = "settings.kv";

    // Opens the settings kept in `dataDir`; a missing or damaged file gives the defaults.
    static GameSettings Open(const std::filesystem::path& dataDir);
    explicit GameSettings(engine::KeyValueStore store) : store_(std::move(store)) {}

    // Every setter writes through at once, as durably as the progress.
    bool SoundOn() const;
    void SetSoundOn(bool on);
    // 0 to 1; a stored value outside that range is brought back into it.
    float MasterVolume() const;
    void SetMasterVolume(float volume);
    bool ColourBlindAssist() const;
    void SetColourBlindAssist(bool on);
    bool ShowFps() const;
    void SetShowFps(bool on);

    // The command line's --mute and --show-fps: they hold for this run only and are never saved, until the
    // player changes that setting in the game.
    void MuteForThisRun() { muteForRun_ = true; }
    void ShowFpsForThisRun() { showFpsForRun_ = true; }

    // Nothing until a window has been saved once (a first run centres the window).
    std::optional<SavedWindow> Window() const;
    void SetWindow(const SavedWindow& window);

    // False with the reason while the settings cannot reach the disk (they are kept in memory meanwhile).
    bool Healthy() const { return store_.Healthy(); }
    const std::string& LastError() const { return store_.LastError(); }

private:
    engine::KeyValueStore store_;
    bool muteForRun_ = false;
    bool showFpsForRun_ = false;
};
