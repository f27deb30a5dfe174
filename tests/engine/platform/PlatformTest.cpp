/*
 * Checks the path between an SDL window and the game in both directions. Window positions pass
 * through a letterbox fit into game pixels counted from the bottom left, and SDL events pass
 * through a translator that feeds the scene's input and reports who gets them; the tests run a
 * scene frame before they read the result. The runner tests drive whole runs in offscreen mode and
 * use callbacks to inspect or change the live window from inside the run. What one run reports at
 * its exit is fed to the next to check that the window's place survives.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include "engine/core/Object.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/platform/Letterbox.h"
#include "engine/platform/SdlInput.h"
#include "engine/platform/Window.h"
#include "engine/platform/WindowRunner.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

TEST(LetterboxTest, KeepsTheImageAspectInAnyWindowShape) {
    // The tighter side sets the scale, and the bars share what is left. For the 1000 square, 720 *
    // 1000 / 1560 = 461.5 rounds to 462, leaving bars of (1000 - 462) / 2 = 269.
    struct Case {
        glm::ivec2 window, image, offset, size;
    } cases[] = {
        {{720, 1560}, {720, 1560}, {0, 0}, {720, 1560}},
        {{1000, 1000}, {720, 1560}, {269, 0}, {462, 1000}},  // wide window: bars left and right
        {{400, 1600}, {720, 1560}, {0, 366}, {400, 867}},    // tall window: bars top and bottom
        {{1920, 1080}, {720, 1560}, {711, 0}, {498, 1080}},  // resized to landscape
    };
    for (const Case& c : cases) {
        const Letterbox lb = FitLetterbox(c.window, c.image);
        EXPECT_EQ(lb.offset, c.offset);
        EXPECT_EQ(lb.size, c.size);
        // Whole-pixel sizes cannot keep the aspect exactly: 462 / 1000 is 0.4620 against 0.4615,
        // hence the tolerance.
        EXPECT_NEAR(static_cast<float>(lb.size.x) / lb.size.y, static_cast<float>(c.image.x) / c.image.y,
                    0.01f);
    }
    // the window's top-left corner of the image is the game's top-left pixel, y counted from the bottom
    const Letterbox lb = FitLetterbox({1000, 1000}, {720, 1560});
    const glm::vec2 topLeft = lb.WindowToScreen({269, 0}, 1000);
    EXPECT_NEAR(topLeft.x, 0.0f, 1e-3f);
    EXPECT_NEAR(topLeft.y, 1560.0f, 1e-3f);
    // x is (500 - 269) / 462 * 720 = 360, and y is half of 1560.
    const glm::vec2 centre = lb.WindowToScreen({500, 500}, 1000);
    EXPECT_NEAR(centre.x, 360.0f, 2.0f);
    EXPECT_NEAR(centre.y, 780.0f, 1e-3f);
}

class SdlInputTest : public ::testing::Test {
protected:
    SDL_Event Key(Uint32 type, SDL_Keycode k, Uint16 mod = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        e.key.keysym.mod = mod;
        return e;
    }
    SdlInputTranslator::Result Send(const SDL_Event& e) {
        // The fixed setup is a square drawable of 1000 pixels showing a 720 by 1560 image, with
        // two drawable pixels to each window point.
        return translator_.Translate(e, input_, FitLetterbox({1000, 1000}, {720, 1560}), {2, 2}, 1000);
    }
    // Sent events are read back through the scene's input after a frame has run, so tests call
    // this between sending and checking.
    void Step() { scene_.Frame(0.016f); }
    Scene scene_;
    // Refers into the scene, so it has to be declared after it.
    Input& input_ = scene_.Service<Input>();
    // Shared by all events of a test because it remembers a key press taken as a shortcut until
    // that key is released.
    SdlInputTranslator translator_;
};

TEST_F(SdlInputTest, AltEnterAndF11ToggleFullScreenWithoutTheGameSeeingThem) {
    EXPECT_EQ(Send(Key(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT)), SdlInputTranslator::Result::ToGame);
    EXPECT_EQ(Send(Key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT)), SdlInputTranslator::Result::ToggleFullscreen);
    Step();
    EXPECT_FALSE(input_.GetKeyDown(engine::Key::Return));
    // Alt on its own is an ordinary key; just the Enter pressed with it is withheld.
    EXPECT_TRUE(input_.GetKey(engine::Key::LeftAlt));
    // the release still counts as the shortcut's, even after Alt went up first
    Send(Key(SDL_KEYUP, SDLK_LALT));
    EXPECT_EQ(Send(Key(SDL_KEYUP, SDLK_RETURN)), SdlInputTranslator::Result::Ignored);
    EXPECT_EQ(Send(Key(SDL_KEYDOWN, SDLK_F11)), SdlInputTranslator::Result::ToggleFullscreen);
    Step();
    EXPECT_FALSE(input_.GetKeyUp(engine::Key::Return));
    EXPECT_FALSE(input_.GetKeyDown(engine::Key::F11));
    // a plain Enter is the game's
    EXPECT_EQ(Send(Key(SDL_KEYDOWN, SDLK_RETURN)), SdlInputTranslator::Result::ToGame);
    Step();
    // The swallowed release ended the shortcut, so the same key reaches the game again.
    EXPECT_TRUE(input_.GetKeyDown(engine::Key::Return));
}

TEST_F(SdlInputTest, PointerEventsArriveInGameScreenPixelsFromTheBottomLeft) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    // 250 points are 500 drawable pixels, the middle of the square, which the letterbox maps to
    // (360, 780).
    e.button.x = 250;  // window points; the drawable has two pixels per point
    e.button.y = 250;
    Send(e);
    Step();
    EXPECT_TRUE(input_.GetMouseButtonDown(0));
    EXPECT_NEAR(input_.MousePosition().x, 360.0f, 2.0f);
    EXPECT_NEAR(input_.MousePosition().y, 780.0f, 1e-3f);
    EXPECT_EQ(KeyFromSdl(SDLK_j), engine::Key::J);
    EXPECT_EQ(KeyFromSdl(SDLK_7), engine::Key::Num7);
    // A key the engine has no counterpart for gives an empty result rather than some default key.
    EXPECT_FALSE(KeyFromSdl(SDLK_PRINTSCREEN).has_value());
}

TEST(ScreenTest, SafeAreaIsTheWholeImageUnlessANotchIsSimulated) {
    Scene scene;
    Screen& s = scene.Service<Screen>();
    s.SetResolution(720, 1560);
    EXPECT_EQ(s.SafeArea(), (PixelRect{0, 0, 720, 1560}));
    EXPECT_FALSE(s.IsMobilePlatform());
    EXPECT_EQ(s.Orientation(), ScreenOrientation::Portrait);
    s.SimulateNotch(88, 68);
    // The insets are top 88 and bottom 68. As y counts from the bottom, the area starts at 68 and
    // is 1560 - 88 - 68 = 1404 high.
    EXPECT_EQ(s.SafeArea(), (PixelRect{0, 68, 720, 1404}));
    s.SetResolution(1560, 720);
    EXPECT_EQ(s.Orientation(), ScreenOrientation::LandscapeLeft);
    s.SimulateNotch(700, 100);  // insets larger than the screen leave an empty, not a negative, area
    EXPECT_GE(s.SafeArea().height, 0.0f);
}

TEST(WindowRunnerTest, WritesTheScreenshotOfTheFrameAtTheAskedTimeAndExits) {
    Scene scene;
    scene.Service<Screen>().SetResolution(90, 160);
    scene.Service<Screen>().SetTargetFrameRate(50);
    Object& cam = scene.CreateObject("Camera");
    cam.AddComponent<Camera>().backgroundColor = {0.25f, 0.5f, 0.75f, 1};
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's picture.
    const auto file =
        std::filesystem::temp_directory_path() / ("jl_shot_" + std::to_string(::getpid()) + ".png");
    RunOptions o;
    o.offscreen = true;
    o.screenshotFile = file.string();
    o.screenshotAt = 0.5;
    o.exitAfterScreenshot = true;
    EXPECT_EQ(RunWindow(scene, o), 0);
    EXPECT_NEAR(scene.GetTime().time, 0.5, 1e-5);  // 25 frames of 1/50 s, and not one more
    EXPECT_EQ(scene.GetTime().frameCount, 25u);
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    auto image = Texture::Decode(file, bytes.str());
    ASSERT_EQ(image->Width(), 90);
    ASSERT_EQ(image->Height(), 160);
    // Colour channels scale to bytes: 0.25 * 255 = 63.75, 0.5 * 255 = 127.5 and 0.75 * 255 =
    // 191.25. The tolerance of 1 allows for either rounding.
    EXPECT_NEAR(image->Pixels()[0], 64, 1);
    EXPECT_NEAR(image->Pixels()[1], 128, 1);
    EXPECT_NEAR(image->Pixels()[2], 191, 1);
    std::filesystem::remove(file);

    o.screenshotFile = "/nonexistent-folder/shot.png";
    // A picture that cannot be written must show in the exit code, so that a calling script
    // notices.
    EXPECT_EQ(RunWindow(scene, o), 1);
}

// The window can be made while the scene still loads; the run then gives it the size the loaded scene chose.
TEST(WindowRunnerTest, AWindowMadeBeforeItsSceneLoadedTakesTheSizeTheSceneChose) {
    Scene scene;
    RunOptions o;
    o.offscreen = true;
    o.maxFrames = 1;
    std::unique_ptr<Window> window = OpenRunWindow(o, {720, 1560});
    scene.Service<Screen>().SetResolution(90, 160);
    glm::ivec2 seen{0, 0};
    // Called inside the run, while the window still exists; after RunWindow returns there would be
    // no window to measure.
    o.beforeEvents = [&](long) { SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &seen.x, &seen.y); };
    EXPECT_EQ(RunWindow(scene, o, std::move(window)), 0);
    // The window is half the scene's 90 by 160 resolution in each direction, not the size it was
    // opened with.
    EXPECT_EQ(seen, glm::ivec2(45, 80));
}

// The place a run ends with, as the next run would be given it.
WindowPlacement RunAndKeepPlace(const std::optional<WindowPlacement>& from,
                                const std::function<void(SDL_Window*)>& during = {}) {
    Scene scene;
    scene.Service<Screen>().SetResolution(90, 160);
    RunOptions o;
    o.offscreen = true;
    o.maxFrames = 3;
    o.minimumSize = {150, 300};
    o.placement = from;
    WindowPlacement kept;
    o.placementAtExit = [&](const WindowPlacement& p) { kept = p; };
    // Acts on the first turn, before events are handled, so an event pushed by the callback is
    // still seen by the same run.
    o.beforeEvents = [&](long turn) {
        if (turn == 0 && during) during(SDL_GL_GetCurrentWindow());
    };
    EXPECT_EQ(RunWindow(scene, o), 0);
    return kept;
}

TEST(WindowRunnerTest, TheWindowsSizeAndFullScreenComeBackClampedToADisplay) {
    SDL_Rect display{};
    // The display bounds are read here, while a run has SDL's video started, and kept for the
    // clamping cases below.
    const WindowPlacement first = RunAndKeepPlace(std::nullopt, [&](SDL_Window* w) {
        ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &display), 0) << SDL_GetError();
        SDL_SetWindowSize(w, 420, 700);
        SDL_Event f11{};
        f11.type = SDL_KEYDOWN;
        f11.key.keysym.sym = SDLK_F11;
        SDL_PushEvent(&f11);
    });
    // The run ends in full screen, yet the size kept must be the windowed one, or the window could
    // not return to it later.
    EXPECT_EQ(first.width, 420);
    EXPECT_EQ(first.height, 700);
    EXPECT_TRUE(first.fullscreen);

    bool restored = false;
    const WindowPlacement second = RunAndKeepPlace(first, [&](SDL_Window* w) {
        int width = 0, height = 0;
        SDL_GetWindowSize(w, &width, &height);
        restored = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        // Leaving full screen uncovers the windowed size, which shows that it was restored
        // underneath.
        SDL_SetWindowFullscreen(w, 0);
        SDL_GetWindowSize(w, &width, &height);
        EXPECT_EQ(width, 420);
        EXPECT_EQ(height, 700);
    });
    EXPECT_TRUE(restored);
    EXPECT_EQ(second.width, 420);

    struct Case {
        const char* what;
        WindowPlacement saved;
    };
    const Case cases[] = {
        {"off every display", {display.x + display.w + 5000, display.y - 9000, 400, 600, false}},
        {"below the minimum", {display.x, display.y, 60, 40, false}},
        {"larger than the display", {display.x, display.y, display.w * 3, display.h * 3, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The checks run inside the callback because they concern the window as first opened from
        // the saved place, not the place reported at exit.
        RunAndKeepPlace(c.saved, [&](SDL_Window* w) {
            int x = 0, y = 0, width = 0, height = 0;
            SDL_GetWindowPosition(w, &x, &y);
            SDL_GetWindowSize(w, &width, &height);
            // A display smaller than the minimum size wins over it, so the lower bound is the
            // smaller of the two.
            EXPECT_GE(width, std::min(150, display.w));
            EXPECT_GE(height, std::min(300, display.h));
            EXPECT_LE(width, display.w);
            EXPECT_LE(height, display.h);
            EXPECT_GE(x, display.x);
            EXPECT_GE(y, display.y);
            EXPECT_LE(x + width, display.x + display.w);
            EXPECT_LE(y + height, display.y + display.h);
        });
    }
}

}  // namespace
}  // namespace engine
