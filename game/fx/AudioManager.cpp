/*
 * Loads clips into two lookup tables and plays them through six audio sources added to its own
 * object. Awake fills the tables and then creates the sources, some of which receive a fixed clip
 * from those tables. General effects, flaps and interface sounds are fired as one-shots, so the
 * clip and volume are chosen per call, while the flying loop and the wing sounds keep a clip on
 * their source and check whether it is still playing. Play calls therefore depend on Awake having
 * run.
 */
#include "game/fx/AudioManager.h"

#include <stdexcept>

#include "engine/audio/AudioTweens.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/tween/Tweens.h"
#include "game/core/ResourceLoader.h"

namespace Managers {
namespace {

template <class Key>
struct TableEntry {
    Key key;
    const char* path;
    float volume;
};

// The sound effects in the order they are loaded. The paths are the clips' own names: Death plays the
// "RingB" clip, WingAdd the "WeaponAdd" clip, and Blob's clip is spelled in lower case.
constexpr TableEntry<SoundEffect> kSoundEffects[] = {
    {SoundEffect::CoinCollect, "Sound/SFX/CoinPickup", 0.4f},
    {SoundEffect::WeaponCollect, "Sound/SFX/WeaponCollect", 0.75f},
    {SoundEffect::ColorBlob, "Sound/SFX/ColorBlob", 0.75f},
    {SoundEffect::WingAdd, "Sound/SFX/WeaponAdd", 0.0f},
    {SoundEffect::SpeedBoost, "Sound/SFX/SpeedBoost", 0.65f},
    {SoundEffect::Flying, "Sound/SFX/Flying", 0.85f},
    {SoundEffect::Multiplier, "Sound/SFX/Multiplier", 0.55f},
    {SoundEffect::FinishLine, "Sound/SFX/FinishLine", 0.75f},
    {SoundEffect::Death, "Sound/SFX/RingB", 0.2f},
    {SoundEffect::RingBB, "Sound/SFX/RingBB", 0.7f},
    {SoundEffect::RingG, "Sound/SFX/RingG", 0.5f},
    {SoundEffect::FallDeath, "Sound/SFX/FallDeath", 0.65f},
    {SoundEffect::Success, "Sound/SFX/Success", 0.25f},
    {SoundEffect::Blob, "Sound/SFX/blob", 1.0f},
    {SoundEffect::CollectA, "Sound/SFX/COL_A", 0.6f},
    {SoundEffect::CollectB, "Sound/SFX/COL_B", 0.95f},
    {SoundEffect::ColorDip, "Sound/SFX/ColorDip", 0.75f},
    {SoundEffect::Flap1, "Sound/SFX/Flap1", 0.34f},
    {SoundEffect::Flap2, "Sound/SFX/Flap2", 0.34f},
};

constexpr TableEntry<UISound> kUISounds[] = {
    {UISound::Button, "Sound/SFX/ButtonChoice", 1.0f},
    {UISound::Next, "Sound/SFX/Next", 0.2f},
    {UISound::Previous, "Sound/SFX/Previous", 0.2f},
    {UISound::CoinSpent, "Sound/SFX/CoinSpent", 0.3f},
};

constexpr float kFlyingFadeSeconds = 1.0f;

// Turns a source that no longer exists into an exception naming the cause, instead of letting the
// callers dereference an empty reference.
engine::AudioSource& Live(const engine::Ref<engine::AudioSource>& source) {
    if (!source) throw std::logic_error("AudioManager: one of its audio sources was removed from its object");
    return *source;
}

}  // namespace

void AudioManager::Awake() {
    // Must come first, because AddSources looks up clips by their effect while it creates the
    // sources.
    LoadTables();
    AddSources();
}

void AudioManager::LoadTables() {
    for (const auto& e : kSoundEffects)
        _soundEffects.emplace(e.key, GameAudio(ResourceLoader::LoadAudioClip(e.path), e.volume));
    for (const auto& e : kUISounds)
        _uiSounds.emplace(e.key, GameAudio(ResourceLoader::LoadAudioClip(e.path), e.volume));
}

void AudioManager::AddSources() {
    engine::Object& object = GetObject();
    auto add = [&object](const GameAudio* clip, bool loop) -> engine::AudioSource& {
        auto& source = object.AddComponent<engine::AudioSource>();
        source.SetPlayOnAwake(false);
        source.SetLoop(loop);
        // A source created without a clip is used for one-shots, which supply clip and volume on
        // each call.
        if (clip != nullptr) {
            source.SetClip(clip->Clip());
            source.SetVolume(clip->Volume());
        }
        return source;
    };
    _soundEffectSource = &add(nullptr, false);
    _soundEffectSourceFlap = &add(nullptr, false);
    // Starting with CollectA loaded means that the first wing chime switches to CollectB.
    _wingCollectedAudioSource = &add(&Effect(SoundEffect::CollectA), false);
    _uiAudioSource = &add(nullptr, false);
    _flyingAudioSource = &add(&Effect(SoundEffect::Flying), true);
    _wingAddedAudioSource = &add(&Effect(SoundEffect::WingAdd), false);
}

void AudioManager::PlayOneShotOn(engine::AudioSource& source, SoundEffect effect, float volumeMultiplier,
                                 float pitchSet) {
    // Pitch is a setting of the source, not of the shot, so it is set again before every one-shot.
    // Flaps have a source of their own, which keeps their pitch from changing that of the other
    // effects.
    source.SetPitch(pitchSet);
    const GameAudio& audio = Effect(effect);
    // The multiplier scales the table's volume: CoinCollect at 0.4 with a multiplier of 0.5 plays
    // at 0.2.
    source.PlayOneShot(audio.Clip(), audio.Volume() * volumeMultiplier);
}

void AudioManager::Play(SoundEffect effect, float volumeMultiplier, float pitchSet) {
    PlayOneShotOn(Live(_soundEffectSource), effect, volumeMultiplier, pitchSet);
}

void AudioManager::PlayFlap(SoundEffect effect, float volumeMultiplier, float pitchSet) {
    PlayOneShotOn(Live(_soundEffectSourceFlap), effect, volumeMultiplier, pitchSet);
}

void AudioManager::Play(UISound sound) {
    const GameAudio& audio = Interface(sound);
    Live(_uiAudioSource).PlayOneShot(audio.Clip(), audio.Volume());
}

void AudioManager::PlayFlyingAudio() {
    engine::AudioSource& flying = Live(_flyingAudioSource);
    // A fade-out still counts as playing: it is left to finish.
    if (flying.IsPlaying()) return;
    // A fade left over on this source would otherwise go on pulling down the volume that is set
    // below.
    engine::Tweens::Kill(GetScene(), flying, false);
    flying.Play();
    // A completed fade leaves the volume at 0, so it has to be raised again or the restarted loop
    // would be silent.
    flying.SetVolume(1.0f);
}

void AudioManager::StopFlyingAudio() {
    engine::AudioSource& flying = Live(_flyingAudioSource);
    if (!flying.IsPlaying()) return;
    // The callback runs about a second later, when the source may be gone, so it holds a reference
    // it can test rather than a plain one.
    engine::Ref<engine::AudioSource> source = &flying;
    engine::TweenVolume(flying, 0.0f, kFlyingFadeSeconds).OnComplete(*this, [source] {
        if (source) source->Stop();
    });
}

void AudioManager::PlayWingCollectedAudio(float pitch) {
    engine::AudioSource& source = Live(_wingCollectedAudioSource);
    // A call while the last chime still sounds is dropped and does not advance the alternation.
    if (source.IsPlaying()) return;
    const auto& collectA = Effect(SoundEffect::CollectA).Clip();
    const auto& collectB = Effect(SoundEffect::CollectB).Clip();
    // Swapped before Play so that the new clip is the one heard; successive accepted calls give B,
    // A, B.
    source.SetClip(source.Clip() == collectB ? collectA : collectB);
    source.SetPitch(pitch);
    source.Play();
}

void AudioManager::PlayWingAddedAudio() {
    engine::AudioSource& source = Live(_wingAddedAudioSource);
    // A call during playback is ignored, so several wings added in quick succession neither
    // restart the sound nor stack it.
    if (!source.IsPlaying()) source.Play();
}

}  // namespace Managers
