// A decoded sound: 16-bit PCM frames, mono or stereo, loaded from .wav or .ogg files.
#pragma once

#include <cstdint>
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

    const std::string& Name() const { return name_; }
    int SampleRate() const { return sampleRate_; }
    int Channels() const { return channels_; }
    size_t Frames() const { return samples_.size() / static_cast<size_t>(channels_); }
    // Seconds at pitch 1.
    double Length() const { return static_cast<double>(Frames()) / sampleRate_; }
    const std::vector<int16_t>& Samples() const { return samples_; }
    // Unique for the life of the process, so a mixer can keep per-clip data without keying by address.
    uint64_t Id() const { return id_; }

private:
    std::string name_;
    int sampleRate_;
    int channels_;
    std::vector<int16_t> samples_;
    uint64_t id_;
};

}  // namespace engine
