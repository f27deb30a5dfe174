// The pause in a real (offscreen) window loop: Esc and a lost focus hold the level still under the menu,
// the menu's buttons and keys change the settings, and a run with pauses is the same run as without.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/platform/WindowRunner.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameSettings.h"
#include "game/ui/PauseMenu.h"
#include "game/ui/PauseOverlay.h"
#include "tests/game/MainSceneFixture.h"

namespace {

void PushKey(SDL_Keycode key) {
    for (const bool down : {true, false}) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
}

void PushWindowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    SDL_PushEvent(&e);
}

// Any event wakes a held loop, which otherwise sleeps until the player does something.
void Nudge() {
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
}

void PushClick(glm::ivec2 windowPoint, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = windowPoint.x;
    e.button.y = windowPoint.y;
    SDL_PushEvent(&e);
}

class PauseOverlayTest : public MainSceneFixture {
protected:
    // One run of the game in an offscreen window; `script` is called at every turn of the loop.
    void RunWindow(long frames, const std::function<void(long turn)>& script,
                   const std::filesystem::path& record = {}) {
        LoadMainScene(7);
        if (!record.empty()) scene->Service<engine::Input>().StartRecording(record);
        settings.emplace(GameSettings::Open(dataDir));
        PauseOverlay overlay(*scene, *settings);
        pause = &overlay;
        engine::RunOptions run;
        run.offscreen = true;
        run.maxFrames = frames;
        overlay.Attach(run);
        run.beforeEvents = script;
        engine::RunWindow(*scene, run);
        scene->Service<engine::Input>().StopRecording();
        pause = nullptr;
    }

    // The window point over the middle of a widget of the menu (the window shows the image at half size).
    glm::ivec2 WindowPointOf(engine::Button& button) {
        glm::vec2 c[4];
        button.GetObject().GetComponent<engine::RectTransform>()->WorldCorners(c);
        const glm::vec2 mid = (c[0] + c[2]) * 0.5f;
        SDL_Window* w = SDL_GL_GetCurrentWindow();
        int ww = 0, wh = 0;
        SDL_GetWindowSize(w, &ww, &wh);
        const float scale =
            static_cast<float>(wh) / static_cast<float>(scene->Service<engine::Screen>().Height());
        return {static_cast<int>(mid.x * scale), wh - static_cast<int>(mid.y * scale)};
    }

    uint64_t FrameCount() const { return scene->GetTime().frameCount; }
    bool InLevel() const { return ui->guiActiveState == UI::UIState::InGame; }

    // A tap in the middle of the window once the main menu is up starts the level (by game frame, so that
    // runs with and without pauses get the same input).
    std::function<void(long)> StartLevelAt(uint64_t frame) {
        return [this, frame](long) {
            if (FrameCount() == frame) PushClick({180, 390}, true);
            if (FrameCount() == frame + 2) PushClick({180, 390}, false);
        };
    }

    std::optional<GameSettings> settings;
    PauseOverlay* pause = nullptr;
};

TEST_F(PauseOverlayTest, EscAndALostFocusHoldTheLevelUntilResumed) {
    const auto start = StartLevelAt(60);
    uint64_t heldAt = 0;
    float heldClock = 0.0f;
    int heldTurns = 0, stage = 0;
    RunWindow(400, [&](long turn) {
        start(turn);
        if (pause->IsOpen()) {
            // the level's frame count and clock stand still however long the menu stays
            EXPECT_EQ(FrameCount(), heldAt);
            EXPECT_EQ(session->GetTime(), heldClock);
            Nudge();
            if (++heldTurns < 5) return;
            heldTurns = 0;
            if (stage == 1) PushKey(SDLK_ESCAPE);
            if (stage == 2) {  // Resume, clicked where the player sees it
                const glm::ivec2 at = WindowPointOf(*pause->Menu().ResumeButton());
                PushClick(at, true);
                PushClick(at, false);
            }
            return;
        }
        if (!InLevel() || FrameCount() < 150 + 60 * static_cast<uint64_t>(stage)) return;
        ASSERT_GT(session->GetTime(), 0.5f);
        heldAt = FrameCount();
        heldClock = session->GetTime();
        if (stage == 0) PushKey(SDLK_ESCAPE);
        if (stage == 1) PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        if (stage < 2)
            ++stage;
        else
            stage = 3;
    });
    EXPECT_EQ(stage, 3) << "both pauses ended";
    EXPECT_EQ(FrameCount(), 400u);
    EXPECT_TRUE(InLevel());
}

TEST_F(PauseOverlayTest, ARunWithPausesReplaysToTheHashOfOneWithout) {
    const auto start = StartLevelAt(30);
    const std::filesystem::path recording = dataDir / "paused.input";
    int pausedTurns = 0;
    RunWindow(
        240,
        [&](long turn) {
            start(turn);
            if (pause->IsOpen()) {
                Nudge();
                if (++pausedTurns % 5 == 0) PushKey(SDLK_p);
                return;
            }
            if (FrameCount() == 120 || FrameCount() == 180) PushKey(SDLK_ESCAPE);
            if (FrameCount() == 150) PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        },
        recording);
    ASSERT_GE(pausedTurns, 15) << "three pauses";
    const uint64_t withPauses = scene->StateHash();

    RunWindow(240, start);
    EXPECT_EQ(scene->StateHash(), withPauses);

    LoadMainScene(7);
    const engine::InputScript script = engine::InputScript::Load(recording);
    scene->Service<engine::Input>().Play(script);
    for (uint64_t i = 1; i <= 240; ++i) scene->Frame(script.FrameDelta(i).value_or(kFrame));
    EXPECT_EQ(scene->StateHash(), withPauses);
}

TEST_F(PauseOverlayTest, OverTheMainMenuEscOpensTheMenuWithoutResumeAndFocusDoesNothing) {
    bool sawMenu = false;
    int stage = 0;
    RunWindow(200, [&](long) {
        if (ui->guiActiveState != UI::UIState::MainMenu || FrameCount() < 100) return;
        if (stage == 0) PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        if (stage == 1) {
            EXPECT_FALSE(pause->IsOpen()) << "losing the window over the menu pauses nothing";
            PushKey(SDLK_ESCAPE);
        }
        if (stage == 2) {
            EXPECT_TRUE(pause->IsOpen());
            EXPECT_FALSE(pause->Menu().ResumeButton()->GetObject().ActiveSelf());
            sawMenu = pause->IsOpen();
            PushKey(SDLK_ESCAPE);
        }
        if (stage == 3) {
            EXPECT_FALSE(pause->IsOpen());
        }
        ++stage;
    });
    EXPECT_TRUE(sawMenu);
}

TEST_F(PauseOverlayTest, SoundAndAssistFromTheMenuAndMAreKeptForTheNextRun) {
    int step = 0;
    RunWindow(200, [&](long) {
        if (FrameCount() < 100 || step > 3) return;
        engine::AudioSystem& audio = scene->Service<engine::AudioSystem>();
        switch (step++) {
            case 0:
                PushKey(SDLK_m);
                break;
            case 1:
                EXPECT_TRUE(audio.Muted());
                EXPECT_EQ(pause->Menu().SoundLabel(), "SOUND: OFF");
                PushKey(SDLK_ESCAPE);
                break;
            case 2: {
                const glm::ivec2 at = WindowPointOf(*pause->Menu().AssistButton());
                PushClick(at, true);
                PushClick(at, false);
                break;
            }
            case 3:
                EXPECT_EQ(pause->Menu().AssistLabel(), "COLOUR-BLIND: ON");
                PushKey(SDLK_ESCAPE);
                break;
        }
    });
    GameSettings next = GameSettings::Open(dataDir);
    EXPECT_FALSE(next.SoundOn());
    EXPECT_TRUE(next.ColourBlindAssist());

    // the next run starts silent, and M brings the sound back
    int turns = 0;
    RunWindow(60, [&](long) {
        if (turns++ == 0) {
            EXPECT_TRUE(scene->Service<engine::AudioSystem>().Muted());
            PushKey(SDLK_m);
        }
    });
    EXPECT_FALSE(scene->Service<engine::AudioSystem>().Muted());
    EXPECT_TRUE(GameSettings::Open(dataDir).SoundOn());
}

}  // namespace
