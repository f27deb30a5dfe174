// The drag hint of the main menu and the level progress bar of the game screen.
#include "UIFixture.h"

namespace {

// Steps the scene to chosen moments and reads positions, alphas, texts and the slider there. The
// hint is followed through one opening, then through a close and a second opening, where anything
// left over from the first would show. The progress bar is followed from the level's start until
// the menu after a failure hides it. Waits add up within a test, so an extra frame in one shifts
// the checks after it.
class ControlsAndProgressTest : public UIFixture {};

TEST_F(ControlsAndProgressTest, HintShowsArrowThenFingerWhileTheFingerSweeps) {
    Launch();
    RunUntil([&] { return Node("SafeArea/ControllerSection").ActiveSelf(); }, 1.0f);
    engine::Transform& finger = Node("SafeArea/ControllerSection/Finger").GetTransform();
    const float startX = finger.LocalPosition().x;
    Frames(3);
    EXPECT_LT(finger.LocalPosition().x, startX) << "the sweep starts at once";
    // The three frames already run are taken off, so this lands about 0.5 s after the hint
    // appeared; the next wait ends near 1 s.
    RunFor(0.5f - 3 * kFrame);
    EXPECT_NEAR(Alpha("SafeArea/ControllerSection/Arrow"), 1.0f, 1e-4f);
    EXPECT_LT(Alpha("SafeArea/ControllerSection/Finger"), 0.1f) << "the finger follows the arrow";
    RunFor(0.5f);
    EXPECT_NEAR(Alpha("SafeArea/ControllerSection/Finger"), 1.0f, 1e-4f);
    EXPECT_EQ(TextAt("SafeArea/ControllerSection/Text").GetText(), "DRAG TO MOVE");
    EXPECT_NEAR(Alpha("SafeArea/ControllerSection/Text"), 1.0f, 1e-4f);
    // One sweep to x = -85 takes a second, then the finger comes back.
    float lowest = startX;
    // The turning point can fall between two checks, so the minimum is tracked over the frames
    // around it; ending above that minimum shows the way back has begun.
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        lowest = std::min(lowest, finger.LocalPosition().x);
    }
    EXPECT_NEAR(lowest, -85.0f, 0.5f);
    EXPECT_GT(finger.LocalPosition().x, lowest);
}

TEST_F(ControlsAndProgressTest, HintReopensWithTheFingerAtItsStart) {
    Launch();
    engine::Transform& finger = Node("SafeArea/ControllerSection/Finger").GetTransform();
    const float startX = finger.LocalPosition().x;
    StartLevel();
    RunFor(0.5f);
    EXPECT_FALSE(Node("SafeArea/ControllerSection").ActiveSelf());
    EXPECT_FLOAT_EQ(finger.LocalPosition().x, startX) << "the closing puts the finger back";
    // The sweep is looked up by its id. If it were still running, it would pull the finger off its
    // start again after the reset.
    EXPECT_FALSE(engine::Tweens::IsTweening(*scene, "fingerObjMove"));

    WaitFor(UI::UIState::InGame);
    ui->SetUIState(UI::UIState::MainMenu);
    RunUntil([&] { return Node("SafeArea/ControllerSection").ActiveSelf(); }, 2.0f);
    EXPECT_NEAR(finger.LocalPosition().x, startX, 1.0f) << "a new sweep from the start, one frame in";
    EXPECT_TRUE(engine::Tweens::IsTweening(*scene, "fingerObjMove"));
    // The first opening closed before its finger came in; this one still shows the arrow first.
    EXPECT_LT(Alpha("SafeArea/ControllerSection/Finger"), 0.1f);
    RunFor(0.5f - kFrame);
    EXPECT_NEAR(Alpha("SafeArea/ControllerSection/Arrow"), 1.0f, 1e-4f);
    EXPECT_LT(Alpha("SafeArea/ControllerSection/Finger"), 0.1f);
    RunFor(0.5f);
    EXPECT_NEAR(Alpha("SafeArea/ControllerSection/Finger"), 1.0f, 1e-4f);
}

TEST_F(ControlsAndProgressTest, ProgressBarOpensAtItsMinimumAndFollowsTheLevelClock) {
    store->SetInt("level", 7);
    Launch();
    StartLevel();
    engine::Slider& bar = *ui->LevelProgressBar();
    // The bar counts in seconds, not in a 0 to 1 share: its maximum is the target time and its
    // value is the session clock itself.
    EXPECT_FLOAT_EQ(bar.MaxValue(), session->GetTargetTime());
    const float opened = TimeUntil([&] { return Node("SafeArea/CurrentLevelProgress").ActiveSelf(); }, 1.0f);
    // A wait can only end on a whole frame, so the result may miss 0.25 s by about one.
    EXPECT_NEAR(opened, 0.25f, 1.5f * kFrame);
    EXPECT_EQ(TextAt("SafeArea/CurrentLevelProgress/CurrentLevelBox").GetText(), "7");
    EXPECT_TRUE(GUIManager::IsTransition()) << "no screen change while the level number comes in";
    // Asked for in the middle of a transition, this request must be dropped: the strip stays
    // hidden and the game screen is still the one reached.
    ui->SetUIState(UI::UIState::MainMenu);
    EXPECT_FALSE(Node("SafeArea/LevelsSection").ActiveSelf());
    WaitFor(UI::UIState::InGame);
    RunFor(2.0f);
    EXPECT_NEAR(bar.Value(), session->GetTime(), 1e-4f);
    EXPECT_GT(bar.Value(), 2.0f);
    EXPECT_NEAR(Alpha("SafeArea/CurrentLevelProgress/CurrentLevelBox"), 1.0f, 1e-4f);

    // The next menu fades the section out and hides it.
    session->Die();
    RunUntil([&] { return ui->ButtonState(); }, 5.0f);
    ui->LevelFailButtons(UI::ButtonType::Rewarded);
    RunFor(0.55f);
    EXPECT_FALSE(Node("SafeArea/CurrentLevelProgress").ActiveSelf());
    EXPECT_NEAR(Alpha("SafeArea/CurrentLevelProgress/CurrentLevelBox"), 0.0f, 1e-4f);
}

}  // namespace
