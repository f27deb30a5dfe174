// The scene's mixer: renders exactly the samples of each frame's time and sends them to the speakers.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Voice.h"
#include "engine/core/Handle.h"
#include "engine/core/Scene.h"

namespace engine {

class WavWriter;

struct AudioFormat {
    int sampleRate = 44100;
    int channels = 2;  // 1 (mono) or 2 (stereo)
};

// Mixing runs on the frame: at the end of every frame the mixer renders the samples that the frame's
// unscaled time covers (carrying the fraction of a sample to the next frame), so playback follows the game
// clock, is the same on every run and needs no sound card. The samples then go to the speakers, when an
// output device is open, and to a recording file, when one is set. A frame longer than ten seconds (a
// debugger stop) is mixed as ten seconds.
class AudioSystem : public SceneService {
public:
    explicit AudioSystem(Scene& scene);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The mix format; can only change before the first sound is played, the first frame is mixed, the
    // speakers are opened or a recording starts (throws std::logic_error afterwards).
    void SetFormat(AudioFormat format);
    const AudioFormat& Format() const { return format_; }

    // Opens the speakers through SDL. Without an audio device it returns false, says so once per process on
    // stderr, and the game carries on silently.
    bool OpenOutputDevice();
    void CloseOutputDevice();
    bool HasOutputDevice() const { return outputDevice_ != 0; }

    // Silences the speakers; recordings and listeners still get the mix.
    void SetMuted(bool muted) { muted_ = muted; }
    bool Muted() const { return muted_; }
    // The speakers' own volume in [0, 1], after the mix: like muting, recordings and listeners never hear it.
    void SetOutputVolume(float volume);
    float OutputVolume() const { return outputVolume_; }

    // Writes everything mixed from now on to a 16-bit WAV file (replacing it); throws std::runtime_error
    // when the file cannot be created. An empty path stops recording. The file is complete on disk after
    // every frame.
    void SetRecordFile(const std::string& path);
    bool Recording() const { return recorder_ != nullptr; }

    // Called with every block of interleaved float samples the mixer renders.
    using SampleListener = std::function<void(std::span<const float> samples)>;
    void SetSampleListener(SampleListener listener) { listener_ = std::move(listener); }

    // Mixes `frames` sample frames now and delivers them. The frame callback does this every frame.
    void Render(uint64_t frames);
    uint64_t RenderedFrames() const { return renderedFrames_; }

    // Master volume in [0, 1] (set by the scene's listener).
    void SetMasterVolume(float volume);
    float MasterVolume() const { return masterVolume_; }

    // --- voices, used by AudioSource ---
    // Starts `clip` for `owner`; returns an empty id when the clip is null.
    VoiceId Start(Handle owner, std::shared_ptr<const AudioClip> clip, const VoiceParams& params);
    bool IsPlaying(VoiceId voice) const;
    void Stop(VoiceId voice);
    void SetPitch(VoiceId voice, float pitch);
    void SetLoop(VoiceId voice, bool loop);
    // Every voice of `owner` takes the new volume (times its own scale).
    void SetOwnerVolume(Handle owner, float volume);
    bool OwnerPlaying(Handle owner) const;
    void StopOwner(Handle owner);
    // Whether the mixer is open: it opens when the first sound starts, and stays open.
    bool MixerOpen() const { return impl_ != nullptr; }
    // Opens the mixer on a thread of its own, which takes several milliseconds, so that the first sound
    // does not wait for it; the mix format is then fixed. Does nothing once the mixer is open or opening.
    void OpenMixerAhead();
    // Sounds still playing, over all owners.
    int ActiveVoices() const;
    // The most sounds that play at once; starting another one ends the oldest one-shot.
    static constexpr int kMaxVoices = 128;

private:
    struct Impl;
    Impl& Mixer();  // opens the mixer when the first sound starts and makes its context current
    static std::unique_ptr<Impl> OpenMixer(AudioFormat format);
    void OnFrameEnd();
    void Deliver(std::span<const float> samples);

    Scene& scene_;
    AudioFormat format_;
    std::unique_ptr<Impl> impl_;
    std::thread opener_;              // opening the mixer ahead of the first sound
    std::unique_ptr<Impl> opened_;    // what it opened, for the first sound to take over
    std::exception_ptr openFailure_;  // or why it could not
    std::unique_ptr<WavWriter> recorder_;
    SampleListener listener_;
    uint32_t outputDevice_ = 0;
    double pendingFrames_ = 0.0;  // the fraction of a sample frame not yet rendered
    uint64_t renderedFrames_ = 0;
    float masterVolume_ = 1.0f;
    bool muted_ = false;
    float outputVolume_ = 1.0f;
    std::vector<float> scaled_;   // the block at the output volume
    std::vector<float> silence_;  // the block mixed before any sound has started
};

}  // namespace engine
