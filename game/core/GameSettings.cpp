/*
 * Maps typed settings onto integer keys of one key-value store. Getters read the store on each
 * call and give a default for a missing key; setters compare with the stored value first and skip
 * the write when nothing changed. Two flags held only in memory override the sound and frame-rate
 * settings for the run, and the matching setter clears its flag before it saves.
 */
#include "game/core/GameSettings.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>
#include <utility>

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
bool Holds(const engine::KeyValueStore& store, const std::pair<std::string_view, int>& kv) {
    // The key check matters for 0: GetInt alone gives 0 for a missing key too, and a first
    // explicit 0 would never be written.
    return store.HasKey(kv.first) && store.GetInt(kv.first, 0) == kv.second;
}
void Put(engine::KeyValueStore& store, const char* key, int value) {
    if (!Holds(store, {key, value})) store.SetInt(key, value);
}
}  // namespace

GameSettings GameSettings::Open(const std::filesystem::path& dataDir) {
    return GameSettings(engine::KeyValueStore::Open(dataDir, kFileName));
}

bool GameSettings::SoundOn() const {
    return !muteForRun_ && store_.GetInt(kSoundKey, 1) != 0;
}

void GameSettings::SetSoundOn(bool on) {
    // Cleared even if Put then writes nothing: with 1 stored and the run muted, turning the sound
    // on saves nothing yet is heard again.
    muteForRun_ = false;
    Put(store_, kSoundKey, on ? 1 : 0);
}

float GameSettings::MasterVolume() const {
    return static_cast<float>(std::clamp(store_.GetInt(kVolumeKey, 100), 0, 100)) / 100.0f;
}

void GameSettings::SetMasterVolume(float volume) {
    // std::clamp would let NaN through, so a value that is not finite becomes full volume. The
    // percentage is rounded: 0.256 is stored as 26 and read back as 0.26.
    const float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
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
    // The size alone decides whether a place was saved; a missing position reads as 0, 0 and a
    // missing fullscreen entry as windowed.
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
    const std::pair<std::string_view, int> place[] = {{kWindowX, w.x},
                                                      {kWindowY, w.y},
                                                      {kWindowWidth, w.width},
                                                      {kWindowHeight, w.height},
                                                      {kWindowFullscreen, w.fullscreen ? 1 : 0}};
    // One differing or missing entry is enough to write all five again.
    if (std::all_of(std::begin(place), std::end(place), [&](const auto& kv) { return Holds(store_, kv); }))
        return;
    // one write for the whole place: closing the game pays for one durable save, and a crash while it is
    // written leaves the old place or the new one, never half of each
    store_.SetInts({place[0], place[1], place[2], place[3], place[4]});
}
