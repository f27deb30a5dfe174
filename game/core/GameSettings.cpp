/*
 * Keeps the player's settings as integers in a key-value store, flags as 0 or 1 and the volume as
 * a whole percentage. Getters ask the store on each call and fall back to a default when a key is
 * absent, while setters go through Put, which skips values that have not changed. Two flags held
 * only in memory override the stored sound and frame-rate settings until the matching setter
 * clears them.
 */
#include "game/core/GameSettings.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr const char* kSoundKey = "sound";
constexpr const char* kVolumeKey = "volume_percent";
constexpr const char* kAssistKey = "colour_blind_assist";
constexpr const char* kShowFpsKey = "show_fps";
constexpr const char* kWindowX = "window_x";
constexpr const char* kWindowY = "window_y";
constexpr const char* kWindowWidth = "window_width";
constexpr const char* kWindowHeight = "window_height";
constexpr const char* kWindowFullscreen = "window_fullscreen";

// A setter writes only what changed: every write is a synced file replacement.
void Put(engine::KeyValueStore& store, const char* key, int value) {
    // HasKey is needed for a value of 0: GetInt's fallback is 0 too, so a missing key would look
    // already stored and never be written.
    if (!store.HasKey(key) || store.GetInt(key, 0) != value) store.SetInt(key, value);
}
}  // namespace

GameSettings GameSettings::Open(const std::filesystem::path& dataDir) {
    return GameSettings(engine::KeyValueStore::Open(dataDir, kFileName));
}

bool GameSettings::SoundOn() const {
    return !muteForRun_ && store_.GetInt(kSoundKey, 1) != 0;
}

void GameSettings::SetSoundOn(bool on) {
    // Without this, turning sound on after a muted start would store 1 and stay silent.
    muteForRun_ = false;
    Put(store_, kSoundKey, on ? 1 : 0);
}

float GameSettings::MasterVolume() const {
    return static_cast<float>(std::clamp(store_.GetInt(kVolumeKey, 100), 0, 100)) / 100.0f;
}

void GameSettings::SetMasterVolume(float volume) {
    // NaN passes through clamp and lround has no defined result for it, so a volume that is not
    // finite becomes full volume.
    const float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    // Rounds to the nearest percent: 0.256 is stored as 26 and reads back as 0.26.
    Put(store_, kVolumeKey, static_cast<int>(std::lround(v * 100.0f)));
}

bool GameSettings::ColourBlindAssist() const {
    return store_.GetInt(kAssistKey, 0) != 0;
}

void GameSettings::SetColourBlindAssist(bool on) {
    Put(store_, kAssistKey, on ? 1 : 0);
}

bool GameSettings::ShowFps() const {
    return showFpsForRun_ || store_.GetInt(kShowFpsKey, 0) != 0;
}

void GameSettings::SetShowFps(bool on) {
    showFpsForRun_ = false;
    Put(store_, kShowFpsKey, on ? 1 : 0);
}

std::optional<SavedWindow> GameSettings::Window() const {
    // The size decides whether a window was saved: a missing position reads as 0, but a missing
    // size, or one of 0 or less, gives nothing.
    if (!store_.HasKey(kWindowWidth) || !store_.HasKey(kWindowHeight)) return std::nullopt;
    SavedWindow w;
    w.x = store_.GetInt(kWindowX, 0);
    w.y = store_.GetInt(kWindowY, 0);
    w.width = store_.GetInt(kWindowWidth, 0);
    w.height = store_.GetInt(kWindowHeight, 0);
    w.fullscreen = store_.GetInt(kWindowFullscreen, 0) != 0;
    if (w.width <= 0 || w.height <= 0) return std::nullopt;
    return w;
}

void GameSettings::SetWindow(const SavedWindow& w) {
    Put(store_, kWindowX, w.x);
    Put(store_, kWindowY, w.y);
    Put(store_, kWindowWidth, w.width);
    Put(store_, kWindowHeight, w.height);
    Put(store_, kWindowFullscreen, w.fullscreen ? 1 : 0);
}
