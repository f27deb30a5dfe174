// The player's settings: kept across runs, damaged files and stray values give the defaults, and the
// command line's one-run switches are never saved.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/storage/StoreFile.h"
#include "game/core/GameSettings.h"
#include "tests/engine/TempDir.h"

namespace {

// A player who never saved anything has sound on at full volume, both display options off, and an
// empty optional instead of a window place.
void ExpectDefaults(const GameSettings& s) {
    EXPECT_TRUE(s.SoundOn());
    EXPECT_FLOAT_EQ(s.MasterVolume(), 1.0f);
    EXPECT_FALSE(s.ColourBlindAssist());
    EXPECT_FALSE(s.ShowFps());
    EXPECT_FALSE(s.Window().has_value());
}

TEST(GameSettingsTest, EverySettingSurvivesARestart) {
    testutil::TempDir dir;
    ExpectDefaults(GameSettings::Open(dir.Path()));
    {
        // The inner block ends this object's life before the file is opened again, so the checks
        // below read what was stored and not what this object remembers.
        GameSettings s = GameSettings::Open(dir.Path());
        s.SetSoundOn(false);
        s.SetMasterVolume(0.35f);
        s.SetColourBlindAssist(true);
        s.SetShowFps(true);
        // A negative x is a valid place, such as a monitor to the left of the main one, so the
        // sign has to survive as well.
        s.SetWindow({-40, 30, 500, 900, true});
    }
    const GameSettings s = GameSettings::Open(dir.Path());
    EXPECT_FALSE(s.SoundOn());
    EXPECT_FLOAT_EQ(s.MasterVolume(), 0.35f);
    EXPECT_TRUE(s.ColourBlindAssist());
    EXPECT_TRUE(s.ShowFps());
    ASSERT_TRUE(s.Window().has_value());
    EXPECT_EQ(s.Window()->x, -40);
    EXPECT_EQ(s.Window()->height, 900);
    EXPECT_TRUE(s.Window()->fullscreen);
}

// How many times the settings file was written: its generation number.
uint64_t Writes(const testutil::TempDir& dir) {
    std::ifstream in(dir.Path() / GameSettings::kFileName, std::ios::binary);
    // A file that does not decode counts as 0 writes, so the test first checks that its starting
    // count is above 0 before comparing later counts with it.
    const auto g = engine::DecodeStore(std::string(std::istreambuf_iterator<char>(in), {}));
    return g ? g->generation : 0;
}

TEST(GameSettingsTest, TheWindowsPlaceIsOneWriteAndNoneWhenItDidNotMove) {
    testutil::TempDir dir;
    GameSettings s = GameSettings::Open(dir.Path());
    s.SetWindow({10, 20, 500, 900, false});
    const uint64_t first = Writes(dir);
    EXPECT_GT(first, 0u);
    s.SetWindow({10, 20, 500, 900, false});
    EXPECT_EQ(Writes(dir), first);
    s.SetWindow({10, 20, 500, 900, true});
    EXPECT_EQ(Writes(dir), first + 1);
    // Four of the five values change here, yet the generation may rise by one only: the place has
    // to be saved as a single batch, not one write per value.
    s.SetWindow({11, 21, 501, 901, true});
    EXPECT_EQ(Writes(dir), first + 2);
    EXPECT_EQ(GameSettings::Open(dir.Path()).Window()->width, 501);
}

TEST(GameSettingsTest, ADamagedFileGivesTheDefaults) {
    testutil::TempDir dir;
    {
        GameSettings s = GameSettings::Open(dir.Path());
        s.SetSoundOn(false);
        s.SetColourBlindAssist(true);
    }
    // Both the settings file and its .prev companion are overwritten, so neither can supply the
    // values saved above.
    for (const char* name : {"settings.kv", "settings.kv.prev"}) std::ofstream(dir / name) << "not settings";
    GameSettings s = GameSettings::Open(dir.Path());
    ExpectDefaults(s);
    s.SetShowFps(true);  // and the file can be written again
    EXPECT_TRUE(s.Healthy()) << s.LastError();
    EXPECT_TRUE(GameSettings::Open(dir.Path()).ShowFps());
}

TEST(GameSettingsTest, ValuesFromAnEditedFileAreBroughtIntoRange) {
    testutil::TempDir dir;
    {
        engine::KeyValueStore store = engine::KeyValueStore::Open(dir.Path(), GameSettings::kFileName);
        // Stored directly, because this stands for a file edited by hand. 5000 percent would be a
        // volume of 50.0, and reading has to bring it down to 1.0; the setter is tried at the
        // other end, where -2.0 becomes 0.0.
        store.SetInt("volume_percent", 5000);
    }
    GameSettings s = GameSettings::Open(dir.Path());
    EXPECT_FLOAT_EQ(s.MasterVolume(), 1.0f);
    s.SetMasterVolume(-2.0f);
    EXPECT_FLOAT_EQ(s.MasterVolume(), 0.0f);
}

TEST(GameSettingsTest, AWindowWithoutASizeIsNoWindow) {
    struct Case {
        int width, height;
    };
    // One bad side is enough to discard the place: a negative width with a good height, a good
    // width with zero height, and both zero.
    for (const Case c : {Case{-3, 700}, Case{500, 0}, Case{0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        testutil::TempDir dir;
        {
            engine::KeyValueStore store = engine::KeyValueStore::Open(dir.Path(), GameSettings::kFileName);
            store.SetInt("window_x", 10);
            store.SetInt("window_width", c.width);
            store.SetInt("window_height", c.height);
        }
        EXPECT_FALSE(GameSettings::Open(dir.Path()).Window().has_value());
    }
}

TEST(GameSettingsTest, MuteAndShowFpsFromTheCommandLineHoldForOneRunOnly) {
    testutil::TempDir dir;
    {
        GameSettings s = GameSettings::Open(dir.Path());
        s.MuteForThisRun();
        s.ShowFpsForThisRun();
        EXPECT_FALSE(s.SoundOn());
        EXPECT_TRUE(s.ShowFps());
        // The mute and the FPS switch are still on during this write. If it stored the values in
        // effect, the next opening would find the sound off.
        s.SetColourBlindAssist(true);  // another setting saved in the same run keeps them out
    }
    {
        GameSettings s = GameSettings::Open(dir.Path());
        EXPECT_TRUE(s.SoundOn());
        EXPECT_FALSE(s.ShowFps());
        // the player's own choice in such a run is saved
        s.MuteForThisRun();
        // Under the mute SoundOn() is false, so this passes true, which is what the file already
        // holds. The setter must lift the mute even though the stored value does not change.
        s.SetSoundOn(!s.SoundOn());
        EXPECT_TRUE(s.SoundOn());
        s.SetSoundOn(false);
    }
    EXPECT_FALSE(GameSettings::Open(dir.Path()).SoundOn());
}

}  // namespace
