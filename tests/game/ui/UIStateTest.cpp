// Screen transitions: the start-up menu, the guard, the delays, the panel buttons and the shortcuts.
#include <fstream>
#include <stdexcept>

#include "UIFixture.h"
#include "game/ui/MenuNotice.h"

using UI::UIState;

namespace {

// Drives the UI's state changes through real frames of the main scene and times when sections and
// states appear. A request passes a guard, waits out a delay or a fade, and only then opens its
// section, so the tests wait for a state before they ask for the next one. The panel tests go on
// to press buttons and read what was banked in the saved preferences. The last tests damage or
// block the save store before launching and look for the notice on the main menu.
class UIStateTest : public UIFixture {};

TEST_F(UIStateTest, StartUpOpensTheMenuOnceTheStripIsIn) {
    store->SetInt("coin", 37);
    Launch();
    // Launch runs no frame, so the session's request has not been made yet.
    EXPECT_EQ(ui->guiActiveState, UIState::Preload);
    // The session's request (0.1 s) opens the strip, the shine fades in over 0.25 s.
    const float t = TimeUntil([&] { return ui->guiActiveState == UIState::MainMenu; }, 2.0f);
    // 0.1 + 0.25 = 0.35 s. The state is sampled once per frame, hence a tolerance counted in
    // frames; a timeout returns -1 and fails here too.
    EXPECT_NEAR(t, 0.35f, 2.5f * kFrame);
    // The guard is already down when the state reads MainMenu, so a request made at that moment is
    // taken.
    EXPECT_FALSE(GUIManager::IsTransition());
    for (const char* section :
         {"SafeArea/LevelsSection", "SafeArea/ControllerSection", "SafeArea/CollectibleSection"})
        EXPECT_TRUE(Node(section).ActiveSelf()) << section;
    for (const char* section :
         {"SafeArea/CurrentLevelProgress", "LevelSuccessSection", "LevelFailedSection", "SafeArea/DIMBg"})
        EXPECT_FALSE(Node(section).ActiveSelf()) << section;
    RunFor(0.5f);
    EXPECT_EQ(TextAt("SafeArea/CollectibleSection/CollectibleText").GetText(), "37");
    EXPECT_EQ(ui->CurrentCoinAmount, 37);
    EXPECT_EQ(ui->CurrentLevel, 1);
}

TEST_F(UIStateTest, RequestsDuringAnOpeningAreDroppedAndTakenAfterIt) {
    Launch();
    RunUntil([&] { return GUIManager::IsTransition(); }, 1.0f);
    ui->SetUIState(UIState::InGame);  // the strip is still coming in
    WaitFor(UIState::MainMenu);
    // A full transition to the game takes 0.8 s, so a request that had been queued rather than
    // dropped would show within this second.
    RunFor(1.0f);
    EXPECT_EQ(ui->guiActiveState, UIState::MainMenu);
    EXPECT_TRUE(Node("SafeArea/LevelsSection").ActiveSelf());

    ui->SetUIState(UIState::InGame);
    // The game screen needs the delay (0.25 s) and the level number's fade (0.55 s).
    const float t = TimeUntil([&] { return ui->guiActiveState == UIState::InGame; }, 2.0f);
    // 0.25 + 0.55 = 0.8 s: the state changes only when the number's fade has ended, not when the
    // section becomes active.
    EXPECT_NEAR(t, 0.8f, 2.5f * kFrame);
    EXPECT_FALSE(Node("SafeArea/LevelsSection").ActiveSelf());
    EXPECT_FALSE(Node("SafeArea/ControllerSection").ActiveSelf());
    EXPECT_TRUE(Node("SafeArea/CollectibleSection").ActiveSelf());
}

TEST_F(UIStateTest, ShortDelayOnlyShortensMenuAndGameTransitions) {
    Launch();
    WaitFor(UIState::MainMenu);
    RunFor(0.5f);
    ui->SetUIState(UIState::InGame, false);
    // Watches the section rather than the state, which leaves the later fade out of the measured
    // time.
    const float t = TimeUntil([&] { return Node("SafeArea/CurrentLevelProgress").ActiveSelf(); }, 1.0f);
    EXPECT_NEAR(t, 0.1f, 1.5f * kFrame);
    // The next request would be dropped if the guard were still up, so let this transition finish.
    WaitFor(UIState::InGame);

    ui->SetUIState(UIState::FailLevel, false);
    // The dim always takes its 0.25 s before the panel opens.
    const float p = TimeUntil([&] { return Node("LevelFailedSection").ActiveSelf(); }, 1.0f);
    EXPECT_NEAR(p, 0.25f, 1.5f * kFrame);
    EXPECT_NEAR(Node("SafeArea/DIMBg").GetComponent<engine::Image>()->Alpha(), GUIManager::DimAmount, 0.01f);
}

TEST_F(UIStateTest, AControllerGoneMidTransitionOpensNothingAfterwards) {
    // The game's screen waits on a delay; a panel waits on the dim's fade.
    const std::pair<UIState, const char*> cases[] = {{UIState::InGame, "SafeArea/CurrentLevelProgress"},
                                                     {UIState::FailLevel, "LevelFailedSection"}};
    for (const auto& [state, section] : cases) {
        SCOPED_TRACE(section);
        Launch();
        WaitFor(UIState::MainMenu);
        RunFor(0.5f);
        // Taken before the controller goes, because Node starts its walk from `ui`.
        engine::Object& opened = Node(section);
        ui->SetUIState(state, false);
        // The delay or fade is still pending here. The second of frames that follows outlasts both
        // the 0.1 s delay and the 0.25 s dim, so a callback that still opened its section would be
        // caught.
        scene->Destroy(ui);
        RunFor(1.0f);
        EXPECT_FALSE(opened.ActiveSelf());
    }
}

TEST_F(UIStateTest, PreloadAndForeignStatesAreRejectedUnlessTheGuardHolds) {
    Launch();
    WaitFor(UIState::MainMenu);
    // Both values must throw in turn, which also shows that a rejected request leaves the guard
    // down: otherwise the second one would be swallowed.
    for (UIState bad : {UIState::Preload, static_cast<UIState>(9)}) {
        try {
            ui->SetUIState(bad);
            ADD_FAILURE() << "no error for " << static_cast<int>(bad);
        } catch (const std::out_of_range& e) {
            EXPECT_NE(std::string(e.what()).find("uiState"), std::string::npos);
        }
    }
    // While a section opens the guard swallows any value.
    ui->SetUIState(UIState::InGame);
    // Preload throws while the guard is down, so wait until the section is really opening.
    RunUntil([&] { return GUIManager::IsTransition(); }, 1.0f);
    EXPECT_NO_THROW(ui->SetUIState(UIState::Preload));
}

// Plays a level to its end with `coins` coins picked up, and waits for its panel to take presses.
class PanelButtonsTest : public UIFixture {
protected:
    // Returns as soon as the section is active, which is earlier than its buttons accept a press;
    // callers add their own wait.
    void WinWithCoins(int coins) {
        Launch();
        StartLevel();
        for (int i = 0; i < coins; ++i) session->GainCoin(glm::vec3(38.0f, 3.0f, 0.0f));
        session->RunWinStage();
        RunUntil([&] { return Node("LevelSuccessSection").ActiveSelf(); }, 5.0f);
    }
};

TEST_F(PanelButtonsTest, BothSuccessButtonsBankTheSameCoinsAndTakeOnePress) {
    for (const char* button : {"LevelSuccessSection/ButtonRewarded", "LevelSuccessSection/ButtonNormal"}) {
        SCOPED_TRACE(button);
        // The first pass banks 7 coins and moves to level 2; without a cleared store the second
        // button would start from there and end at 14 coins and level 3.
        store->DeleteAll();
        WinWithCoins(7);
        // 2.1 s in, the normal button has grown in too; earlier presses on the panel go nowhere.
        RunFor(0.3f);
        Press("LevelSuccessSection/ButtonRewarded");
        EXPECT_EQ(PlayerPreferences::Instance().coins(), 0) << "a press before the panel is in";
        // 0.3 s, the two frames of the early press and these 1.9 s together pass the 2.1 s mark.
        RunFor(1.9f);
        Press(button);
        EXPECT_EQ(PlayerPreferences::Instance().coins(), 7);
        EXPECT_EQ(PlayerPreferences::Instance().GetLevel(), 2);
        EXPECT_FALSE(ui->ButtonState());
        // The first press has taken the button state down, so this one must not bank again or
        // raise the level to 3.
        Press(button);
        EXPECT_EQ(PlayerPreferences::Instance().GetLevel(), 2) << "a second press";
        WaitFor(UIState::MainMenu);
        EXPECT_FALSE(Node("LevelSuccessSection").ActiveSelf());
        EXPECT_EQ(TextAt("SafeArea/CollectibleSection/CollectibleText").GetText(), "7");
        EXPECT_EQ(TextAt("SafeArea/LevelsSection/LevelBox2").GetText(), "2");
        EXPECT_EQ(Node("SafeArea/LevelsSection/LevelBox2").GetComponent<engine::Image>()->GetSprite(),
                  engine::Resources::Load<engine::Sprite>("Canvas/levelCurrent"));
    }
}

TEST_F(PanelButtonsTest, FailureButtonRecordsALossAndKeepsTheLevel) {
    Launch();
    StartLevel();
    session->GainCoin(glm::vec3(38.0f, 3.0f, 0.0f));
    session->Die();
    WaitFor(UIState::FailLevel, 4.0f);
    // The state is reached before the panel's button can be pressed, so give it time to come in.
    RunFor(1.6f);
    Press("LevelFailedSection/ButtonNormal");
    EXPECT_EQ(PlayerPreferences::Instance().GetLoseCount(), 1);
    EXPECT_EQ(PlayerPreferences::Instance().GetLevel(), 1);
    EXPECT_EQ(PlayerPreferences::Instance().coins(), 1) << "coins taken before the failure are banked";
    WaitFor(UIState::MainMenu);
}

TEST_F(PanelButtonsTest, AForeignButtonTypeIsAnErrorThatBanksNothing) {
    WinWithCoins(3);
    RunFor(0.6f);
    // Without this the check for a false state after the error would prove nothing.
    ASSERT_TRUE(ui->ButtonState());
    try {
        // Called directly, since the press has to carry a type outside the enum.
        ui->LevelSuccessButtons(static_cast<UI::ButtonType>(5));
        ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("buttonType"), std::string::npos);
    }
    // The button state is used up even though the call throws, while the coins and the level stay
    // untouched.
    EXPECT_FALSE(ui->ButtonState());
    EXPECT_EQ(PlayerPreferences::Instance().coins(), 0);
    EXPECT_EQ(PlayerPreferences::Instance().GetLevel(), 1);
}

TEST_F(UIStateTest, DeveloperShortcutsWorkOnlyWhenTurnedOn) {
    Launch();
    WaitFor(UIState::MainMenu);
    engine::Input& input = scene->Service<engine::Input>();
    engine::Text& pop = TextAt("PopUpText");
    auto* chime = scene->FindWithTag("AudioManager")
                      ->GetComponent<Managers::AudioManager>()
                      ->WingCollectedAudioSource();
    // Down and up get a frame each, so that the game sees the key held for one frame and then
    // released.
    const auto key = [&](engine::Key k) {
        input.PushKey(k, true);
        Frames(1);
        input.PushKey(k, false);
        Frames(1);
    };

    // A player's game: nothing happens.
    const std::string before = pop.GetText();
    for (engine::Key k : {engine::Key::J, engine::Key::K, engine::Key::H}) key(k);
    RunFor(0.5f);
    EXPECT_EQ(pop.GetText(), before);
    EXPECT_FALSE(chime->IsPlaying());
    EXPECT_EQ(ui->guiActiveState, UIState::MainMenu);

    ui->EnableDeveloperKeys();
    key(engine::Key::J);
    const std::string shown = pop.GetText();
    // Any of the four words may come up, so the test accepts each of them.
    EXPECT_TRUE(shown == "Great!" || shown == "Awesome!" || shown == "Perfect!" || shown == "Success!")
        << shown;
    EXPECT_NEAR(pop.Color().g, 1.0f, 1e-3f);
    EXPECT_NEAR(pop.Color().r, 0x88 / 255.0f, 1e-3f);
    key(engine::Key::K);
    EXPECT_TRUE(chime->IsPlaying());
    EXPECT_FLOAT_EQ(chime->Pitch(), 1.0f);
    key(engine::Key::H);
    // G is pressed only after the game screen is in, because a request during the transition would
    // be dropped.
    WaitFor(UIState::InGame);
    key(engine::Key::G);
    WaitFor(UIState::MainMenu);
}

}  // namespace

namespace {

class MenuNoticeTest : public UIFixture {};

TEST_F(MenuNoticeTest, AnUnreadableSaveIsToldOnTheMainMenuOnly) {
    store->SetInt("level", 8);
    // One flipped bit, and no generation before it to fall back on.
    std::filesystem::remove(dataDir / engine::KeyValueStore::kPreviousFileName);
    const auto file = dataDir / engine::KeyValueStore::kFileName;
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The length stays the same, so only a check of the contents can notice the damage.
    bytes.back() ^= 0x01;
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before the store is opened again.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    store = std::make_unique<engine::KeyValueStore>(engine::KeyValueStore::Open(dataDir));

    Launch();
    WaitFor(UIState::MainMenu);
    RunFor(0.5f);
    engine::Object& notice = Node("SafeArea/MenuNotice");
    EXPECT_TRUE(notice.ActiveInHierarchy());
    EXPECT_NE(TextAt("SafeArea/MenuNotice").GetText().find("kept aside"), std::string::npos);
    ui->SetUIState(UIState::InGame);
    WaitFor(UIState::InGame);
    // The notice is hidden by the change of screen, not cleared: it is back once the menu returns.
    EXPECT_FALSE(notice.ActiveSelf());
    ui->SetUIState(UIState::MainMenu);
    WaitFor(UIState::MainMenu);
    RunFor(0.5f);
    EXPECT_TRUE(notice.ActiveSelf());

    // The next run found nothing wrong: the menu is quiet.
    MenuNotice::Clear();
    store = std::make_unique<engine::KeyValueStore>(engine::KeyValueStore::Open(dataDir));
    Launch();
    WaitFor(UIState::MainMenu);
    RunFor(0.5f);
    EXPECT_FALSE(Node("SafeArea/MenuNotice").ActiveSelf());
}

TEST_F(MenuNoticeTest, ADataFolderThatCannotBeWrittenIsToldWithItsReason) {
    // a plain file where the folder should be: no one, not even root, can make the folder
    std::ofstream(dataDir / "blocker") << "x";
    store =
        std::make_unique<engine::KeyValueStore>(engine::KeyValueStore::Open(dataDir / "blocker" / "data"));
    Launch();
    WaitFor(UIState::MainMenu);
    RunFor(0.5f);
    ASSERT_TRUE(Node("SafeArea/MenuNotice").ActiveInHierarchy());
    const std::string& text = TextAt("SafeArea/MenuNotice").GetText();
    EXPECT_NE(text.find("Progress cannot be kept"), std::string::npos) << text;
    // This is the system's own text for a path that runs through a plain file, passed on to the
    // player.
    EXPECT_NE(text.find("Not a directory"), std::string::npos) << text;
    // Left in place, the notice would show up in whichever test runs next in this process.
    MenuNotice::Clear();
}

}  // namespace
