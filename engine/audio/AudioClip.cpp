/*
 * Turns the bytes of WAV and Ogg Vorbis files into clips of interleaved 16-bit samples. The
 * extension picks the decoder, which checks the file, converts its samples and hands them to the
 * constructor, where rate, channel count and whole frames are checked once more. A clip opened
 * from a file goes through all of this once, then drops its samples but keeps its frame count,
 * rate, channels and id. The first request for samples decodes the file again and accepts the
 * result only if those figures still match. Faults in the bytes leave the decoders as
 * AudioDecodeError with the clip's name in front.
 */
#include "engine/audio/AudioClip.h"

// The decoder itself is compiled in VorbisDecoder.cpp.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

// Atomic, so clips built on different threads still get different ids. Moving a clip keeps its id;
// constructing one from samples draws a new one.
std::atomic<uint64_t> nextClipId{1};

// Reads little-endian fields of a byte span without running past its end.
class ByteReader {
public:
    // The name is held by reference for error messages, so the string must outlive the reader.
    ByteReader(std::span<const uint8_t> bytes, const std::string& name) : bytes_(bytes), name_(name) {}

    uint32_t U32(size_t at) const {
        Need(at, 4);
        return uint32_t(bytes_[at]) | uint32_t(bytes_[at + 1]) << 8 | uint32_t(bytes_[at + 2]) << 16 |
               uint32_t(bytes_[at + 3]) << 24;
    }
    uint16_t U16(size_t at) const {
        Need(at, 2);
        return static_cast<uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
    }
    // Answers false when fewer than four bytes are left, where the number readers throw instead.
    bool Tag(size_t at, const char* tag) const {
        return at + 4 <= bytes_.size() && std::memcmp(bytes_.data() + at, tag, 4) == 0;
    }
    // Compares by subtraction, because at + count could wrap round for a huge count and pass. The
    // first test keeps the subtraction from going below zero.
    void Need(size_t at, size_t count) const {
        if (at > bytes_.size() || count > bytes_.size() - at) Fail("the file ends early");
    }
    [[noreturn]] void Fail(const std::string& what) const { throw AudioDecodeError(name_ + ": " + what); }
    size_t Size() const { return bytes_.size(); }
    const uint8_t* At(size_t at) const { return bytes_.data() + at; }

private:
    std::span<const uint8_t> bytes_;
    const std::string& name_;
};

// Scales by 32767 both ways, so 1.0 gives 32767 and -1.0 gives -32767. The clamp must come before
// the cast, since a value such as 1.5 would give 49150, which does not fit in 16 bits.
int16_t FromFloat(float v) {
    if (!(v == v)) return 0;  // NaN
    v = std::clamp(v, -1.0f, 1.0f);
    return static_cast<int16_t>(std::lrint(v * 32767.0f));
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : name_(std::move(name)),
      sampleRate_(sampleRate),
      channels_(channels),
      samples_(std::move(samples)),
      id_(nextClipId.fetch_add(1)) {
    // The channel count is checked first because the frame arithmetic below divides by it.
    if (channels_ != 1 && channels_ != 2)
        throw std::invalid_argument(name_ + ": only mono and stereo sounds are supported, not " +
                                    std::to_string(channels_) + " channels");
    if (sampleRate_ < 1000 || sampleRate_ > 192000)
        throw std::invalid_argument(name_ + ": unsupported sample rate " + std::to_string(sampleRate_));
    if (samples_.size() % static_cast<size_t>(channels_) != 0)
        throw std::invalid_argument(name_ + ": the samples do not fill whole frames");
    frames_ = samples_.size() / static_cast<size_t>(channels_);
}

std::shared_ptr<AudioClip> AudioClip::Open(const std::filesystem::path& file,
                                           std::span<const uint8_t> bytes) {
    // Decodes everything so that faults show now, then frees the samples. Swapping with an empty
    // vector releases the memory, which clear() would leave reserved. The frame count stays, which
    // is how HoldsSamples can tell that samples are missing.
    auto clip = std::make_shared<AudioClip>(FromFile(bytes, file.string()));
    clip->file_ = file.string();
    std::vector<int16_t>().swap(clip->samples_);
    return clip;
}

const std::vector<int16_t>& AudioClip::Samples() const {
    // A clip without a file has nowhere to read from, so it returns what it has. A clip of zero
    // frames counts as holding its samples and never reopens its file.
    if (HoldsSamples() || file_.empty()) return samples_;
    std::ifstream in(file_, std::ios::binary);
    std::string bytes;
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) throw AudioDecodeError(file_ + ": cannot read the sound file again");
    // The second decode makes a temporary clip with an id of its own. Just its samples are taken,
    // so this clip's id, and any data a mixer keeps under it, stays valid.
    AudioClip again = FromFile(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), file_);
    if (again.sampleRate_ != sampleRate_ || again.channels_ != channels_ || again.frames_ != frames_)
        throw AudioDecodeError(file_ + ": the file holds another sound than when the game started");
    samples_ = std::move(again.samples_);
    return samples_;
}

AudioClip AudioClip::FromWav(std::span<const uint8_t> bytes, std::string name) {
    const ByteReader in(bytes, name);
    // Bytes 4 to 7, the size in the RIFF header, are not checked; the walk below is bounded by the
    // real length of the bytes.
    if (!in.Tag(0, "RIFF") || !in.Tag(8, "WAVE")) in.Fail("not a WAV file (no RIFF/WAVE header)");

    uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    bool haveFormat = false;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    // Walk the chunks; each is padded to an even size.
    for (size_t at = 12; at + 8 <= in.Size();) {
        // The loop condition guarantees the eight header bytes, so reading the size here cannot
        // run past the end.
        const uint32_t size = in.U32(at + 4);
        const size_t body = at + 8;
        if (in.Tag(at, "fmt ")) {
            if (size < 16) in.Fail("the format chunk is too short");
            in.Need(body, 16);
            format = in.U16(body);
            channels = in.U16(body + 2);
            rate = in.U32(body + 4);
            blockAlign = in.U16(body + 12);
            bits = in.U16(body + 14);
            if (format == kFormatExtensible) {
                if (size < 40) in.Fail("the extensible format chunk is too short");
                format = in.U16(body + 24);  // the sub-format GUID starts with the plain format code
            }
            haveFormat = true;
        } else if (in.Tag(at, "data")) {
            // A writer that never came back to fix the size leaves it too large: take what is there.
            dataSize = std::min<size_t>(size, in.Size() - body);
            data = in.At(body);
            // The walk stops at the sound data, so a format chunk has to come before it; one that
            // follows is not seen and the file is refused.
            break;
        }
        // Checked before moving on, so the next position lies at most one padding byte past the
        // end, where the loop condition ends the walk.
        if (size > in.Size() - body) break;
        // An odd size is followed by one padding byte: a chunk of 5 bytes moves on by 6.
        at = body + size + (size & 1u);
    }
    if (!haveFormat) in.Fail("no format chunk");
    if (data == nullptr) in.Fail("no data chunk");
    if (channels != 1 && channels != 2)
        in.Fail("only mono and stereo sounds are supported, not " + std::to_string(channels) + " channels");
    // The constructor makes the same checks, but throws std::invalid_argument. Checking here
    // reports a bad file as AudioDecodeError.
    if (rate < 1000 || rate > 192000) in.Fail("unsupported sample rate " + std::to_string(rate));

    const bool isFloat = format == kFormatFloat;
    if (format != kFormatPcm && !isFloat) in.Fail("unsupported WAV encoding " + std::to_string(format));
    if (isFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        in.Fail("unsupported sample size of " + std::to_string(bits) + " bits");
    const size_t bytesPerSample = bits / 8;
    // This also rules out a block size of zero, which the division below relies on: at least one
    // byte per sample times at least one channel.
    if (blockAlign != bytesPerSample * channels) in.Fail("the block size does not match the format");

    // Dividing first drops an incomplete last frame. For 16-bit stereo, 10 bytes / 4 gives 2
    // frames, times 2 channels gives 4 samples.
    const size_t count = dataSize / blockAlign * channels;
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = data + i * bytesPerSample;
        switch (bits) {
            case 8:
                // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -32768, 128
                // becomes 0 and 255 becomes 32512.
                samples[i] = static_cast<int16_t>((int(p[0]) - 128) << 8);
                break;
            case 16:
                samples[i] = static_cast<int16_t>(p[0] | p[1] << 8);
                break;
            case 24:
                // Keeps the upper two of the three bytes; the lowest, p[0], is dropped without
                // rounding.
                samples[i] = static_cast<int16_t>(p[1] | p[2] << 8);
                break;
            default: {
                uint32_t raw =
                    uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
                if (isFloat) {
                    float f;
                    // Copies the bits instead of casting the pointer, which would break the
                    // aliasing rules.
                    std::memcpy(&f, &raw, sizeof f);
                    samples[i] = FromFloat(f);
                } else {
                    samples[i] = static_cast<int16_t>(raw >> 16);
                }
            }
        }
    }
    return AudioClip(std::move(name), static_cast<int>(rate), channels, std::move(samples));
}

namespace {

// The second packet of the file's first logical stream: the Vorbis comment header. Empty when the pages
// end before it does.
std::string SecondOggPacket(std::span<const uint8_t> b) {
    // Both variables live outside the page loop, so a packet that runs on into the next page keeps
    // growing.
    std::string packet;
    int packets = 0;
    for (size_t at = 0; at + 27 <= b.size() && std::memcmp(&b[at], "OggS", 4) == 0;) {
        // A page header is 27 bytes, the last of them the number of segments; one length byte per
        // segment follows, then the data.
        const size_t segments = b[at + 26];
        if (at + 27 + segments > b.size()) break;
        size_t data = at + 27 + segments;
        for (size_t i = 0; i < segments; ++i) {
            const size_t length = b[at + 27 + i];
            if (data + length > b.size()) return {};
            if (packets == 1) packet.append(reinterpret_cast<const char*>(&b[data]), length);
            data += length;
            // A length of 255 means the packet goes on in the next segment; a smaller one ends it.
            // A packet of 300 bytes is stored as 255 and 45, and one of 255 bytes as 255 and 0.
            if (length < 255 && ++packets == 2) return packet;
        }
        at = data;
    }
    return {};
}

// Whether every length in the comment header fits in the header itself. The decoder trusts them, and a
// length of 2^32 - 1 wraps its allocation of length + 1 bytes round to none.
bool CommentLengthsFit(const std::string& p) {
    size_t at = 7;  // packet type 3 and "vorbis"
    // Reads a little-endian 32-bit number and moves past it, or returns false if fewer than four
    // bytes are left. The result is 64 bits wide so that comparing and adding cannot wrap.
    auto u32 = [&](uint64_t& out) {
        if (p.size() < at + 4) return false;
        out = 0;
        for (int i = 3; i >= 0; --i) out = out << 8 | static_cast<uint8_t>(p[at + i]);
        at += 4;
        return true;
    };
    uint64_t vendor = 0, count = 0;
    if (p.size() < 7 || p[0] != 3 || !u32(vendor) || vendor > p.size() - at) return false;
    at += vendor;
    // Each comment needs at least its four length bytes, so a count above a quarter of what
    // remains cannot be true and is refused before the loop.
    if (!u32(count) || count > (p.size() - at) / 4) return false;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t length = 0;
        if (!u32(length) || length > p.size() - at) return false;
        at += length;
    }
    return true;
}

// Enough for the decoder's tables at the largest block size the format allows.
constexpr size_t kOggDecoderMemory = 4u << 20;
// Thirty minutes of stereo at 48 kHz.
constexpr size_t kMaxOggSamples = 30ull * 60 * 48000 * 2;
}  // namespace

AudioClip AudioClip::FromOgg(std::span<const uint8_t> bytes, std::string name) {
    // The decoder takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<size_t>(INT32_MAX))
        throw AudioDecodeError(name + ": the file is too large");
    if (!CommentLengthsFit(SecondOggPacket(bytes)))
        throw AudioDecodeError(name + ": not a readable Ogg Vorbis file (its comment header is damaged)");
    // The decoder works in memory we hand it, so a file it gives up on half-way leaves nothing behind.
    std::vector<char> arena(kOggDecoderMemory);
    const stb_vorbis_alloc alloc{arena.data(), static_cast<int>(arena.size())};
    int error = 0;
    stb_vorbis* vorbis = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, &alloc);
    if (vorbis == nullptr) throw AudioDecodeError(name + ": not a readable Ogg Vorbis file");
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    const int channels = info.channels;
    const int rate = static_cast<int>(info.sample_rate);
    std::vector<int16_t> samples;
    // Other channel counts skip decoding and are reported further down, after the decoder is
    // closed.
    if (channels >= 1 && channels <= 2) {
        // Floats, converted here: a damaged stream decodes to values the decoder's own conversion overflows
        // on.
        float block[4096];
        for (;;) {
            // The last argument counts floats, not frames: a full block holds 4096 mono frames or
            // 2048 stereo ones.
            const int frames = stb_vorbis_get_samples_float_interleaved(vorbis, channels, block, 4096);
            if (frames <= 0) break;
            for (size_t i = 0; i < static_cast<size_t>(frames) * channels; ++i)
                samples.push_back(FromFloat(block[i]));
            // Tested after each block, so a small file that expands enormously stops at most one
            // block past the limit. The limit counts single samples, so mono may last twice as
            // long as stereo.
            if (samples.size() > kMaxOggSamples) {
                stb_vorbis_close(vorbis);
                throw AudioDecodeError(name + ": the sound is longer than a game sound can be");
            }
        }
    }
    stb_vorbis_close(vorbis);
    if (channels != 1 && channels != 2)
        throw AudioDecodeError(name + ": only mono and stereo sounds are supported, not " +
                               std::to_string(channels) + " channels");
    if (rate < 1000 || rate > 192000)
        throw AudioDecodeError(name + ": unsupported sample rate " + std::to_string(rate));
    return AudioClip(std::move(name), rate, channels, std::move(samples));
}

AudioClip AudioClip::FromFile(std::span<const uint8_t> bytes, const std::string& path) {
    std::string ext;
    // A dot with a slash after it belongs to a folder, so "a.b/c" has no extension and is refused
    // below.
    if (const size_t dot = path.find_last_of('.');
        dot != std::string::npos && path.find('/', dot) == std::string::npos)
        ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".wav") return FromWav(bytes, path);
    if (ext == ".ogg") return FromOgg(bytes, path);
    throw AudioDecodeError(path + ": not a sound file (expected .wav or .ogg)");
}

}  // namespace engine
