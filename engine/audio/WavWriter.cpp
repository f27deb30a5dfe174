/*
 * Streams float samples to disk as 16-bit PCM behind a 44-byte header whose two size fields first
 * describe an empty file. Write appends samples and counts their bytes; Flush goes back to patch
 * the sizes, then returns to the end. The first failure is reported once and makes later writes
 * return false.
 */
#include "engine/audio/WavWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <vector>

namespace engine {
namespace {

// A RIFF file counts its size in 32 bits.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

// RIFF numbers are little-endian, so the low byte goes first on any host: 44100 (0xAC44) is stored
// as 44 AC.
void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

}  // namespace

WavWriter::WavWriter(const std::string& path, int sampleRate, int channels)
    : path_(path), channels_(channels) {
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr)
        throw std::runtime_error("cannot write the sound file " + path + ": " + std::strerror(errno));
    uint8_t header[44] = {};
    std::memcpy(header, "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes, so a header without samples counts 44 - 8 = 36.
    Put32(header + 4, 36);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    Put32(header + 16, 16);
    Put16(header + 20, 1);  // PCM
    Put16(header + 22, static_cast<uint32_t>(channels));
    Put32(header + 24, static_cast<uint32_t>(sampleRate));
    Put32(header + 28, static_cast<uint32_t>(sampleRate * channels * 2));
    Put16(header + 32, static_cast<uint32_t>(channels * 2));
    Put16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    Put32(header + 40, 0);
    if (std::fwrite(header, 1, sizeof header, file_) != sizeof header || std::fflush(file_) != 0) {
        // The destructor does not run when the constructor throws, so the file is closed here.
        std::fclose(file_);
        throw std::runtime_error("cannot write the sound file " + path + ": " + std::strerror(errno));
    }
}

WavWriter::~WavWriter() {
    Flush();
    std::fclose(file_);
}

void WavWriter::Fail(const char* what) {
    if (!failed_) std::cerr << "audio: stopped recording to " << path_ << ": " << what << "\n";
    failed_ = true;
}

bool WavWriter::Write(std::span<const float> samples) {
    if (failed_) return false;
    const uint64_t bytes = samples.size() * 2;
    // Checked before anything is written, so a block is refused whole and 36 + dataBytes_ still
    // fits the header's 32-bit fields.
    if (dataBytes_ + bytes > kMaxDataBytes) {
        Fail("the file has reached the largest size a WAV file can have");
        return false;
    }
    uint8_t out[4096];
    size_t done = 0;
    while (done < samples.size()) {
        const size_t n = std::min(samples.size() - done, sizeof out / 2);
        for (size_t i = 0; i < n; ++i) {
            float v = samples[done + i];
            // NaN is the one value unequal to itself; it becomes silence. The rest is clamped so
            // that scaling stays within -32767 to 32767.
            v = v == v ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
            const auto s = static_cast<int16_t>(std::lrint(v * 32767.0f));
            Put16(out + 2 * i, static_cast<uint16_t>(s));
        }
        if (std::fwrite(out, 2, n, file_) != n) {
            Fail(std::strerror(errno));
            return false;
        }
        done += n;
    }
    // Counted only after the whole block is written, so a block that fails halfway stays outside
    // the header's sizes.
    dataBytes_ += bytes;
    dirty_ = true;
    return true;
}

void WavWriter::Flush() {
    if (!dirty_) return;
    dirty_ = false;
    uint8_t riffSize[4], dataSize[4];
    Put32(riffSize, static_cast<uint32_t>(36 + dataBytes_));
    Put32(dataSize, static_cast<uint32_t>(dataBytes_));
    // Patching bytes 4 and 40 moves the file position, and Write appends wherever it stands, so
    // the end is remembered and restored.
    const long end = std::ftell(file_);
    const bool ok = end >= 0 && std::fseek(file_, 4, SEEK_SET) == 0 &&
                    std::fwrite(riffSize, 1, 4, file_) == 4 && std::fseek(file_, 40, SEEK_SET) == 0 &&
                    std::fwrite(dataSize, 1, 4, file_) == 4 && std::fseek(file_, end, SEEK_SET) == 0 &&
                    std::fflush(file_) == 0;
    if (!ok) Fail(std::strerror(errno));
}

}  // namespace engine
