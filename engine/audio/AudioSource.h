// A component that plays clips: one main clip (with loop) and any number of overlapping one-shots.
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Voice.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSystem;

// Sounds are not positioned: every source plays centred at full level, as interface and effect sounds do
// in a phone game.
class AudioSource : public Component {
public:
    // Properties: "clip" (resource path), "volume", "pitch", "loop", "playOnAwake".
    void Load(const nlohmann::json& props) override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    const std::shared_ptr<const AudioClip>& Clip() const { return clip_; }
    // Changing the clip stops the main clip (one-shots play on).
    void SetClip(std::shared_ptr<const AudioClip> clip);

    float Volume() const { return volume_; }
    // Clamped to [0, 1]; applies at once to the main clip and to every one-shot still sounding.
    void SetVolume(float volume);
    float Pitch() const { return pitch_; }
    // Clamped to [0, 3]; applies at once to the main clip. A one-shot keeps the pitch it started with, so
    // a later play at another pitch does not bend a sound still ringing.
    void SetPitch(float pitch);
    bool Loop() const { return loop_; }
    void SetLoop(bool loop);
    bool PlayOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }

    // Starts the main clip from its beginning (restarting it if it plays). Nothing without a clip.
    void Play();
    // Stops the main clip and every one-shot of this source.
    void Stop();
    // Plays `clip` once at volume × volumeScale, overlapping whatever this source already plays.
    void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);
    // Whether the main clip or any one-shot still sounds on the audio clock.
    bool IsPlaying() const;

private:
    AudioSystem& System() const;

    std::shared_ptr<const AudioClip> clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool playOnAwake_ = false;
    VoiceId main_;
};

}  // namespace engine
