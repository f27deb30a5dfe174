// A decoded sound: 16-bit PCM frames, mono or stereo, loaded from .wav or .ogg files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

// Raised when the bytes of a sound file cannot be decoded; the message names the file.
class AudioDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AudioClip {
public:
    // `samples` holds `channels` interleaved values per frame. Throws std::invalid_argument for a rate or
    // channel count the mixer cannot take.
    AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);

    // Decoders; `name` is only used in error messages and kept as the clip's name.
    static AudioClip FromWav(std::span<const uint8_t> bytes, std::string name);
    static AudioClip FromOgg(std::span<const uint8_t> bytes, std::string name);
    // Picks the decoder by the file's extension (".wav" or ".ogg", any case).
    static AudioClip FromFile(std::span<const uint8_t> bytes, const std::string& path);
    // A sound file's clip, decoded whole now so that every fault of the file is thrown here (as
    // AudioDecodeError, naming the file), but holding its samples only once they are asked for: they are
    // read again from the file then, which the mixer does when the clip first plays. A sound not heard yet
    // takes no memory.
    static std::shared_ptr<AudioClip> Open(const std::filesystem::path& file, std::span<const uint8_t> bytes);

    const std::string& Name() const { return name_; }
    int SampleRate() const { return sampleRate_; }
    int Channels() const { return channels_; }
    size_t Frames() const { return frames_; }
    // Seconds at pitch 1.
    double Length() const { return static_cast<double>(Frames()) / sampleRate_; }
    // A clip opened from a file reads them from it again on the first call, and throws AudioDecodeError
    // naming the file when that fails (the file is gone, or holds another sound now). One thread at a time.
    const std::vector<int16_t>& Samples() const;
    // Whether the samples are in memory now.
    bool HoldsSamples() const { return samples_.size() == frames_ * static_cast<size_t>(channels_); }
    // Unique for the life of the process, so a mixer can keep per-clip data without keying by address.
    uint64_t Id() const { return id_; }

private:
    std::string name_;
    int sampleRate_;
    int channels_;
    mutable std::vector<int16_t> samples_;
    size_t frames_ = 0;
    std::string file_;  // where the samples are read again from; empty for a clip made from samples
    uint64_t id_;
};

}  // namespace engine
