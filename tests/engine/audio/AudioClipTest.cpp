// Decoding sound files, and loading them through the resource store.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>
#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/RegisterAudioComponents.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"

using engine::AudioClip;
using engine::AudioDecodeError;

namespace {

// Builds sound files byte by byte and checks what AudioClip decodes from them, first directly and
// then through the resource store. Put appends the low `bytes` bytes of a number, lowest first,
// and Wav and FloatBytes build on it. The AudioResources fixture registers the audio loaders and
// points the store at its own folder before a test writes and loads files there. A clip from the
// store reads its samples only when asked, so some tests change the file between Load and the
// first call of Samples.
void Put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A WAV file of `format` (1 PCM, 3 float, 0xFFFE extensible) around raw sample bytes; an extra chunk
// before the data checks that unknown chunks are skipped.
std::vector<uint8_t> Wav(uint16_t format, int channels, int bits, int rate,
                         const std::vector<uint8_t>& data) {
    // The format body is built apart because its size must precede it: 16 bytes for plain
    // encodings, 40 for the extensible one.
    std::vector<uint8_t> fmt;
    Put(fmt, format, 2);
    Put(fmt, static_cast<uint32_t>(channels), 2);
    Put(fmt, static_cast<uint32_t>(rate), 4);
    // Bytes per second, then bytes per frame: 16-bit stereo at 22050 Hz gives 88200 and 4.
    Put(fmt, static_cast<uint32_t>(rate * channels * bits / 8), 4);
    Put(fmt, static_cast<uint32_t>(channels * bits / 8), 2);
    Put(fmt, static_cast<uint32_t>(bits), 2);
    if (format == 0xFFFE) {
        // The 22 counts the bytes after this field: 2 for the valid bits, 4 for the channel mask
        // and 16 for the sub-format.
        Put(fmt, 22, 2);
        Put(fmt, static_cast<uint32_t>(bits), 2);
        Put(fmt, 0, 4);
        Put(fmt, 1, 2);  // sub-format: PCM
        fmt.insert(fmt.end(), 14, 0);
    }
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    // A placeholder for the RIFF size, overwritten at the end once the total is known.
    Put(out, 0, 4);
    for (char ch : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(ch));
    Put(out, static_cast<uint32_t>(fmt.size()), 4);
    out.insert(out.end(), fmt.begin(), fmt.end());
    for (char ch : std::string("LIST")) out.push_back(static_cast<uint8_t>(ch));
    // The declared size leaves out the padding byte. A reader must step over 4 bytes, not 3, or it
    // looks for the "data" chunk one byte too early.
    Put(out, 3, 4);
    out.insert(out.end(), {'a', 'b', 'c', 0});  // odd size, padded
    // The data chunk has to stay last: the test without a data chunk removes it by cutting the
    // final 8 bytes of a file with no samples.
    for (char ch : std::string("data")) out.push_back(static_cast<uint8_t>(ch));
    Put(out, static_cast<uint32_t>(data.size()), 4);
    out.insert(out.end(), data.begin(), data.end());
    const auto riff = static_cast<uint32_t>(out.size() - 8);
    std::memcpy(out.data() + 4, &riff, 4);
    return out;
}

std::vector<uint8_t> FloatBytes(std::initializer_list<float> values) {
    std::vector<uint8_t> out;
    for (float f : values) {
        // Copying the bits into an integer lets Put write the float in the file's byte order.
        uint32_t raw;
        std::memcpy(&raw, &f, 4);
        Put(out, raw, 4);
    }
    return out;
}

}  // namespace

TEST(AudioClip, DecodesEveryWavEncoding) {
    // Expected values are 16-bit samples, whatever the source. 8-bit data is unsigned around 128,
    // so 255 becomes 127 * 256 = 32512 and 0 becomes -32768. Wider integers keep their top 16
    // bits: 0x400011 becomes 0x4000 = 16384. Floats scale by 32767 and clamp, so 0.5 gives 16384
    // and 2.0 gives 32767. An incomplete last sample is dropped.
    struct Case {
        const char* name;
        uint16_t format;
        int channels, bits;
        std::vector<uint8_t> data;
        std::vector<int16_t> expected;
    } cases[] = {
        {"8-bit", 1, 1, 8, {128, 255, 0}, {0, 127 << 8, -32768}},
        {"16-bit", 1, 1, 16, {0x00, 0x40, 0x00, 0xC0}, {16384, -16384}},
        {"24-bit", 1, 1, 24, {0x11, 0x00, 0x40, 0x22, 0x00, 0xC0}, {16384, -16384}},
        {"32-bit", 1, 1, 32, {0, 0, 0x00, 0x40, 0, 0, 0x00, 0xC0}, {16384, -16384}},
        {"float", 3, 1, 32, FloatBytes({0.5f, -1.0f, 2.0f}), {16384, -32767, 32767}},
        {"stereo 16-bit", 1, 2, 16, {0x01, 0x00, 0xFF, 0xFF, 0x02, 0x00, 0xFE, 0xFF}, {1, -1, 2, -2}},
        {"extensible 16-bit", 0xFFFE, 1, 16, {0x00, 0x40}, {16384}},
        {"odd trailing byte", 1, 1, 16, {0x00, 0x40, 0x7F}, {16384}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto bytes = Wav(k.format, k.channels, k.bits, 22050, k.data);
        const AudioClip clip = AudioClip::FromWav(bytes, "test.wav");
        EXPECT_EQ(clip.SampleRate(), 22050);
        EXPECT_EQ(clip.Channels(), k.channels);
        EXPECT_EQ(clip.Samples(), k.expected);
        // Length counts frames, not samples: the stereo row has 4 samples but lasts only 2 / 22050
        // s.
        EXPECT_DOUBLE_EQ(clip.Length(), double(k.expected.size() / size_t(k.channels)) / 22050.0);
    }
}

TEST(AudioClip, RejectsMalformedFilesWithTheirName) {
    const auto good = Wav(1, 1, 16, 22050, {0, 0, 0, 0});
    auto truncatedFmt = good;
    // The RIFF header takes 12 bytes and the chunk header 8, so 30 leaves 10 of the 16 format
    // bytes.
    truncatedFmt.resize(30);
    auto noData = Wav(1, 1, 16, 22050, {});
    noData.resize(noData.size() - 8);
    // Each message is a fragment that must occur in the error text. The rows with bad format
    // fields carry no samples, so the error has to come from the format itself.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"empty", {}, "not a WAV file"},
        {"not RIFF", {'O', 'g', 'g', 'S', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a WAV file"},
        {"cut inside the format chunk", truncatedFmt, "ends early"},
        {"no data chunk", noData, "no data chunk"},
        {"six channels", Wav(1, 6, 16, 22050, {}), "6 channels"},
        {"zero rate", Wav(1, 1, 16, 0, {}), "sample rate"},
        {"12-bit", Wav(1, 1, 12, 22050, {}), "12 bits"},
        {"compressed", Wav(2, 1, 4, 22050, {}), "encoding 2"},
        {"float of 64 bits", Wav(3, 1, 64, 22050, {}), "64 bits"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        try {
            AudioClip::FromWav(k.bytes, "Sound/bad.wav");
            // This records the failure without leaving the test, so the remaining rows still run.
            ADD_FAILURE() << "decoded";
        } catch (const AudioDecodeError& e) {
            EXPECT_NE(std::string(e.what()).find("Sound/bad.wav: "), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(k.message), std::string::npos) << e.what();
        }
    }
}

TEST(AudioClip, DecodesOggVorbis) {
    std::ifstream in(std::string(JL_AUDIO_TEST_DATA) + "/tone440.ogg", std::ios::binary);
    ASSERT_TRUE(in) << "missing test data";
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // FromFile picks the decoder by the name's extension. The upper-case one checks that case does
    // not matter, and the same bytes named .mp3 are refused below.
    const AudioClip clip = AudioClip::FromFile(bytes, "tone440.OGG");
    EXPECT_EQ(clip.Channels(), 1);
    EXPECT_EQ(clip.SampleRate(), 44100);
    EXPECT_NEAR(clip.Length(), 0.5, 0.01);
    int16_t peak = 0;
    for (int16_t s : clip.Samples()) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
    EXPECT_NEAR(peak / 32767.0, 0.5, 0.05);

    EXPECT_THROW(AudioClip::FromOgg(std::vector<uint8_t>(100, 7), "junk.ogg"), AudioDecodeError);
    EXPECT_THROW(AudioClip::FromFile(bytes, "tone.mp3"), AudioDecodeError);
}

class AudioResources : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        root = std::filesystem::temp_directory_path() / ("jl_audio_res_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "Sound");
        engine::RegisterAudioResources();
        saved = engine::Resources::Root();
        engine::Resources::SetRoot(root);
    }
    void TearDown() override {
        engine::Resources::SetRoot(saved);
        std::filesystem::remove_all(root);
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // when Write returns.
        std::ofstream(root / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    std::filesystem::path root, saved;
};

TEST_F(AudioResources, LoadsClipsByPathAndReportsFaults) {
    Write("Sound/beep.wav", Wav(1, 1, 16, 22050, {0x00, 0x40}));
    Write("Sound/broken.wav", {'R', 'I', 'F', 'F'});
    const auto clip = engine::Resources::Load<AudioClip>("Sound/beep");
    EXPECT_EQ(clip->Samples(), std::vector<int16_t>{16384});
    EXPECT_EQ(engine::Resources::Load<AudioClip>("Sound/beep"), clip);  // cached
    EXPECT_THROW(engine::Resources::Load<AudioClip>("Sound/missing"), engine::ResourceNotFound);
    // A decoding error inside the loader reaches the caller as ResourceParseError, with the file
    // and the decoder's own text.
    try {
        engine::Resources::Load<AudioClip>("Sound/broken");
        ADD_FAILURE() << "loaded a broken file";
    } catch (const engine::ResourceParseError& e) {
        EXPECT_NE(e.File().find("broken.wav"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("not a WAV file"), std::string::npos) << e.what();
    }
}

TEST_F(AudioResources, AFileClipHoldsItsSamplesOnlyOnceTheyAreAskedFor) {
    Write("Sound/pair.wav", Wav(1, 2, 16, 22050, {0x00, 0x40, 0x00, 0xC0}));
    const auto clip = engine::Resources::Load<AudioClip>("Sound/pair");
    // This must come before Samples, which loads the data. Frames, channels and rate are known
    // without it, and one frame here holds two samples.
    EXPECT_FALSE(clip->HoldsSamples());
    EXPECT_EQ(clip->Frames(), 1u);
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->SampleRate(), 22050);
    EXPECT_EQ(clip->Samples(), (std::vector<int16_t>{16384, -16384}));
    EXPECT_TRUE(clip->HoldsSamples());
}

// The file is read again when the clip first plays: what happened to it since is told by its name.
TEST_F(AudioResources, AFileClipWhoseFileChangedOrWentIsReportedByName) {
    // Each change runs after the clip is loaded but before its samples are read. A new rate or a
    // second frame no longer matches what the clip recorded at load, even though the file itself
    // decodes.
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* message;
    } cases[] = {
        {"removed", [&] { std::filesystem::remove(root / "Sound/beep.wav"); }, "cannot read the sound file"},
        {"another rate",
         [&] {
             Write("Sound/beep.wav", Wav(1, 1, 16, 44100, {0x00, 0x40}));
         },
         "another sound"},
        {"longer",
         [&] {
             Write("Sound/beep.wav", Wav(1, 1, 16, 22050, {0, 0x40, 0, 0x40}));
         },
         "another sound"},
        {"broken",
         [&] {
             Write("Sound/beep.wav", {'R', 'I', 'F', 'F'});
         },
         "not a WAV file"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Without this, Load would return the clip of the previous row, and the file has to be
        // rewritten because that row removed or altered it.
        engine::Resources::ClearCache();
        Write("Sound/beep.wav", Wav(1, 1, 16, 22050, {0x00, 0x40}));
        const auto clip = engine::Resources::Load<AudioClip>("Sound/beep");
        k.change();
        try {
            // The samples are read by the clip, outside the store's Load, so the error is a plain
            // AudioDecodeError.
            clip->Samples();
            ADD_FAILURE() << "read samples from a file that changed";
        } catch (const engine::AudioDecodeError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("beep.wav: "), std::string::npos) << what;
            EXPECT_NE(what.find(k.message), std::string::npos) << what;
        }
    }
}

TEST_F(AudioResources, SceneFilesSetUpSourcesByProperty) {
    // 22050 samples of two bytes each make a clip of one second, far longer than the single frame
    // run below.
    Write("Sound/hum.wav", Wav(1, 1, 16, 22050, std::vector<uint8_t>(22050 * 2, 0x10)));
    engine::RegisterAudioComponents();
    engine::Scene scene;
    engine::Object& object = scene.CreateObject("speaker");
    // The cast relies on the component registered under this name being an AudioSource.
    auto& source =
        static_cast<engine::AudioSource&>(engine::ComponentRegistry::Create("AudioSource", object));
    source.Load(nlohmann::json::parse(R"({"clip": "Sound/hum", "volume": 0.5, "pitch": 1.5, "loop": true,
                                          "playOnAwake": true})"));
    // Equal pointers show that the source took its clip from the store's cache.
    EXPECT_EQ(source.Clip(), engine::Resources::Load<AudioClip>("Sound/hum"));
    EXPECT_FLOAT_EQ(source.Volume(), 0.5f);
    EXPECT_FLOAT_EQ(source.Pitch(), 1.5f);
    EXPECT_TRUE(source.Loop());
    scene.Frame(1.0f / 60.0f);  // first activation
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_THROW(source.Load(nlohmann::json::parse(R"({"clip": "Sound/none"})")), engine::ResourceNotFound);
}
