/*
 * Mixes the scene's sounds offline with an OpenAL loopback device and passes the result on in
 * blocks. At the end of each frame the elapsed time is turned into a number of sample frames,
 * which are rendered and delivered to a listener callback, a recorder and the SDL output queue, as
 * far as each is present. Until a first sound needs the mixer, silence is delivered in its place
 * and the clock advances all the same. Starting a sound loads its clip into a buffer, claims a
 * voice slot and returns an id made of the slot's index and generation, so an id left from an
 * earlier use finds nothing. The format has to be set before any of this begins, and the mixer's
 * context must be current before OpenAL calls.
 */
#include "engine/audio/AudioSystem.h"

#include <cstdlib>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/audio/WavWriter.h"

namespace engine {
namespace {

// The largest block handed to Deliver. The mixer's block, the silent block and the muted output
// buffer are all sized from it.
constexpr uint64_t kBlockFrames = 1024;
// Speakers get a little silence ahead of the first samples to ride out uneven frames, and the queue is
// cut back when the game runs ahead of real time (no vsync, a headless run with a device).
constexpr double kPrerollSeconds = 0.05;
constexpr double kMaxQueuedSeconds = 0.25;
// A frame longer than this (a debugger stop) does not make the mixer catch up on all of it.
constexpr double kMaxFrameSeconds = 10.0;

// One flag for the whole process, so the message appears once however many audio systems or
// attempts there are.
std::atomic<bool> reportedNoDevice{false};

void ReportNoDevice(const char* why) {
    if (!reportedNoDevice.exchange(true))
        std::cerr << "audio: no audio output device (" << why << "); the game runs silently\n";
}

// The audio libraries under SDL print pages of their own diagnostics while they look for a device that is
// not there; the player gets our one line instead. Standard error goes nowhere while the device is opened.
class QuietStderr {
public:
    QuietStderr() {
        // Flushes first, so text already waiting reaches the real standard error and not the sink.
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Redirects only if the original was saved, since otherwise it could not be put back. The
        // change is process-wide: other threads' error output is lost meanwhile too.
        if (saved_ >= 0 && sink >= 0) dup2(sink, STDERR_FILENO);
        if (sink >= 0) close(sink);
    }
    ~QuietStderr() {
        // Whatever was buffered while quiet must go to the sink before the original is restored.
        std::fflush(stderr);
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

// AudioSource allows a pitch of 0, but a source here always needs to move forward a little. At
// 0.001 a one-second clip would last about 1000 seconds.
float SafePitch(float pitch) {
    return std::max(pitch, 0.001f);
}

}  // namespace

struct AudioSystem::Impl {
    // A slot for one playing sound. Slots stay in the vector and are reused, because an id refers
    // to one by index. A slot is busy from Start until Release, even if its sound has already
    // ended in between.
    struct Voice {
        ALuint source = 0;
        Handle owner;
        uint32_t generation = 1;
        bool busy = false;
        bool loop = false;
        // The volume factor of this one play, kept so that SetOwnerVolume can work out the gain
        // again.
        float scale = 1.0f;
        // A serial number from startCount, not a time; a smaller one means an older sound.
        uint64_t started = 0;
        std::shared_ptr<const AudioClip> clip;  // kept alive while it plays
    };
    struct Buffer {
        ALuint id = 0;
        // Weak, so the cached buffer does not keep its clip alive. Once the clip is gone, Reclaim
        // deletes the buffer.
        std::weak_ptr<const AudioClip> clip;
    };

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    std::vector<Voice> voices;
    std::unordered_map<uint64_t, Buffer> buffers;  // by clip id
    std::vector<float> block;
    uint64_t startCount = 0;

    // Also cleans up a mixer that OpenMixer abandoned half-way, hence the null tests. The order
    // matters: OpenAL will not delete a buffer still attached to a source, and the context has to
    // go before its device.
    ~Impl() {
        if (context != nullptr) {
            MakeCurrent();
            for (Voice& v : voices) {
                alSourceStop(v.source);
                alSourcei(v.source, AL_BUFFER, 0);
                alDeleteSources(1, &v.source);
            }
            for (auto& [id, b] : buffers) alDeleteBuffers(1, &b.id);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device != nullptr) alcCloseDevice(device);
    }

    // OpenAL calls act on whichever context is current, and another audio system may have made its
    // own current since.
    void MakeCurrent() const {
        if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }

    // Looks up a voice by id. Once slot 3 at generation 1 is released it has generation 2, so the
    // old id gives null and cannot touch the slot's next sound.
    Voice* Find(VoiceId id) {
        if (!id || id.index >= voices.size()) return nullptr;
        Voice& v = voices[id.index];
        return v.busy && v.generation == id.generation ? &v : nullptr;
    }

    bool Playing(const Voice& v) const {
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }

    // Detaching the buffer lets it be deleted later, and dropping the clip may free it at once.
    // Raising the generation makes ids already given out stale; on overflow it goes from
    // 4294967295 to 1, skipping 0.
    void Release(Voice& v) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        v.clip.reset();
        v.busy = false;
        v.owner = {};
        v.generation = v.generation + 1 == 0 ? 1 : v.generation + 1;
    }

    // Returns the clip's buffer, filling it on first use. Clips playing several times at once
    // share one buffer. It may throw, either from reading the samples again or from the upload.
    ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip) {
        auto it = buffers.find(clip->Id());
        if (it != buffers.end()) return it->second.id;
        const auto& s = clip->Samples();  // a file's clip reads them now, the first time it plays
        Buffer b;
        alGenBuffers(1, &b.id);
        const ALenum format = clip->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        alBufferData(b.id, format, s.data(), static_cast<ALsizei>(s.size() * sizeof(int16_t)),
                     clip->SampleRate());
        // A failed buffer is deleted and never entered in the map, so the next play of the clip
        // tries again.
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &b.id);
            throw std::runtime_error("audio: cannot load the sound " + clip->Name() + " into the mixer");
        }
        b.clip = clip;
        buffers.emplace(clip->Id(), b);
        return b.id;
    }

    // A free voice; when all are taken, the oldest one-shot (or, failing that, the oldest loop) makes room.
    Voice* Acquire() {
        for (Voice& v : voices)
            if (!v.busy) return &v;
        // The pool grows only while all its slots are busy, up to kMaxVoices sources.
        if (voices.size() < static_cast<size_t>(kMaxVoices)) {
            Voice v;
            alGenSources(1, &v.source);
            if (alGetError() == AL_NO_ERROR) {
                // Fixed at the listener's own position with no falloff, so sounds play centred and
                // at full level.
                alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
                alSource3f(v.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
                alSourcef(v.source, AL_ROLLOFF_FACTOR, 0.0f);
                // Growing the vector may move the slots, so a Voice pointer must not be kept
                // across a call to Acquire.
                voices.push_back(v);
                return &voices.back();
            }
            // If OpenAL gives no further source, an existing voice is taken over below; with none
            // at all the sound is not played.
            if (voices.empty()) return nullptr;
        }
        Voice* oldest = nullptr;
        // A one-shot beats a loop whatever their ages, and within the same kind the smaller start
        // number wins. With a loop started 1st and one-shots started 5th and 7th, the 5th is
        // taken.
        for (Voice& v : voices)
            if (oldest == nullptr || (oldest->loop && !v.loop) ||
                (oldest->loop == v.loop && v.started < oldest->started))
                oldest = &v;
        Release(*oldest);
        return oldest;
    }

    // Frees voices that have ended and buffers whose clips are gone.
    void Reclaim() {
        // Voices go first: releasing one may drop the last reference to its clip, and the loop
        // below then deletes that buffer in the same pass, already detached.
        for (Voice& v : voices)
            if (v.busy && !Playing(v)) Release(v);
        for (auto it = buffers.begin(); it != buffers.end();) {
            if (it->second.clip.expired()) {
                alDeleteBuffers(1, &it->second.id);
                it = buffers.erase(it);
            } else {
                ++it;
            }
        }
    }
};

namespace {

// The mix is rendered offline and reaches the speakers through SDL, so OpenAL needs none of its own
// outputs. Left to itself, its first call would probe them all, connecting to whatever sound server the
// environment names (over the network, if that is what it names), even in a muted headless run.
void KeepOpenAlOffline() {
    // The static makes this run once per process, and the last argument overwrites a value the
    // environment already has.
    static const bool once = setenv("ALSOFT_DRIVERS", "null", 1) == 0;
    (void)once;
}

}  // namespace

AudioSystem::AudioSystem(Scene& scene) : scene_(scene) {
    // once, and before the scene can load on a thread of its own while the window opens: changing the
    // environment races with whatever reads it meanwhile
    KeepOpenAlOffline();
    // The callback holds a plain pointer to this object, so the scene must not run the stage after
    // it is destroyed.
    scene_.OnStage(Stage::FrameEnd, [this] { OnFrameEnd(); });
}

AudioSystem::~AudioSystem() {
    // The thread writes to members of this object, and destroying a std::thread that is still
    // joinable ends the program.
    if (opener_.joinable()) opener_.join();
    CloseOutputDevice();
    recorder_.reset();
    impl_.reset();
}

void AudioSystem::SetFormat(AudioFormat format) {
    if (format.channels != 1 && format.channels != 2)
        throw std::invalid_argument("audio: the mix must be mono or stereo");
    if (format.sampleRate < 8000 || format.sampleRate > 192000)
        throw std::invalid_argument("audio: unsupported mix rate " + std::to_string(format.sampleRate));
    // The format is built into the mixing context, the block sizes, the recorder and the output
    // device. A mixer being opened in the background already has its own copy, so that counts as
    // begun too.
    if (impl_ != nullptr || opener_.joinable() || renderedFrames_ > 0 || outputDevice_ != 0 ||
        recorder_ != nullptr)
        throw std::logic_error("audio: the mix format cannot change once mixing has begun");
    format_ = format;
}

// Opens the loopback device and its context; touches no context state, so any thread may run it.
std::unique_ptr<AudioSystem::Impl> AudioSystem::OpenMixer(AudioFormat format) {
    // Owned from the start, so each throw below frees whatever has been opened so far.
    auto impl = std::make_unique<Impl>();
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE)
        throw std::runtime_error("audio: the OpenAL library cannot render offline (no ALC_SOFT_loopback)");
    // Extension functions are not linked directly; their addresses are asked for at run time.
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    impl->render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (openLoopback == nullptr || impl->render == nullptr)
        throw std::runtime_error("audio: the OpenAL library lacks its loopback functions");
    impl->device = openLoopback(nullptr);
    if (impl->device == nullptr) throw std::runtime_error("audio: cannot open the OpenAL loopback device");
    // Pairs of attribute and value, ended by a single 0. The mix comes out as floats at our rate,
    // which is what Deliver and the SDL device use, with head-related filtering and the limiter
    // turned off.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, format.channels == 2 ? ALC_STEREO_SOFT : ALC_MONO_SOFT,
                            ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, format.sampleRate,
                            ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, ALC_MONO_SOURCES,
                            kMaxVoices, ALC_STEREO_SOURCES, kMaxVoices,
                            // no effects are ever applied, so no voice needs room for effect sends
                            ALC_MAX_AUXILIARY_SENDS, 0, 0};
    impl->context = alcCreateContext(impl->device, attrs);
    if (impl->context == nullptr) throw std::runtime_error("audio: cannot create the OpenAL mixing context");
    // For stereo this is 1024 × 2 = 2048 floats, the most one render call writes.
    impl->block.resize(kBlockFrames * static_cast<size_t>(format.channels));
    return impl;
}

void AudioSystem::OpenMixerAhead() {
    if (impl_ != nullptr || opener_.joinable()) return;
    // The format is copied into the thread, which leaves its result in opened_ or openFailure_.
    // Nothing else reads those two until Mixer has joined it.
    opener_ = std::thread([this, format = format_] {
        try {
            opened_ = OpenMixer(format);
        } catch (...) {
            // An exception leaving a thread would end the program, so it is kept and thrown again
            // from Mixer.
            openFailure_ = std::current_exception();
        }
    });
}

// Gives the mixer with its context current, opening it on first use. If a background opening is
// under way it waits for that one and does not start a second.
AudioSystem::Impl& AudioSystem::Mixer() {
    if (impl_ != nullptr) {
        impl_->MakeCurrent();
        return *impl_;
    }
    std::unique_ptr<Impl> impl;
    if (opener_.joinable()) {
        opener_.join();
        // Taking the failure out clears it, so it is thrown once; a later call finds no thread to
        // join and tries to open the mixer itself.
        if (openFailure_) std::rethrow_exception(std::exchange(openFailure_, nullptr));
        impl = std::move(opened_);
    } else {
        impl = OpenMixer(format_);
    }
    impl->MakeCurrent();
    alDistanceModel(AL_NONE);
    // A volume set before the mixer existed was only stored, so it is applied here.
    alListenerf(AL_GAIN, masterVolume_);
    impl_ = std::move(impl);
    return *impl_;
}

// ------------------------------------------------------------------------------------------------ output

bool AudioSystem::OpenOutputDevice() {
    if (outputDevice_ != 0) return true;
    // Optional so that it can end early: the messages below are printed after the reset, or they
    // would go to the sink as well.
    std::optional<QuietStderr> quiet(std::in_place);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        quiet.reset();
        ReportNoDevice(SDL_GetError());
        return false;
    }
    // Zeroed, so no callback is set, which is what lets Deliver push samples with SDL_QueueAudio.
    SDL_AudioSpec want{};
    want.freq = format_.sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(format_.channels);
    want.samples = 1024;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts our format to whatever the hardware wants.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    quiet.reset();
    if (device == 0) {
        ReportNoDevice(SDL_GetError());
        // Balances the SDL_InitSubSystem above, since SDL counts them; on success
        // CloseOutputDevice does it.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    outputDevice_ = device;
    // SDL opens devices paused; nothing would be heard without this.
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void AudioSystem::CloseOutputDevice() {
    if (outputDevice_ == 0) return;
    SDL_CloseAudioDevice(outputDevice_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    outputDevice_ = 0;
}

void AudioSystem::SetRecordFile(const std::string& path) {
    // The old recorder goes before the new one is made, so both never hold the same path at once.
    // An empty path just stops recording.
    recorder_.reset();
    if (!path.empty()) recorder_ = std::make_unique<WavWriter>(path, format_.sampleRate, format_.channels);
}

void AudioSystem::SetMasterVolume(float volume) {
    // The self-comparison is false only for NaN, which std::clamp would let through; it becomes 1.
    masterVolume_ = volume == volume ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    if (impl_ != nullptr) {
        impl_->MakeCurrent();
        alListenerf(AL_GAIN, masterVolume_);
    }
}

// Unlike the master volume, which is part of the mix, this is applied in Deliver to the speakers
// alone, so a recording keeps its level.
void AudioSystem::SetOutputVolume(float volume) {
    outputVolume_ = volume == volume ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
}

void AudioSystem::Deliver(std::span<const float> samples) {
    // The listener and the recorder get the mix before muting and output volume are applied, and
    // with no device open too.
    if (listener_) listener_(samples);
    if (recorder_ != nullptr) recorder_->Write(samples);
    if (outputDevice_ == 0) return;
    const size_t bytesPerSecond = sizeof(float) * static_cast<size_t>(format_.channels * format_.sampleRate);
    const Uint32 queued = SDL_GetQueuedAudioSize(outputDevice_);
    // At 48000 Hz stereo a second is 384000 bytes, so above 96000 queued bytes the whole backlog
    // is dropped, keeping the delay short at the price of a skip.
    if (queued > kMaxQueuedSeconds * bytesPerSecond) {
        SDL_ClearQueuedAudio(outputDevice_);
    }
    // True for the first block, after the queue was cleared and after it ran dry. At 48000 Hz the
    // lead is 2400 frames of silence.
    if (SDL_GetQueuedAudioSize(outputDevice_) == 0) {
        const std::vector<float> preroll(
            static_cast<size_t>(kPrerollSeconds * format_.sampleRate) * static_cast<size_t>(format_.channels),
            0.0f);
        SDL_QueueAudio(outputDevice_, preroll.data(), static_cast<Uint32>(preroll.size() * sizeof(float)));
    }
    if (muted_) {
        // Sized for stereo, so it covers the longest block in either format. Muting queues silence
        // of the same length, so the queue keeps its usual pace.
        static const std::vector<float> silence(kBlockFrames * 2, 0.0f);
        SDL_QueueAudio(outputDevice_, silence.data(), static_cast<Uint32>(samples.size() * sizeof(float)));
    } else if (outputVolume_ < 1.0f) {
        scaled_.assign(samples.begin(), samples.end());
        for (float& v : scaled_) v *= outputVolume_;
        SDL_QueueAudio(outputDevice_, scaled_.data(), static_cast<Uint32>(scaled_.size() * sizeof(float)));
    } else {
        SDL_QueueAudio(outputDevice_, samples.data(), static_cast<Uint32>(samples.size() * sizeof(float)));
    }
}

// ------------------------------------------------------------------------------------------------ mixing

void AudioSystem::OnFrameEnd() {
    const double delta = scene_.GetTime().unscaledDeltaTime;
    // The test also skips a NaN delta, which would otherwise stay in pendingFrames_ for good.
    if (delta > 0.0) pendingFrames_ += std::min(delta, kMaxFrameSeconds) * format_.sampleRate;
    const auto frames = static_cast<uint64_t>(pendingFrames_);
    // The fraction is carried over so the sound does not drift from game time. At 44100 Hz and 144
    // frames a second each frame is worth 306.25: three render 306 and the fourth about 307.
    pendingFrames_ -= static_cast<double>(frames);
    Render(frames);
    if (recorder_ != nullptr) recorder_->Flush();
}

void AudioSystem::Render(uint64_t frames) {
    const auto channels = static_cast<size_t>(format_.channels);
    if (impl_ == nullptr) {
        // Until the first sound starts the mix is silence, and the mixer, whose voices take megabytes, is
        // not opened for it: a game shows its first frame, and a muted run with no sounds ends, without it.
        silence_.resize(kBlockFrames * channels, 0.0f);
        while (frames > 0) {
            const uint64_t n = std::min(frames, kBlockFrames);
            Deliver(std::span<const float>(silence_.data(), n * channels));
            renderedFrames_ += n;
            frames -= n;
        }
        return;
    }
    Impl& mixer = Mixer();
    while (frames > 0) {
        // A request of 2500 frames goes out as 1024, 1024 and 452.
        const uint64_t n = std::min(frames, kBlockFrames);
        mixer.render(mixer.device, mixer.block.data(), static_cast<ALCsizei>(n));
        Deliver(std::span<const float>(mixer.block.data(), n * channels));
        renderedFrames_ += n;
        frames -= n;
    }
    // Sources advance only while rendering, so this is the moment to collect those that have just
    // ended.
    mixer.Reclaim();
}

// ------------------------------------------------------------------------------------------------ voices

VoiceId AudioSystem::Start(Handle owner, std::shared_ptr<const AudioClip> clip, const VoiceParams& params) {
    if (clip == nullptr || clip->Frames() == 0) return {};
    Impl& mixer = Mixer();
    // The buffer comes before the voice: Acquire may cut off another sound, which should not
    // happen for a clip that then fails to load.
    const ALuint buffer = mixer.BufferFor(clip);
    Impl::Voice* v = mixer.Acquire();
    if (v == nullptr) return {};
    v->busy = true;
    v->owner = owner;
    v->loop = params.loop;
    v->scale = params.scale;
    v->started = ++mixer.startCount;
    v->clip = std::move(clip);
    const float gain = params.volume * params.scale;
    alSourcei(v->source, AL_BUFFER, static_cast<ALint>(buffer));
    // OpenAL caps a source's gain at its maximum, 1 by default, so a volume of 1 with a scale of
    // 1.5 needs the cap raised to 1.5 first.
    alSourcef(v->source, AL_MAX_GAIN, std::max(1.0f, gain));
    alSourcef(v->source, AL_GAIN, gain);
    // Pitch, gain and looping are set on each start because a reused source still has those of its
    // last sound.
    alSourcef(v->source, AL_PITCH, SafePitch(params.pitch));
    alSourcei(v->source, AL_LOOPING, params.loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(v->source);
    // The slot's index is its distance from the start of the vector; together with the generation
    // it is what Find checks.
    return {static_cast<uint32_t>(v - mixer.voices.data()), v->generation};
}

bool AudioSystem::IsPlaying(VoiceId voice) const {
    // No voice can exist before the mixer does, so this and the methods below answer at once and
    // do not open it.
    if (impl_ == nullptr) return false;
    impl_->MakeCurrent();
    const Impl::Voice* v = impl_->Find(voice);
    // A sound that has ended may hold its slot until the next Reclaim, so the source itself is
    // asked as well.
    return v != nullptr && impl_->Playing(*v);
}

void AudioSystem::Stop(VoiceId voice) {
    if (impl_ == nullptr) return;
    impl_->MakeCurrent();
    // An id whose voice has ended or been taken over finds nothing, so stopping twice does no
    // harm.
    if (Impl::Voice* v = impl_->Find(voice)) impl_->Release(*v);
}

void AudioSystem::SetPitch(VoiceId voice, float pitch) {
    if (impl_ == nullptr) return;
    impl_->MakeCurrent();
    if (Impl::Voice* v = impl_->Find(voice)) alSourcef(v->source, AL_PITCH, SafePitch(pitch));
}

void AudioSystem::SetLoop(VoiceId voice, bool loop) {
    if (impl_ == nullptr) return;
    impl_->MakeCurrent();
    if (Impl::Voice* v = impl_->Find(voice)) {
        // The flag is kept in step with the source because Acquire prefers to take over voices
        // that do not loop.
        v->loop = loop;
        alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }
}

void AudioSystem::SetOwnerVolume(Handle owner, float volume) {
    if (impl_ == nullptr) return;
    impl_->MakeCurrent();
    for (Impl::Voice& v : impl_->voices)
        if (v.busy && v.owner == owner) {
            // Each voice keeps its own scale: at volume 0.5, a one-shot started with scale 0.8
            // gets a gain of 0.4.
            const float gain = volume * v.scale;
            alSourcef(v.source, AL_MAX_GAIN, std::max(1.0f, gain));
            alSourcef(v.source, AL_GAIN, gain);
        }
}

bool AudioSystem::OwnerPlaying(Handle owner) const {
    if (impl_ == nullptr) return false;
    impl_->MakeCurrent();
    for (const Impl::Voice& v : impl_->voices)
        if (v.busy && v.owner == owner && impl_->Playing(v)) return true;
    return false;
}

void AudioSystem::StopOwner(Handle owner) {
    if (impl_ == nullptr) return;
    impl_->MakeCurrent();
    // Release empties a slot without removing it from the vector, so releasing inside the loop is
    // fine.
    for (Impl::Voice& v : impl_->voices)
        if (v.busy && v.owner == owner) impl_->Release(v);
}

int AudioSystem::ActiveVoices() const {
    if (impl_ == nullptr) return 0;
    impl_->MakeCurrent();
    int n = 0;
    // Counts voices whose source is still playing, leaving out ended ones that wait to be
    // reclaimed.
    for (const Impl::Voice& v : impl_->voices) n += v.busy && impl_->Playing(v) ? 1 : 0;
    return n;
}

}  // namespace engine
