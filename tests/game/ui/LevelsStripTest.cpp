// The main menu's strip of five level boxes for the saved level's group.
#include <array>
#include <cstdint>

#include "UIFixture.h"

namespace {

// One row is a saved level and all the strip must show for it. The slider moves 20 for each level
// of the group already passed, so level 4, on box 4, gives 60.
struct StripCase {
    int level;
    int firstShown;            // the level on box 1
    int current;               // the current box
    std::array<bool, 4> keys;  // key marks of boxes 1 to 4 shown
    bool skullPulses;
    float slider;
};
// GoogleTest finds this by its argument's type and prints the level in place of the struct's raw
// bytes.
void PrintTo(const StripCase& c, std::ostream* os) {
    *os << "saved level " << c.level;
}

class LevelsStripTest : public UIFixture, public ::testing::WithParamInterface<StripCase> {};

TEST_P(LevelsStripTest, MarksTheGroupOfTheSavedLevel) {
    const StripCase c = GetParam();
    store->SetInt("level", c.level);
    Launch();
    WaitFor(UI::UIState::MainMenu);
    // Gives the menu's tweens time to move on, as the checks below want full alphas and a current
    // box already grown past its resting size.
    RunFor(0.4f);

    const auto completed = engine::Resources::Load<engine::Sprite>("Canvas/levelCompleted");
    const auto next = engine::Resources::Load<engine::Sprite>("Canvas/levelNext");
    const auto current = engine::Resources::Load<engine::Sprite>("Canvas/levelCurrent");
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE("box " + std::to_string(i));
        const std::string box = "SafeArea/LevelsSection/LevelBox" + std::to_string(i);
        // The sum is widened before adding: for the last case box 5 shows 2147483650, which an int
        // cannot hold.
        EXPECT_EQ(TextAt(box).GetText(), std::to_string(int64_t{c.firstShown} + i - 1));
        EXPECT_FLOAT_EQ(Alpha(box), 1.0f);
        engine::Transform& t = Node(box).GetTransform();
        const auto sprite = Node(box).GetComponent<engine::Image>()->GetSprite();
        // For saved level 12 the strip starts at 11: box 1 is completed, box 2 is current and
        // boxes 3 to 5 are still to come.
        if (i < c.current) {
            EXPECT_EQ(sprite, completed);
            EXPECT_FLOAT_EQ(t.LocalScale().x, 0.85f);
        } else if (i > c.current) {
            EXPECT_EQ(sprite, next);
            EXPECT_FLOAT_EQ(t.LocalScale().x, 1.0f);
        } else {
            EXPECT_EQ(sprite, current);
            EXPECT_TRUE(engine::Tweens::IsTweening(*scene, t)) << "the current box pulses";
            // Only a lower bound, since the pulse may be at any point of its swing in this frame.
            EXPECT_GT(t.LocalScale().x, 1.0f);
        }
        // Box 5 carries the skull instead of a key, and keys has just four entries, so i = 5 must
        // not reach the index below.
        if (i < 5) {
            EXPECT_FLOAT_EQ(Alpha("SafeArea/LevelsSection/Level" + std::to_string(i) + "KeyIcon"),
                            c.keys[i - 1] ? 1.0f : 0.0f);
        }
    }
    engine::Transform& skull = Node("SafeArea/LevelsSection/Level5SkullIcon").GetTransform();
    EXPECT_EQ(engine::Tweens::IsTweening(*scene, skull), c.skullPulses);
    EXPECT_FLOAT_EQ(Alpha("SafeArea/LevelsSection/Level5SkullIcon"), 1.0f);
    EXPECT_FLOAT_EQ(Node("SafeArea/LevelsSection/LevelProgress").GetComponent<engine::Slider>()->Value(),
                    c.slider);
    EXPECT_FLOAT_EQ(ScaleOf("SafeArea/LevelsSection/LevelProgress"), 1.0f);
}

// The keys belong to boxes 2 and 4 and stay through their own level: level 2 still shows both,
// level 3 only the second, level 5 none. Test names are made from the level, so each level may be
// listed only once.
INSTANTIATE_TEST_SUITE_P(
    Levels, LevelsStripTest,
    ::testing::Values(StripCase{1, 1, 1, {false, true, false, true}, false, 0},
                      StripCase{2, 1, 2, {false, true, false, true}, false, 20},
                      StripCase{3, 1, 3, {false, false, false, true}, false, 40},
                      StripCase{4, 1, 4, {false, false, false, true}, false, 60},
                      StripCase{5, 1, 5, {false, false, false, false}, true, 80},
                      StripCase{6, 6, 1, {false, true, false, true}, false, 0},
                      StripCase{10, 6, 5, {false, false, false, false}, true, 80},
                      StripCase{12, 11, 2, {false, true, false, true}, false, 20},
                      // The strip's last box is past the largest int.
                      StripCase{2147483646, 2147483646, 1, {false, true, false, true}, false, 0}),
    [](const auto& test) { return "Level" + std::to_string(test.param.level); });

// The base is a multiple of five and current runs from 1 to 5, with base + current giving the
// level back. A multiple of five closes its group instead of opening the next: 10 is 5 + 5, not 10
// + 0.
TEST(LevelStripFor, PutsTheSavedLevelInItsGroupOfFive) {
    struct Case {
        int level, current, base;
    };
    for (const Case c : {Case{1, 1, 0}, Case{4, 4, 0}, Case{5, 5, 0}, Case{6, 1, 5}, Case{10, 5, 5},
                         Case{12, 2, 10}, Case{1000, 5, 995}}) {
        const LevelStrip s = LevelStripFor(c.level);
        EXPECT_EQ(s.current, c.current) << c.level;
        EXPECT_EQ(s.base, c.base) << c.level;
    }
}

class LevelsStripLifeTest : public UIFixture {};

TEST_F(LevelsStripLifeTest, OpeningAnOpenStripChangesNothing) {
    Launch();
    WaitFor(UI::UIState::MainMenu);
    RunFor(0.5f);
    // The x is a marker: an opening that ran again would write the level's number over it.
    TextAt("SafeArea/LevelsSection/LevelBox1").SetText("x");
    ui->InitLevelsSection();
    EXPECT_FALSE(GUIManager::IsTransition());
    EXPECT_EQ(TextAt("SafeArea/LevelsSection/LevelBox1").GetText(), "x");
}

TEST_F(LevelsStripLifeTest, ClosingHidesTheHintEarlyAndTheStripWhenTheChestIsOut) {
    Launch();
    StartLevel();
    // The strip closes at once, the hint goes 0.125 s in (before its own 0.25 s fade ends).
    RunFor(0.1f);
    // At 0.1 s both objects must still be active; the next 0.05 s crosses the moment when they are
    // switched off.
    EXPECT_TRUE(Node("SafeArea/ControllerSection").ActiveSelf());
    EXPECT_TRUE(Node("SafeArea/LevelsSection").ActiveSelf());
    RunFor(0.05f);
    EXPECT_FALSE(Node("SafeArea/ControllerSection").ActiveSelf());
    EXPECT_FALSE(Node("SafeArea/LevelsSection").ActiveSelf());
    // The progress bar has to end at zero scale, so that the next opening can grow it again, and
    // the glow's tween must not go on turning a hidden object.
    EXPECT_FLOAT_EQ(ScaleOf("SafeArea/LevelsSection/LevelProgress"), 0.0f);
    EXPECT_FALSE(
        engine::Tweens::IsTweening(*scene, Node("SafeArea/LevelsSection/ShineEffect").GetTransform()));
}

TEST_F(LevelsStripLifeTest, TheNextOpeningRewindsTheOldPulse) {
    store->SetInt("level", 2);
    Launch();
    StartLevel();
    // Winning and pressing the normal button leads back to the menu one level further, so the same
    // strip object opens a second time with box 3 as the current one.
    session->RunWinStage();
    RunUntil([&] { return ui->ButtonState(); }, 5.0f);
    ui->LevelSuccessButtons(UI::ButtonType::Normal);
    WaitFor(UI::UIState::MainMenu);
    // Box 2 pulsed on the last opening; now it is completed and sits still at 0.85.
    engine::Transform& box2 = Node("SafeArea/LevelsSection/LevelBox2").GetTransform();
    // A pulse left over from the first opening would keep writing its own scale over the 0.85 of a
    // completed box, so both the tween and the scale are checked.
    EXPECT_FALSE(engine::Tweens::IsTweening(*scene, box2));
    EXPECT_FLOAT_EQ(box2.LocalScale().x, 0.85f);
    EXPECT_TRUE(engine::Tweens::IsTweening(*scene, Node("SafeArea/LevelsSection/LevelBox3").GetTransform()));
}

}  // namespace
