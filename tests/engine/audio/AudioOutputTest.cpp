// Where the mix goes: a recording file, the speakers, or nowhere (with one note on stderr).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/WavWriter.h"
#include "tests/engine/audio/AudioTestUtil.h"

using namespace audiotest;

namespace {

// Sends the mix to a WAV file, to an SDL device or to no device at all, and checks that the
// rendered samples stay the same in each case. Recordings are read back with the clip decoder and
// compared with what the capture kept in memory. Temporary names start with the process id, so
// test processes running together do not share files. The last test changes an environment
// variable of the whole process and has to restore it.
std::filesystem::path TempFile(const char* name) {
    return std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "_" + name);
}

// A file that can't be opened yields no bytes, which the decoder refuses, so a missing recording
// shows up as an exception and not as an empty clip.
engine::AudioClip ReadWav(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return engine::AudioClip::FromWav(bytes, path.string());
}

}  // namespace

TEST(AudioOutput, RecordingHoldsEverythingMixedAndIsCompleteAfterEveryFrame) {
    const auto path = TempFile("record.wav");
    Capture c;
    c.audio.SetRecordFile(path.string());
    auto& source = c.scene.CreateObject("speaker").AddComponent<engine::AudioSource>();
    source.PlayOneShot(Level(0.5, 0.25));
    c.Run(0.5);
    {
        // Readable while the game still runs (a crash would not lose it).
        const engine::AudioClip partial = ReadWav(path);
        EXPECT_EQ(partial.Frames(), c.samples.size());
        EXPECT_EQ(partial.SampleRate(), kRate);
        ASSERT_EQ(partial.Channels(), 1);
        // Checks a sample every 997 frames, allowing one step of the 16-bit scale for rounding.
        for (size_t i = 0; i < c.samples.size(); i += 997)
            EXPECT_NEAR(partial.Samples()[i] / 32767.0, c.samples[i], 1.0 / 32767.0);
    }
    c.audio.SetRecordFile("");
    c.Run(0.5);
    // Another half second was mixed in the meantime, but the file still holds only the first 22050
    // frames.
    EXPECT_EQ(ReadWav(path).Frames(), size_t(kRate / 2));
    std::filesystem::remove(path);

    EXPECT_THROW(c.audio.SetRecordFile("/nonexistent-dir/x.wav"), std::runtime_error);
}

TEST(AudioOutput, WavWriterClipsOutOfRangeSamples) {
    const auto path = TempFile("clip.wav");
    {
        // The block ends the writer's life before the file is read back.
        engine::WavWriter writer(path.string(), 8000, 2);
        // Two channels make these four values two frames. Values beyond 1 are clamped to 32767
        // either way, 0.5 rounds up to 16384 and a NaN is written as silence.
        const float samples[] = {2.0f, -2.0f, 0.5f, std::nanf("")};
        EXPECT_TRUE(writer.Write(samples));
        EXPECT_EQ(writer.FramesWritten(), 2u);
    }
    const engine::AudioClip clip = ReadWav(path);
    EXPECT_EQ(clip.Channels(), 2);
    EXPECT_EQ(clip.Samples(), (std::vector<int16_t>{32767, -32767, 16384, 0}));
    std::filesystem::remove(path);
}

TEST(AudioOutput, SpeakersThroughSdlWhileMutingKeepsTheMix) {
    Capture c;
    ASSERT_TRUE(c.audio.OpenOutputDevice()) << "the dummy audio driver should open";
    EXPECT_TRUE(c.audio.HasOutputDevice());
    c.audio.SetMuted(true);
    auto& source = c.scene.CreateObject("speaker").AddComponent<engine::AudioSource>();
    source.PlayOneShot(Level(0.5, 1.0));
    c.Run(0.2);
    EXPECT_NEAR(Peak(c.samples), 0.5f, 0.002);  // muting silences the speakers only
    c.audio.CloseOutputDevice();
    EXPECT_FALSE(c.audio.HasOutputDevice());
}

TEST(AudioOutput, WithoutADeviceTheGameRunsSilentlyAndSaysSoOnce) {
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string keep = saved != nullptr ? saved : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    // Two separate mixers fail to open a device, yet together they may print the note only once.
    Capture a, b;
    const bool openedA = a.audio.OpenOutputDevice();
    const bool openedB = b.audio.OpenOutputDevice();
    const std::string said = testing::internal::GetCapturedStderr();
    // Restored before the checks, since a failing ASSERT leaves the test at once and later tests
    // would inherit the bad driver name.
    if (saved != nullptr)
        setenv("SDL_AUDIODRIVER", keep.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");

    EXPECT_FALSE(openedA);
    EXPECT_FALSE(openedB);
    const std::string note = "no audio output device";
    ASSERT_NE(said.find(note), std::string::npos) << said;
    EXPECT_EQ(said.find(note, said.find(note) + 1), std::string::npos) << "said more than once: " << said;

    auto& source = a.scene.CreateObject("speaker").AddComponent<engine::AudioSource>();
    source.SetClip(Level(0.5, 0.1));
    source.Play();
    a.Run(0.2);
    // The clock runs on without a device: the 0.1 s clip has ended, and 0.2 s of mix is 8820
    // samples.
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(a.samples.size(), size_t(kRate / 5));
}
