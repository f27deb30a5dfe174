// Writes interleaved float samples to a 16-bit PCM WAV file that is valid after every Flush.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace engine {

class WavWriter {
public:
    // Creates (or replaces) the file; throws std::runtime_error naming it when that fails.
    WavWriter(const std::string& path, int sampleRate, int channels);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Samples beyond [-1, 1] are clipped. Returns false once writing has failed (disk full, size limit);
    // the file then keeps everything written before.
    bool Write(std::span<const float> samples);
    // Brings the header's sizes up to date and pushes the data to the system.
    void Flush();
    bool Failed() const { return failed_; }
    const std::string& Path() const { return path_; }
    uint64_t FramesWritten() const { return dataBytes_ / (2u * static_cast<unsigned>(channels_)); }

private:
    void Fail(const char* what);

    std::string path_;
    std::FILE* file_ = nullptr;
    int channels_;
    uint64_t dataBytes_ = 0;
    bool failed_ = false;
    bool dirty_ = false;
};

}  // namespace engine
