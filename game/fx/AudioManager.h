// The game's sound registry: loads every clip once and plays them on the manager's own sources.
#pragma once

#include <map>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/fx/GameAudio.h"

namespace Managers {

// The game's sound effects; every value has its clip and base volume in the manager's table.
enum class SoundEffect : int {
    CoinCollect = 0,
    WeaponCollect = 1,
    FinishLine = 2,
    Success = 3,
    Death = 4,
    RingBB = 5,
    Flying = 6,
    Multiplier = 7,
    WingAdd = 8,
    FallDeath = 9,
    ColorBlob = 10,
    SpeedBoost = 11,
    CollectA = 12,
    CollectB = 13,
    Flap1 = 14,
    Flap2 = 15,
    Blob = 16,
    ColorDip = 17,
    RingG = 18,
};

// The interface sounds.
enum class UISound : int {
    Button = 0,
    Next = 1,
    Previous = 2,
    CoinSpent = 3,
};

// Sits on the object tagged "AudioManager". Everything else plays sounds only through it:
//   scene.FindWithTag("AudioManager")->GetComponent<Managers::AudioManager>()
//       ->Play(SoundEffect::Blob, 1, 0.5f);
// On creation it loads all 23 clips (a missing one raises the loader's not-found error, uncaught) and adds
// its six sources to its object.
class AudioManager : public engine::Component {
public:
    AudioManager() = default;

    void Awake() override;

    // Sets the effect source's pitch to `pitchSet`, then plays the effect once on it at
    // table volume × volumeMultiplier, overlapping the effects still sounding.
    void Play(SoundEffect effect, float volumeMultiplier, float pitchSet);
    // The same on the flap source.
    void PlayFlap(SoundEffect effect, float volumeMultiplier, float pitchSet);
    // Plays an interface sound once at its table volume; the interface source's pitch is never touched.
    void Play(UISound sound);
    // Starts the looping flying sound at volume 1, unless it already plays (a fade-out still counts).
    void PlayFlyingAudio();
    // Fades the flying sound out over one second and then stops it; nothing when it is not playing.
    void StopFlyingAudio();
    // Plays CollectB and CollectA in turn at `pitch`; a call while the last one still sounds is dropped.
    void PlayWingCollectedAudio(float pitch);
    // Plays the (silent) wing-added sound unless it is already playing.
    void PlayWingAddedAudio();

    // Read access to the tables and sources.
    const GameAudio& Effect(SoundEffect effect) const { return _soundEffects.at(effect); }
    const GameAudio& Interface(UISound sound) const { return _uiSounds.at(sound); }
    const std::map<SoundEffect, GameAudio>& SoundEffects() const { return _soundEffects; }
    const std::map<UISound, GameAudio>& UISounds() const { return _uiSounds; }
    engine::AudioSource* SoundEffectSource() const { return _soundEffectSource.Get(); }
    engine::AudioSource* SoundEffectSourceFlap() const { return _soundEffectSourceFlap.Get(); }
    engine::AudioSource* UIAudioSource() const { return _uiAudioSource.Get(); }
    engine::AudioSource* FlyingAudioSource() const { return _flyingAudioSource.Get(); }
    engine::AudioSource* WingAddedAudioSource() const { return _wingAddedAudioSource.Get(); }
    engine::AudioSource* WingCollectedAudioSource() const { return _wingCollectedAudioSource.Get(); }

private:
    void LoadTables();
    void AddSources();
    void PlayOneShotOn(engine::AudioSource& source, SoundEffect effect, float volumeMultiplier,
                       float pitchSet);

    engine::Ref<engine::AudioSource> _soundEffectSource;
    engine::Ref<engine::AudioSource> _soundEffectSourceFlap;
    engine::Ref<engine::AudioSource> _uiAudioSource;
    engine::Ref<engine::AudioSource> _flyingAudioSource;
    engine::Ref<engine::AudioSource> _wingAddedAudioSource;
    engine::Ref<engine::AudioSource> _wingCollectedAudioSource;
    std::map<SoundEffect, GameAudio> _soundEffects;
    std::map<UISound, GameAudio> _uiSounds;
};

}  // namespace Managers

// Registers the audio components of game/fx with the component registry.
void RegisterAudioFxComponents();
