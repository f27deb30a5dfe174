// The game's command line: every flag reaches the field it names, and a line that cannot be run is
// refused with a message naming the flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Options.h"

namespace {

// Puts a program name in front, as in a real argv, so the tests list only flags. The vector is
// taken by value, so the insertion leaves the caller's list unchanged.
Options Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "jellylanes");
    return ParseOptions(static_cast<int>(args.size()), args.data());
}

// Mixes the two ways of giving a value, the next argument and "=", so both are covered.
TEST(OptionsTest, TheWindowsFlagsReachTheWindowLoopsOptions) {
    const Options o = Parse({"--screenshot", "out.png", "--at=2.5", "--exit-after-screenshot", "--show-fps",
                             "--fullscreen", "--simulate-notch"});
    EXPECT_EQ(o.window.screenshotFile, "out.png");
    EXPECT_DOUBLE_EQ(o.window.screenshotAt, 2.5);
    EXPECT_TRUE(o.window.exitAfterScreenshot);
    EXPECT_TRUE(o.window.showFps);
    EXPECT_TRUE(o.window.fullscreen);
    EXPECT_TRUE(o.window.simulateNotch);

    // A second parse without the window flags shows that each of them starts out off or empty.
    const Options plain = Parse({"--headless"});
    EXPECT_TRUE(plain.headless);
    EXPECT_EQ(plain.window.screenshotFile, "");
    EXPECT_FALSE(plain.window.exitAfterScreenshot || plain.window.showFps || plain.window.fullscreen ||
                 plain.window.simulateNotch);
}

TEST(OptionsTest, TheRunsFlagsReachTheirFields) {
    const Options o =
        Parse({"--scene", "Scenes/Demo", "--frames", "120", "--fps=50", "--seed", "0x2a", "--levels", "3",
               "--autoplay", "idle", "--record", "a.input", "--replay", "b.input", "--mute"});
    EXPECT_EQ(o.scene, "Scenes/Demo");
    EXPECT_EQ(o.frames, 120u);
    EXPECT_DOUBLE_EQ(o.fps, 50.0);
    // The seed may be hexadecimal: 0x2a is 2 * 16 + 10 = 42.
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.levels, 3u);
    EXPECT_EQ(o.autoplay, "idle");
    EXPECT_EQ(o.record, "a.input");
    EXPECT_EQ(o.replay, "b.input");
    EXPECT_TRUE(o.mute);
}

TEST(OptionsTest, CommandLinesThatCannotRunAreRefusedNamingTheFlag) {
    // Each case pairs a command line with the start of its expected message. "--screenshot" with
    // nothing after it and "--screenshot=" with an empty value are separate cases, because their
    // messages differ.
    struct Case {
        std::vector<const char*> args;
        const char* message;
    } cases[] = {
        {{"--at", "soon"}, "--at needs a number of seconds, not \"soon\""},
        {{"--at", "-1"}, "--at needs a number of seconds, not \"-1\""},
        {{"--screenshot"}, "--screenshot needs a value (FILE)"},
        {{"--screenshot="}, "--screenshot needs a file"},
        {{"--show-fps=yes"}, "--show-fps takes no value"},
        {{"--no-such-flag"}, "unknown option \"--no-such-flag\""},
        {{"--fps", "0"}, "--fps needs a number of frames per second above 0, not \"0\""},
        {{"--seed", "12x"}, "--seed needs a whole number, not \"12x\""},
        {{"--levels", "0"}, "--levels needs at least 1"},
        {{"--autoplay", "fast"}, "--autoplay takes perfect, idle or random, not \"fast\""},
        {{"--record", "a.input", "--replay", "a.input"}, "--record and --replay name the same file"},
        {{"--headless", "--screenshot", "s.png"}, "--screenshot needs drawing"},
    };
    for (const Case& c : cases) {
        // Adds the expected message to any failure in the loop, which tells the cases apart.
        SCOPED_TRACE(c.message);
        try {
            Parse(c.args);
            // Reached only when Parse returned without throwing.
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& e) {
            // Searching backwards from position 0 can match only at the start, so the result is 0
            // exactly when the text begins with the expected message. More text may follow it,
            // which lets a case leave out the rest of the wording.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

}  // namespace
