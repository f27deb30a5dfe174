// What the sources play, measured on the mixer's rendered samples.
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "tests/engine/audio/AudioTestUtil.h"

using namespace audiotest;
using engine::AudioSource;

namespace {

// Plays sources in a Capture, which advances a scene in fixed frames and keeps the mono samples
// the mixer renders, then measures time windows of them by peak or frequency. Each test sets up
// its source, starts sounds, runs game time and only then measures, since a window covers just
// what has been rendered. NewSource puts a source on a new object of the captured scene, with no
// clip unless one is given, which is enough for one-shots. Window times count from the start of
// the capture, not of the sound.
AudioSource& NewSource(Capture& c, std::shared_ptr<const engine::AudioClip> clip = nullptr) {
    auto& source = c.scene.CreateObject("speaker").AddComponent<AudioSource>();
    source.SetClip(std::move(clip));
    return source;
}

}  // namespace

TEST(AudioMix, PitchScalesTheFrequency) {
    for (float pitch : {1.0f, 0.5f, 2.0f}) {
        SCOPED_TRACE(pitch);
        Capture c;
        auto& source = NewSource(c, Tone(440.0, 2.0));
        source.SetPitch(pitch);
        source.Play();
        c.Run(0.5);
        EXPECT_NEAR(Frequency(c.Window(0.05, 0.45)), 440.0 * pitch, 2.0);
    }
}

TEST(AudioMix, OneShotLevelIsSourceVolumeTimesScale) {
    // The expected peak is the tone's default amplitude of 0.8 times volume times scale. A scale
    // above 1 is not clamped: 0.8 * 0.25 * 2 = 0.4.
    struct Case {
        float volume, scale, peak;
    } cases[] = {
        {1.0f, 1.0f, 0.8f}, {1.0f, 0.4f, 0.32f}, {0.5f, 0.5f, 0.2f}, {0.25f, 2.0f, 0.4f}, {1.0f, 0.0f, 0.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << k.volume << " scale " << k.scale);
        Capture c;
        auto& source = NewSource(c);
        source.SetVolume(k.volume);
        source.PlayOneShot(Tone(440.0, 1.0), k.scale);
        c.Run(0.3);
        EXPECT_NEAR(Peak(c.Window(0.05, 0.3)), k.peak, 0.005);
    }
}

TEST(AudioMix, OneShotsOnOneSourceOverlap) {
    Capture c;
    auto& source = NewSource(c);
    // Constant levels simply add up. The first sound covers 0 to 0.5 s and the second 0.2 to 0.7
    // s, so the windows should read 0.25, 0.5, 0.25 and 0.
    source.PlayOneShot(Level(0.25, 0.5));
    c.Run(0.2);
    source.PlayOneShot(Level(0.25, 0.5));  // the first still sounds until 0.5 s
    c.Run(0.6);
    EXPECT_NEAR(Peak(c.Window(0.05, 0.15)), 0.25f, 0.002);
    EXPECT_NEAR(Peak(c.Window(0.25, 0.45)), 0.5f, 0.002);   // both at once
    EXPECT_NEAR(Peak(c.Window(0.55, 0.65)), 0.25f, 0.002);  // the second alone
    EXPECT_NEAR(Peak(c.Window(0.75, 0.8)), 0.0f, 0.0001);
}

TEST(AudioMix, VolumeChangesReachSoundsAlreadyPlaying) {
    Capture c;
    auto& source = NewSource(c, Level(0.5, 1.0));
    source.Play();
    source.PlayOneShot(Level(0.5, 1.0), 0.5f);
    c.Run(0.2);
    // Before this the mix is 0.5 + 0.5 * 0.5 = 0.75. Halving the source volume halves both the
    // main clip and the one-shot, to 0.375.
    source.SetVolume(0.5f);
    c.Run(0.3);
    EXPECT_NEAR(Peak(c.Window(0.05, 0.15)), 0.75f, 0.002);
    EXPECT_NEAR(Peak(c.Window(0.3, 0.45)), 0.375f, 0.002);
}

TEST(AudioMix, IsPlayingEndsWhenTheClipHasPassedOnTheGameClock) {
    Capture c;
    auto& source = NewSource(c, Tone(440.0, 0.5));
    EXPECT_FALSE(source.IsPlaying());
    source.Play();
    EXPECT_TRUE(source.IsPlaying());  // at once, before anything is mixed
    c.Run(0.45);
    EXPECT_TRUE(source.IsPlaying());
    // Game time is now 0.55 s, past the clip's 0.5 s.
    c.Run(0.1);
    EXPECT_FALSE(source.IsPlaying());

    // At pitch 2 the same clip lasts half as long.
    source.SetPitch(2.0f);
    source.Play();
    // At pitch 2 the clip lasts 0.25 s, so it still plays at 0.2 s and has ended at 0.3 s.
    c.Run(0.2);
    EXPECT_TRUE(source.IsPlaying());
    c.Run(0.1);
    EXPECT_FALSE(source.IsPlaying());
}

TEST(AudioMix, LoopPlaysOnUntilStopped) {
    Capture c;
    auto& source = NewSource(c, Level(0.5, 0.1));
    source.SetLoop(true);
    // Looping applies to the main clip only. If this one-shot repeated too, the peak near 1 s
    // would be 0.75 instead of 0.5.
    source.PlayOneShot(Level(0.25, 0.1));
    source.Play();
    c.Run(1.0);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(Peak(c.Window(0.9, 1.0)), 0.5f, 0.002);
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    c.Run(0.1);
    EXPECT_EQ(Peak(c.Window(1.0, 1.1)), 0.0f);
}

TEST(AudioMix, OneShotKeepsThePitchItStartedWith) {
    Capture c;
    auto& source = NewSource(c);
    source.SetPitch(0.5f);
    source.PlayOneShot(Tone(1000.0, 2.0));
    // The change comes after the one-shot has started, so it stays at 1000 * 0.5 = 500 Hz.
    source.SetPitch(1.0f);
    c.Run(0.5);
    EXPECT_NEAR(Frequency(c.Window(0.05, 0.45)), 500.0, 2.0);
}

TEST(AudioMix, PlayRestartsTheMainClip) {
    Capture c;
    auto& source = NewSource(c, Level(0.5, 1.0));
    source.Play();
    c.Run(0.5);
    source.Play();  // from the start again, not a second copy
    EXPECT_EQ(c.audio.ActiveVoices(), 1);
    // The clip lasts 1 s, so at 1.3 s it can play only because of the restart. A second copy on
    // top would have raised the peak to 1.0.
    c.Run(0.8);
    EXPECT_TRUE(source.IsPlaying());  // 1.3 s after the first start
    EXPECT_NEAR(Peak(c.Window(0.55, 1.2)), 0.5f, 0.002);
}

TEST(AudioMix, SamplesFollowTheFrameClockExactly) {
    Capture c;
    c.Run(1.0);
    EXPECT_EQ(c.samples.size(), 44100u);
    // Uneven frames: the fractions of a sample carry over, so the total matches the clock.
    double total = 0.0;
    for (int i = 0; i < 1000; ++i) {
        // Frame lengths run from 0.001 to about 0.083 s and seldom make a whole number of samples.
        // Rounding each frame by itself could drift over 1000 frames, but the total must stay
        // within one sample.
        const float dt = 0.001f + 0.0137f * float(i % 7);
        c.scene.Frame(dt);
        total += dt;
    }
    EXPECT_NEAR(double(c.samples.size()), 44100.0 + total * kRate, 1.0);
}

TEST(AudioMix, TheMixerOpensWithTheFirstSoundAndPlaysItFromItsFrame) {
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "opened ahead" : "opened by the sound");
        Capture c;
        c.Run(0.25);
        if (ahead) c.audio.OpenMixerAhead();
        c.Run(0.25);
        // Opening ahead does not make MixerOpen true by itself; in both cases it turns true with
        // the first sound.
        EXPECT_FALSE(c.audio.MixerOpen());
        NewSource(c).PlayOneShot(Level(0.5, 0.2));
        EXPECT_TRUE(c.audio.MixerOpen());
        c.Run(0.5);
        // The half second before the first sound counts as well: it is delivered as silence, so
        // one second of game time still gives 44100 samples.
        ASSERT_EQ(c.samples.size(), 44100u);
        EXPECT_EQ(Peak(c.Window(0.0, 0.5)), 0.0f);
        EXPECT_NEAR(Peak(c.Window(0.5, 0.52)), 0.5f, 0.002);  // heard from the first block after it started
        EXPECT_NEAR(Peak(c.Window(0.6, 0.69)), 0.5f, 0.002);
        EXPECT_EQ(Peak(c.Window(0.75, 1.0)), 0.0f);
    }
}

TEST(AudioMix, SilentAndDisabledSourcesPlayNothing) {
    Capture c;
    auto& source = NewSource(c);
    source.Play();  // no clip
    source.PlayOneShot(nullptr);
    EXPECT_FALSE(source.IsPlaying());

    source.SetClip(Level(0.5, 1.0));
    source.Play();
    source.GetObject().SetActive(false);  // disabling stops it
    EXPECT_FALSE(source.IsPlaying());
    // Playing on an inactive object has no effect, so the whole capture stays silent.
    source.Play();
    c.Run(0.1);
    EXPECT_EQ(Peak(c.samples), 0.0f);
}

TEST(AudioMix, DestroyingTheObjectEndsItsSounds) {
    Capture c;
    auto& source = NewSource(c, Level(0.5, 2.0));
    source.Play();
    source.PlayOneShot(Level(0.5, 2.0));
    c.Run(0.1);
    c.scene.Destroy(&source.GetObject());
    // Both clips would last 2 s, so silence this early can only come from destroying the object.
    c.Run(0.2);
    EXPECT_EQ(c.audio.ActiveVoices(), 0);
    EXPECT_EQ(Peak(c.Window(0.15, 0.3)), 0.0f);
}

TEST(AudioMix, ListenerVolumeScalesEverything) {
    Capture c;
    auto& listener = c.scene.CreateObject("ears").AddComponent<engine::AudioListener>();
    listener.SetVolume(0.5f);
    NewSource(c).PlayOneShot(Level(0.8, 1.0));
    c.Run(0.2);
    EXPECT_NEAR(Peak(c.Window(0.05, 0.2)), 0.4f, 0.002);
}

TEST(AudioMix, TheOldestOneShotMakesRoomWhenEveryVoiceIsTaken) {
    Capture c;
    auto& source = NewSource(c);
    const auto clip = Level(0.001, 1.0);
    // Five more sounds than there are voices: the count stays at the limit instead of growing or
    // failing.
    for (int i = 0; i < engine::AudioSystem::kMaxVoices + 5; ++i) source.PlayOneShot(clip);
    EXPECT_EQ(c.audio.ActiveVoices(), engine::AudioSystem::kMaxVoices);
    c.Run(1.2);
    EXPECT_EQ(c.audio.ActiveVoices(), 0);
}

TEST(AudioMix, SameScriptRendersTheSameSamples) {
    auto run = [] {
        Capture c;
        auto& source = NewSource(c, Tone(523.0, 0.3));
        for (int i = 0; i < 6; ++i) {
            source.SetPitch(0.5f + 0.2f * float(i));
            source.PlayOneShot(Tone(300.0 + 50 * i, 0.2), 0.3f);
            c.Run(0.1);
        }
        return c.samples;
    };
    // The samples are compared exactly, without tolerance. Each run has its own scene, and its
    // sounds overlap at different pitches.
    EXPECT_EQ(run(), run());
}

TEST(AudioMix, FormatIsFixedOnceMixingHasBegun) {
    Capture c;
    // An unsupported channel count is refused even before mixing, with a different error from a
    // change that comes too late.
    EXPECT_THROW(c.audio.SetFormat({kRate, 6}), std::invalid_argument);
    c.Run(0.1);
    EXPECT_THROW(c.audio.SetFormat({48000, 2}), std::logic_error);
    engine::Scene ahead;
    auto& audio = ahead.Service<engine::AudioSystem>();
    // No frame has run in this scene, yet opening the mixer ahead already fixes the format.
    audio.OpenMixerAhead();
    EXPECT_THROW(audio.SetFormat({48000, 1}), std::logic_error);
}
