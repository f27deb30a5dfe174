/*
 * Turns a component's settings into voices of the scene's AudioSystem. Play starts the main clip
 * and keeps its voice id in main_, through which later pitch, loop and clip changes reach it;
 * one-shots are started without keeping an id. Both kinds carry the component's handle as owner,
 * and volume changes, Stop and IsPlaying work through that handle and so cover them all. The main
 * id may outlive its sound, since the mixer ignores ids of released voices.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Scene.h"

namespace engine {
namespace {

// NaN fails v == v and gives the fallback; clamp would pass it through.
float Clamped(float v, float lo, float hi, float fallback) {
    return v == v ? std::clamp(v, lo, hi) : fallback;
}

}  // namespace

AudioSystem& AudioSource::System() const {
    return GetScene().Service<AudioSystem>();
}

void AudioSource::Load(const nlohmann::json& props) {
    if (auto it = props.find("clip"); it != props.end() && !it->is_null())
        SetClip(Resources::Load<AudioClip>(it->get<std::string>()));
    if (auto it = props.find("volume"); it != props.end()) SetVolume(it->get<float>());
    if (auto it = props.find("pitch"); it != props.end()) SetPitch(it->get<float>());
    if (auto it = props.find("loop"); it != props.end()) SetLoop(it->get<bool>());
    if (auto it = props.find("playOnAwake"); it != props.end()) playOnAwake_ = it->get<bool>();
}

void AudioSource::Start() {
    if (playOnAwake_) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    // The mixer outlives every object of its scene; a source that never played has nothing to stop.
    if (AudioSystem* system = GetScene().FindService<AudioSystem>()) system->StopOwner(GetHandle());
    main_ = {};
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    // Setting the same clip again leaves it playing.
    if (clip == clip_) return;
    if (main_) System().Stop(main_);
    main_ = {};
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    volume_ = Clamped(volume, 0.0f, 1.0f, volume_);
    if (AudioSystem* system = GetScene().FindService<AudioSystem>())
        system->SetOwnerVolume(GetHandle(), volume_);
}

void AudioSource::SetPitch(float pitch) {
    // A pitch of 0 is kept here; the mixer raises it to 0.001.
    pitch_ = Clamped(pitch, 0.0f, 3.0f, pitch_);
    if (main_) System().SetPitch(main_, pitch_);
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    if (main_) System().SetLoop(main_, loop_);
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled() || clip_ == nullptr) return;
    AudioSystem& system = System();
    if (main_) system.Stop(main_);
    main_ = system.Start(GetHandle(), clip_, {volume_, 1.0f, pitch_, loop_});
}

void AudioSource::Stop() {
    if (AudioSystem* system = GetScene().FindService<AudioSystem>()) system->StopOwner(GetHandle());
    main_ = {};
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (!IsActiveAndEnabled() || clip == nullptr) return;
    // The scale goes to the mixer apart from the volume, so a later SetVolume can multiply it in
    // again. It has no upper limit here.
    const float scale = volumeScale == volumeScale ? std::max(volumeScale, 0.0f) : 1.0f;
    System().Start(GetHandle(), std::move(clip), {volume_, scale, pitch_, false});
}

bool AudioSource::IsPlaying() const {
    const AudioSystem* system = GetScene().FindService<AudioSystem>();
    return system != nullptr && system->OwnerPlaying(GetHandle());
}

}  // namespace engine
