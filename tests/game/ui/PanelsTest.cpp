// The success and failure panels: texts, amounts, the coin flight and the buttons' timeline.
#include "UIFixture.h"

namespace {

class PanelsTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        Launch();
        WaitFor(UI::UIState::MainMenu);
        // The extra half second lets the menu's opening settle, so that the times in the tests
        // count from a quiet screen.
        RunFor(0.5f);
    }
    // Returns in the frame in which the panel is first seen active, while its transition still
    // runs. The RunFor times in the tests are counted from that moment.
    void OpenSuccess(float coins, float multiplier) {
        ui->SetUIState(UI::UIState::SucessLevel, true, coins, multiplier);
        RunUntil([&] { return Node("LevelSuccessSection").ActiveSelf(); }, 1.0f);
    }
    int FlyingIcons() {
        // The flying icons share their name and parent with the counter's own icon, so the count
        // starts one below zero: four matches mean three in flight. Icons already being destroyed
        // can still be listed as children and are left out.
        int n = -1;  // the counter's own icon
        for (engine::Transform* child : Node("SafeArea/CollectibleSection").GetTransform().Children())
            n += child->GetObject().Name() == "CollectibleIcon" && !child->GetObject().IsDestroying() ? 1 : 0;
        return n;
    }
};

// The same sum is written in several ways. For 7 coins at 1.5 the normal button keeps 10.5, while
// the earned text and the counter drop the half and show 10. For 1500 coins only the earned text
// has a thousands comma.
struct AmountCase {
    float coins, multiplier;
    std::string shownMultiplier, earned, rewardedMultiplier, rewardedAmount, normalAmount, counter;
    int icons;
};
// ctest and failure messages show the case, not its bytes.
void PrintTo(const AmountCase& c, std::ostream* os) {
    *os << c.coins << " coins at " << c.shownMultiplier;
}

class PanelAmountsTest : public PanelsTest, public ::testing::WithParamInterface<AmountCase> {};

TEST_P(PanelAmountsTest, ShowsTheLevelsCoinsTimesItsMultiplier) {
    const AmountCase c = GetParam();
    OpenSuccess(c.coins, c.multiplier);
    EXPECT_EQ(TextAt("LevelSuccessSection/MultiplierAmountText").GetText(), c.shownMultiplier);
    // The rewarded button pays four times the level's own multiplier: 12 coins at 1.5 show 6x and
    // 72, next to 18 on the normal button.
    EXPECT_EQ(TextAt("LevelSuccessSection/ButtonRewarded/RewardedMultiplierAmountText").GetText(),
              c.rewardedMultiplier);
    EXPECT_EQ(TextAt("LevelSuccessSection/ButtonRewarded/EarnedAmountTextButtonRewarded").GetText(),
              c.rewardedAmount);
    EXPECT_EQ(TextAt("LevelSuccessSection/ButtonNormal/NormalMultiplierAmountText").GetText(),
              c.shownMultiplier);
    EXPECT_EQ(TextAt("LevelSuccessSection/ButtonNormal/EarnedAmountTextButtonNormal").GetText(),
              c.normalAmount);
    // The icons leave once the panel's coin is in (0.25 s).
    RunFor(0.2f);
    EXPECT_EQ(FlyingIcons(), 0);
    // Now 0.3 s in, just past the start of the flight, so the full number must be out and none may
    // have landed yet.
    RunFor(0.1f);
    EXPECT_EQ(FlyingIcons(), c.icons);
    // The earned text counts up, so it is read only 0.8 s in, once the count has ended. The
    // counter is read later still, when the last icon is gone.
    RunFor(0.5f);
    EXPECT_EQ(TextAt("LevelSuccessSection/EarnedAmountText").GetText(), c.earned);
    RunFor(2.0f);
    EXPECT_EQ(FlyingIcons(), 0);
    EXPECT_EQ(TextAt("SafeArea/CollectibleSection/CollectibleText").GetText(), c.counter);
}

// One icon flies for each whole coin earned, up to 20: 10.5 coins send 10, none send none and 1500
// send 20. Test names give the multiplier in tenths, as a name may not hold a dot.
INSTANTIATE_TEST_SUITE_P(Amounts, PanelAmountsTest,
                         ::testing::Values(AmountCase{12, 1.5f, "1.5x", "18", "6x", "72", "18", "18", 18},
                                           AmountCase{7, 1.5f, "1.5x", "10", "6x", "42", "10.5", "10", 10},
                                           AmountCase{3, 1, "1x", "3", "4x", "12", "3", "3", 3},
                                           AmountCase{0, 1, "1x", "0", "4x", "0", "0", "0", 0},
                                           AmountCase{1500, 1, "1x", "1,500", "4x", "6000", "1500", "1500",
                                                      20}),
                         [](const auto& test) {
                             return std::to_string(static_cast<int>(test.param.coins)) + "CoinsAt" +
                                    std::to_string(static_cast<int>(test.param.multiplier * 10)) + "Tenths";
                         });

TEST_F(PanelsTest, SuccessTimelineAndTitle) {
    OpenSuccess(4, 1);
    const std::string title = TextAt("LevelSuccessSection/TitleText").GetText();
    EXPECT_TRUE(title == "Great!" || title == "Awesome!" || title == "Perfect!" || title == "Success!")
        << title;
    EXPECT_TRUE(GUIManager::IsTransition());
    // The extra frame carries the clock past the end of the 0.25 s growth, even if the summed
    // frame times fall slightly short of it.
    RunFor(0.25f + kFrame);
    EXPECT_NEAR(ScaleOf("LevelSuccessSection/ButtonRewarded"), 0.75f, 0.01f);
    RunFor(0.25f);
    EXPECT_FALSE(GUIManager::IsTransition());
    EXPECT_TRUE(ui->ButtonState());
    EXPECT_EQ(ui->guiActiveState, UI::UIState::SucessLevel);
    EXPECT_NEAR(Alpha("LevelSuccessSection/ButtonBg"), 1.0f, 1e-4f);
    // The normal button waits 1.5 s, then grows to 0.65 over 0.5 s; the rewarded one pulses meanwhile.
    float lowest = 1.0f, highest = 0.0f;
    // Both extremes start outside the pulse's range of 0.75 to 0.8, so the first frame replaces
    // them. The loop has to end while the normal button still waits, as its scale of zero is
    // checked right after.
    for (int i = 0; i < 55; ++i) {
        Frames(1);
        lowest = std::min(lowest, ScaleOf("LevelSuccessSection/ButtonRewarded"));
        highest = std::max(highest, ScaleOf("LevelSuccessSection/ButtonRewarded"));
    }
    EXPECT_NEAR(lowest, 0.75f, 0.01f);
    EXPECT_NEAR(highest, 0.8f, 0.01f);
    EXPECT_FLOAT_EQ(ScaleOf("LevelSuccessSection/ButtonNormal"), 0.0f);
    RunFor(0.6f);
    EXPECT_NEAR(ScaleOf("LevelSuccessSection/ButtonNormal"), 0.65f, 1e-4f);
}

TEST_F(PanelsTest, FailurePanelShowsItsTitleAndSadFaceOnEveryOpening) {
    // The second round opens a panel that has been closed once, so a fade or a scale that the
    // closing did not put back would show only there.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // A failure always comes from the game screen, which has closed the strip.
        ui->SetUIState(UI::UIState::InGame);
        WaitFor(UI::UIState::InGame);
        ui->SetUIState(UI::UIState::FailLevel);
        WaitFor(UI::UIState::FailLevel);
        const std::string title = TextAt("LevelFailedSection/TitleText").GetText();
        EXPECT_TRUE(title == "Unlucky" || title == "Failed" || title == "Try Again") << title;
        EXPECT_NEAR(Alpha("LevelFailedSection/SadFace"), 1.0f, 1e-4f);
        EXPECT_NEAR(Alpha("LevelFailedSection/TitleBg"), 1.0f, 1e-4f);
        ui->SetUIState(UI::UIState::MainMenu);
        // Checked while the menu is still opening: the panel must be gone by then and its button
        // back at zero scale. A pulse still running would write a size over that zero.
        RunFor(0.35f);
        EXPECT_FALSE(Node("LevelFailedSection").ActiveSelf());
        EXPECT_FALSE(Node("SafeArea/DIMBg").ActiveSelf());
        EXPECT_FLOAT_EQ(ScaleOf("LevelFailedSection/ButtonRewarded"), 0.0f);
        EXPECT_FALSE(
            engine::Tweens::IsTweening(*scene, Node("LevelFailedSection/ButtonRewarded").GetTransform()));
        // The menu's opening has to end before the next round asks for another screen.
        WaitFor(UI::UIState::MainMenu);
    }
}

TEST_F(PanelsTest, AnOpenPanelIsNotOpenedAgain) {
    ui->SetUIState(UI::UIState::FailLevel);
    WaitFor(UI::UIState::FailLevel);
    // Opening picks a title, so this marker would be overwritten if the direct call below opened
    // the panel again.
    TextAt("LevelFailedSection/TitleText").SetText("kept");
    ui->InitLevelFailedSectionUi();
    EXPECT_FALSE(GUIManager::IsTransition());
    EXPECT_EQ(TextAt("LevelFailedSection/TitleText").GetText(), "kept");
}

TEST_F(PanelsTest, ClosingLetsTheCountAndTheFlightFinish) {
    OpenSuccess(1000, 1);
    RunFor(0.55f);
    // An assert, because the test is about closing in the middle of the count; with the count
    // already done the later check would pass without showing anything.
    ASSERT_NE(TextAt("LevelSuccessSection/EarnedAmountText").GetText(), "1,000") << "still counting";
    ui->LevelSuccessButtons(UI::ButtonType::Rewarded);
    RunFor(0.35f);
    EXPECT_FALSE(Node("LevelSuccessSection").ActiveSelf());
    // The panel is hidden by now, yet its text must have reached the full amount rather than stop
    // at the value it had when the button was pressed.
    EXPECT_EQ(TextAt("LevelSuccessSection/EarnedAmountText").GetText(), "1,000");
    RunFor(2.0f);
    // The icons hang under the counter's section, not under the panel, so they outlive the panel
    // and must still finish and remove themselves.
    EXPECT_EQ(FlyingIcons(), 0);
}

}  // namespace
