// The audio manager: its tables, its six sources and every way of playing, heard through the mixer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <span>
#include <vector>

#include <unistd.h>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Scene.h"
#include "engine/tween/Ease.h"
#include "game/core/ResourceLoader.h"
#include "game/fx/AudioManager.h"

using Managers::AudioManager;
using Managers::GameAudio;
using Managers::SoundEffect;
using Managers::UISound;

namespace {

// Every clip is normalised to this peak by the synthesiser.
constexpr float kClipPeak = 0.89f;

// Runs the manager against the real mixer and collects the samples it puts out. Tests can thus
// check the loudness that is really heard as well as the settings of the sources. Run moves the
// scene on in frames of 1/60 s, and PeakOver does the same while measuring the output.
class AudioManagerTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterAudioFxComponents();
        // A single channel keeps the collected samples a plain run of values in time, with no
        // interleaving to take apart.
        audio.SetFormat({44100, 1});
        audio.SetSampleListener(
            [this](std::span<const float> s) { samples.insert(samples.end(), s.begin(), s.end()); });
        engine::Object& object = scene.CreateObject("AudioManager");
        object.SetTag("AudioManager");
        manager = &object.AddComponent<AudioManager>();
        // The first frame activates the manager, so tests begin with its sources already added and
        // with anything set to play on activation already started.
        scene.Frame(1.0f / 60.0f);
    }

    void Run(double seconds) {
        // Rounded, not cut off, so that a product falling just below a whole number does not lose
        // a frame. 0.2 s gives 12 frames.
        for (int i = 0, n = static_cast<int>(std::lround(seconds * 60.0)); i < n; ++i)
            scene.Frame(1.0f / 60.0f);
    }
    // The loudest sample of what the next `seconds` of play bring.
    float PeakOver(double seconds) {
        // Drops what earlier calls left behind, so only sound mixed from here on counts. A voice
        // that is still playing does count, so a test must let one sound end before it measures
        // the next.
        samples.clear();
        Run(seconds);
        float p = 0.0f;
        // Measured on the absolute value, because the loudest sample may lie on the negative half
        // of the wave.
        for (float v : samples) p = std::max(p, std::fabs(v));
        return p;
    }

    engine::Scene scene;
    engine::AudioSystem& audio = scene.Service<engine::AudioSystem>();
    std::vector<float> samples;
    AudioManager* manager = nullptr;
};

// The sizes and the rows work together: 19 effects and 4 interface sounds are expected, and there
// is one row for each, so an entry added to a table without a row here fails on the size.
TEST_F(AudioManagerTest, LoadsEveryClipOfBothTablesAtItsPath) {
    EXPECT_EQ(manager->SoundEffects().size(), 19u);
    EXPECT_EQ(manager->UISounds().size(), 4u);
    // Every row: its value, its clip's path (spelling and odd names included) and its volume.
    struct Row {
        int value;
        const GameAudio& audio;
        int expectValue;
        const char* path;
        float volume;
    };
    // The explicit return type keeps this a reference to the table's own entry; a lambda with a
    // deduced type would return a copy.
    const auto fx = [&](SoundEffect e) -> const GameAudio& { return manager->Effect(e); };
    const auto ui = [&](UISound u) -> const GameAudio& { return manager->Interface(u); };
    const Row rows[] = {
        {static_cast<int>(SoundEffect::CoinCollect), fx(SoundEffect::CoinCollect), 0, "CoinPickup", 0.4f},
        {static_cast<int>(SoundEffect::WeaponCollect), fx(SoundEffect::WeaponCollect), 1, "WeaponCollect",
         0.75f},
        {static_cast<int>(SoundEffect::FinishLine), fx(SoundEffect::FinishLine), 2, "FinishLine", 0.75f},
        {static_cast<int>(SoundEffect::Success), fx(SoundEffect::Success), 3, "Success", 0.25f},
        {static_cast<int>(SoundEffect::Death), fx(SoundEffect::Death), 4, "RingB", 0.2f},
        {static_cast<int>(SoundEffect::RingBB), fx(SoundEffect::RingBB), 5, "RingBB", 0.7f},
        {static_cast<int>(SoundEffect::Flying), fx(SoundEffect::Flying), 6, "Flying", 0.85f},
        {static_cast<int>(SoundEffect::Multiplier), fx(SoundEffect::Multiplier), 7, "Multiplier", 0.55f},
        {static_cast<int>(SoundEffect::WingAdd), fx(SoundEffect::WingAdd), 8, "WeaponAdd", 0.0f},
        {static_cast<int>(SoundEffect::FallDeath), fx(SoundEffect::FallDeath), 9, "FallDeath", 0.65f},
        {static_cast<int>(SoundEffect::ColorBlob), fx(SoundEffect::ColorBlob), 10, "ColorBlob", 0.75f},
        {static_cast<int>(SoundEffect::SpeedBoost), fx(SoundEffect::SpeedBoost), 11, "SpeedBoost", 0.65f},
        {static_cast<int>(SoundEffect::CollectA), fx(SoundEffect::CollectA), 12, "COL_A", 0.6f},
        {static_cast<int>(SoundEffect::CollectB), fx(SoundEffect::CollectB), 13, "COL_B", 0.95f},
        {static_cast<int>(SoundEffect::Flap1), fx(SoundEffect::Flap1), 14, "Flap1", 0.34f},
        {static_cast<int>(SoundEffect::Flap2), fx(SoundEffect::Flap2), 15, "Flap2", 0.34f},
        {static_cast<int>(SoundEffect::Blob), fx(SoundEffect::Blob), 16, "blob", 1.0f},
        {static_cast<int>(SoundEffect::ColorDip), fx(SoundEffect::ColorDip), 17, "ColorDip", 0.75f},
        {static_cast<int>(SoundEffect::RingG), fx(SoundEffect::RingG), 18, "RingG", 0.5f},
        {static_cast<int>(UISound::Button), ui(UISound::Button), 0, "ButtonChoice", 1.0f},
        {static_cast<int>(UISound::Next), ui(UISound::Next), 1, "Next", 0.2f},
        {static_cast<int>(UISound::Previous), ui(UISound::Previous), 2, "Previous", 0.2f},
        {static_cast<int>(UISound::CoinSpent), ui(UISound::CoinSpent), 3, "CoinSpent", 0.3f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(r.value, r.expectValue);
        // Compares pointers, not sound data, so it relies on Load giving the same clip object each
        // time it is asked for the same path.
        EXPECT_EQ(r.audio.Clip(),
                  engine::Resources::Load<engine::AudioClip>(std::string("Sound/SFX/") + r.path));
        EXPECT_FLOAT_EQ(r.audio.Volume(), r.volume);
    }

    // The clips themselves: short, normalised, never clipping.
    std::vector<std::shared_ptr<const engine::AudioClip>> clips;
    for (const auto& [key, effect] : manager->SoundEffects()) clips.push_back(effect.Clip());
    for (const auto& [key, sound] : manager->UISounds()) clips.push_back(sound.Clip());
    for (const auto& clip : clips) {
        SCOPED_TRACE(clip->Name());
        ASSERT_NE(clip, nullptr);
        EXPECT_GT(clip->Length(), 0.05);
        EXPECT_LE(clip->Length(), 2.0);
        int peak = 0;
        for (int16_t s : clip->Samples()) peak = std::max(peak, std::abs(int(s)));
        // 0.89 of full scale is a sample value of about 29163, and the tolerance lets the peak lie
        // between roughly 28835 and 29490.
        EXPECT_NEAR(peak / 32767.0, kClipPeak, 0.01);
    }
}

// The position in the component list is part of what is checked, so adding the sources in another
// order fails here. Three of them carry a fixed clip at its table volume; the others start without
// a clip at volume 1, since their clip is chosen at each play.
TEST_F(AudioManagerTest, AddsSixSourcesInOrderWithTheirSettings) {
    const auto sources = manager->GetObject().GetComponents<engine::AudioSource>();
    ASSERT_EQ(sources.size(), 6u);
    EXPECT_EQ(sources[0], manager->SoundEffectSource());
    EXPECT_EQ(sources[1], manager->SoundEffectSourceFlap());
    EXPECT_EQ(sources[2], manager->WingCollectedAudioSource());
    EXPECT_EQ(sources[3], manager->UIAudioSource());
    EXPECT_EQ(sources[4], manager->FlyingAudioSource());
    EXPECT_EQ(sources[5], manager->WingAddedAudioSource());

    struct Expect {
        std::shared_ptr<const engine::AudioClip> clip;
        float volume;
        bool loop;
    } expect[] = {{nullptr, 1.0f, false},
                  {nullptr, 1.0f, false},
                  {manager->Effect(SoundEffect::CollectA).Clip(), 0.6f, false},
                  {nullptr, 1.0f, false},
                  {manager->Effect(SoundEffect::Flying).Clip(), 0.85f, true},
                  {manager->Effect(SoundEffect::WingAdd).Clip(), 0.0f, false}};
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sources[i]->Clip(), expect[i].clip);
        EXPECT_FLOAT_EQ(sources[i]->Volume(), expect[i].volume);
        EXPECT_EQ(sources[i]->Loop(), expect[i].loop);
        EXPECT_FLOAT_EQ(sources[i]->Pitch(), 1.0f);
        EXPECT_FALSE(sources[i]->IsPlaying());  // none plays on activation
    }
}

TEST_F(AudioManagerTest, EffectsPlayAtTableVolumeTimesMultiplierWithTheirPitch) {
    struct Case {
        const char* name;
        bool flap;
        SoundEffect effect;
        float multiplier, pitch, volume;
    } cases[] = {
        {"Death plays RingB at 0.2", false, SoundEffect::Death, 1.0f, 1.0f, 0.2f},
        {"Success doubled", false, SoundEffect::Success, 2.0f, 1.0f, 0.5f},
        {"RingG", false, SoundEffect::RingG, 1.0f, 1.0f, 0.5f},
        {"Flap1 halved on the flap source", true, SoundEffect::Flap1, 0.5f, 1.0f, 0.17f},
        {"Blob at half pitch", false, SoundEffect::Blob, 1.0f, 0.5f, 1.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.flap)
            manager->PlayFlap(k.effect, k.multiplier, k.pitch);
        else
            manager->Play(k.effect, k.multiplier, k.pitch);
        engine::AudioSource* source =
            k.flap ? manager->SoundEffectSourceFlap() : manager->SoundEffectSource();
        EXPECT_FLOAT_EQ(source->Pitch(), k.pitch);
        EXPECT_TRUE(source->IsPlaying());
        // The two seconds also let the sound run out, which the next check and the next case on
        // the same source need. Blob at half pitch takes twice its length, so it has to fit in
        // that time as well.
        EXPECT_NEAR(PeakOver(2.0), k.volume * kClipPeak, 0.01);
        EXPECT_FALSE(source->IsPlaying());
    }
}

// Pitch belongs to the source, not to the single sound: it outlives the sound that set it and
// changes only when the next effect on that source brings its own.
TEST_F(AudioManagerTest, PitchStaysPerSourceUntilTheNextPlayOnIt) {
    manager->Play(SoundEffect::Blob, 1.0f, 0.5f);
    // At half pitch the blob lasts twice its length.
    const double blob = manager->Effect(SoundEffect::Blob).Clip()->Length();
    // One and a half lengths is past the end at normal pitch but short of the two lengths needed
    // at half pitch. The further length below makes two and a half, when the blob must be over.
    Run(blob * 1.5);
    EXPECT_TRUE(manager->SoundEffectSource()->IsPlaying());
    Run(blob);
    EXPECT_FALSE(manager->SoundEffectSource()->IsPlaying());
    EXPECT_FLOAT_EQ(manager->SoundEffectSource()->Pitch(), 0.5f);

    manager->PlayFlap(SoundEffect::Flap2, 1.0f, 1.5f);
    manager->Play(UISound::Button);
    EXPECT_FLOAT_EQ(manager->SoundEffectSource()->Pitch(), 0.5f);  // untouched by the flap source
    EXPECT_FLOAT_EQ(manager->UIAudioSource()->Pitch(), 1.0f);      // never set

    manager->Play(SoundEffect::RingG, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(manager->SoundEffectSource()->Pitch(), 1.0f);
}

// The second effect starts 0.2 s into the first, while that is still sounding. Two voices at once
// mean that effects sharing a source are mixed and do not replace each other.
TEST_F(AudioManagerTest, EffectsOverlapOnTheirSource) {
    manager->Play(SoundEffect::Success, 1.0f, 1.0f);
    Run(0.2);
    manager->Play(SoundEffect::CoinCollect, 1.0f, 1.0f);
    EXPECT_EQ(audio.ActiveVoices(), 2);  // the jingle is not cut
}

TEST_F(AudioManagerTest, InterfaceSoundsPlayAtTheirTableVolume) {
    manager->Play(UISound::Button);
    // Half a second has to outlast the button's clip: any rest of it would drown the next sound,
    // whose peak is only 0.2 × 0.89 = 0.178.
    EXPECT_NEAR(PeakOver(0.5), 1.0f * kClipPeak, 0.01);
    manager->Play(UISound::Next);
    EXPECT_NEAR(PeakOver(0.5), 0.2f * kClipPeak, 0.01);
}

// The source starts out holding CollectA, and each accepted call switches the clip before playing,
// so the first one heard is CollectB. A call made while the source sounds changes neither clip nor
// pitch and does not use up a turn: the next accepted call plays CollectA.
TEST_F(AudioManagerTest, WingCollectedAlternatesAndDropsCallsWhileSounding) {
    engine::AudioSource& source = *manager->WingCollectedAudioSource();
    const auto collectA = manager->Effect(SoundEffect::CollectA).Clip();
    const auto collectB = manager->Effect(SoundEffect::CollectB).Clip();

    manager->PlayWingCollectedAudio(1.0f);
    EXPECT_EQ(source.Clip(), collectB);
    EXPECT_TRUE(source.IsPlaying());
    manager->PlayWingCollectedAudio(1.2f);  // still sounding: dropped
    EXPECT_EQ(source.Clip(), collectB);
    EXPECT_FLOAT_EQ(source.Pitch(), 1.0f);
    // The switch replaces the clip but not the volume, which stays at the 0.6 set for CollectA.
    // The peak is therefore 0.6 × 0.89 = 0.534, not the 0.846 that CollectB's own 0.95 would give.
    // The full second also lets the clip end, so the next call is accepted.
    EXPECT_NEAR(PeakOver(1.0), 0.6f * kClipPeak, 0.01);  // CollectB at the CollectA volume

    manager->PlayWingCollectedAudio(1.0f);
    EXPECT_EQ(source.Clip(), collectA);
    EXPECT_NEAR(PeakOver(1.0), 0.6f * kClipPeak, 0.01);
    manager->PlayWingCollectedAudio(0.8f);
    EXPECT_EQ(source.Clip(), collectB);
    EXPECT_FLOAT_EQ(source.Pitch(), 0.8f);
    EXPECT_FLOAT_EQ(source.Volume(), 0.6f);
}

// The source counts as playing until its fade is over. A start during the fade is therefore
// ignored and the fade goes on to silence; only a start after that brings the loop back, at volume
// 1.
TEST_F(AudioManagerTest, FlyingLoopStartsAtFullVolumeAndFadesOutOverOneSecond) {
    engine::AudioSource& flying = *manager->FlyingAudioSource();
    manager->StopFlyingAudio();  // not playing: nothing, and no fade left waiting
    manager->PlayFlyingAudio();
    EXPECT_TRUE(flying.IsPlaying());
    EXPECT_FLOAT_EQ(flying.Volume(), 1.0f);  // the table's 0.85 only stood until the first start
    // Three seconds is longer than the clip and longer than a fade, so this shows both that the
    // sound loops and that the early stop above left nothing behind to end it.
    const float loud = PeakOver(3.0);        // loops past the clip's length
    EXPECT_TRUE(flying.IsPlaying());
    EXPECT_NEAR(loud, kClipPeak, 0.01);

    manager->StopFlyingAudio();
    Run(0.5);
    EXPECT_TRUE(flying.IsPlaying());
    // The fade follows the tween's default ease, not a straight line, so the expected volume is
    // taken from that same ease at half its time.
    const float halfway = 1.0f - engine::EaseValue(engine::kDefaultEase, 0.5f);
    EXPECT_NEAR(flying.Volume(), halfway, 0.02f);
    manager->PlayFlyingAudio();  // during the fade: nothing
    EXPECT_NEAR(flying.Volume(), halfway, 0.02f);
    // Together with the 0.5 s before, this makes 1.1 s, just past the one-second fade. Had the
    // ignored start cancelled the fade, the loop would still be playing.
    Run(0.6);
    EXPECT_FALSE(flying.IsPlaying());

    manager->PlayFlyingAudio();
    EXPECT_TRUE(flying.IsPlaying());
    EXPECT_FLOAT_EQ(flying.Volume(), 1.0f);
    // Longer than a whole fade, so a leftover of the old one would show up as a lower volume or a
    // stopped source.
    Run(1.5);
    EXPECT_TRUE(flying.IsPlaying());
    EXPECT_FLOAT_EQ(flying.Volume(), 1.0f);
}

// The table volume of 0 silences the sound but does not skip it: the source really plays and holds
// a voice, though the mixer puts out exact zeros. The second call comes while it is playing, and
// the count of one shows that it adds no voice.
TEST_F(AudioManagerTest, WingAddedPlaysSilently) {
    manager->PlayWingAddedAudio();
    EXPECT_TRUE(manager->WingAddedAudioSource()->IsPlaying());
    EXPECT_FLOAT_EQ(manager->WingAddedAudioSource()->Volume(), 0.0f);
    EXPECT_EQ(PeakOver(0.1), 0.0f);
    manager->PlayWingAddedAudio();  // still playing: not restarted
    EXPECT_EQ(audio.ActiveVoices(), 1);
}

// Points the resource root at a copy of the sound folder that lacks one file. The other clips are
// all there, so the blob is the only one that can be reported missing. No frame is run: the clips
// are loaded, and the error thrown, inside AddComponent.
TEST(AudioManagerMissingClip, FailsWithTheLoadersNotFoundMessage) {
    RegisterAudioFxComponents();
    // The root is shared by the whole test process, so it is kept here and put back at the end;
    // otherwise later tests would load from the temporary folder.
    const auto saved = engine::Resources::Root();
    // The process id keeps test processes that run at the same time out of each other's folder.
    const auto root = std::filesystem::temp_directory_path() / ("jl_sfx_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Sound/SFX");
    for (const auto& f : std::filesystem::directory_iterator(saved / "Sound/SFX"))
        if (f.path().filename() != "blob.wav")
            std::filesystem::copy_file(f.path(), root / "Sound/SFX" / f.path().filename());
    engine::Resources::SetRoot(root);

    engine::Scene scene;
    try {
        scene.CreateObject("AudioManager").AddComponent<AudioManager>();
        ADD_FAILURE() << "created without its blob clip";
    } catch (const FileNotFoundError& e) {
        // The message names the path as it was asked for, below the root and without the .wav
        // ending, followed directly by the loader's fixed text.
        EXPECT_STREQ(e.what(), "Sound/SFX/blob...no file found - please check the configuration");
    }
    engine::Resources::SetRoot(saved);
    std::filesystem::remove_all(root);
}

}  // namespace
