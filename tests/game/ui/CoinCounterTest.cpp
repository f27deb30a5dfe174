// The coin counter, its flying icons, the pop text and the floating amount text.
#include "UIFixture.h"
#include "engine/render/Camera.h"

namespace {

// Every test starts from a launched game standing in the main menu with 100 coins on the counter.
class CoinCounterTest : public UIFixture {
protected:
    // The coins are stored before Launch so that the counter opens at 100, the number the tests
    // count on from. The extra half second after the menu appears lets its opening finish before a
    // test measures anything.
    void SetUp() override {
        UIFixture::SetUp();
        store->SetInt("coin", 100);
        Launch();
        WaitFor(UI::UIState::MainMenu);
        RunFor(0.5f);
    }
    engine::Text& Number() { return TextAt("SafeArea/CollectibleSection/CollectibleText"); }
    // The flying copies of the counter's icon (the icon itself not counted).
    int FlyingIcons() {
        // Copies carry the same name as the icon they are made from, so all are counted and one is
        // taken off at the end. An icon already marked for destruction can still be among the
        // children, so it is left out. Without the original icon the result would be -1.
        int n = 0;
        for (engine::Transform* child : Node("SafeArea/CollectibleSection").GetTransform().Children())
            n += child->GetObject().Name() == "CollectibleIcon" && !child->GetObject().IsDestroying() ? 1 : 0;
        return n - 1;
    }
};

// The cases share one counter and run in order, so each starts from the total the last one left:
// 100, 125, 126, 126, then 123. The amount of 25 shows the cap, as 20 icons still add 25 coins; a
// loss of 3 lowers the number without any icon.
TEST_F(CoinCounterTest, GainsCountTheWholeAmountButFlyAtMostTwentyIcons) {
    struct Case {
        int amount;
        int icons;
    };
    int expected = 100;
    for (const Case c : {Case{25, 20}, Case{1, 1}, Case{0, 0}, Case{-3, 0}}) {
        SCOPED_TRACE(c.amount);
        ui->AddCollectibleToUI(c.amount, -200.0f, 1.0f, false, false, glm::vec3(360.0f, 700.0f, 0.0f));
        EXPECT_EQ(FlyingIcons(), c.icons);
        Frames(1);
        EXPECT_EQ(Number().GetText(), std::to_string(expected)) << "the count waits 0.75 s";
        // Long enough for the 0.75 s wait, the count itself and the last icon's landing, so the
        // next case begins with nothing running.
        RunFor(1.6f);
        expected += c.amount;
        EXPECT_EQ(Number().GetText(), std::to_string(expected));
        EXPECT_EQ(FlyingIcons(), 0) << "every icon lands and is destroyed";
    }
}

// With a start of (300, 600) and a spread of 100, the icons appear at (300, 700) and burst within
// x 300 to 400 and y 700 to 800. The lift of 100 is separate from the spread: the flight from the
// ball uses a spread of -200 and is lifted by 100 too.
TEST_F(CoinCounterTest, IconsBurstAroundAPointAboveTheStartAndLandOnTheCounter) {
    const glm::vec3 from{300.0f, 600.0f, 0.0f};
    ui->AddCollectibleToUI(5, 100.0f, 1.0f, false, false, from);
    engine::Object& section = Node("SafeArea/CollectibleSection");
    std::vector<engine::Object*> icons;
    for (engine::Transform* child : section.GetTransform().Children())
        if (child->GetObject().Name() == "CollectibleIcon") icons.push_back(&child->GetObject());
    // Relies on the original icon coming before its copies among the children.
    icons.erase(icons.begin());  // the template
    ASSERT_EQ(icons.size(), 5u);
    for (engine::Object* icon : icons) {
        const glm::vec3 p = icon->GetTransform().Position();
        EXPECT_NEAR(p.x, from.x, 1e-3f);
        EXPECT_NEAR(p.y, from.y + 100.0f, 1e-3f);
    }
    // Part way into the burst the icons head up and to the right, never past the spread.
    RunFor(0.3f);
    for (engine::Object* icon : icons) {
        const glm::vec3 p = icon->GetTransform().Position();
        EXPECT_GT(p.x, from.x);
        EXPECT_LE(p.x, from.x + 100.01f);
        EXPECT_GT(p.y, from.y + 100.0f);
        EXPECT_LE(p.y, from.y + 200.01f);
    }
    // Each one ends its flight on the counter's own icon.
    const glm::vec3 counter = Node("SafeArea/CollectibleSection/CollectibleIcon").GetTransform().Position();
    // Icons are destroyed when they land, so plain pointers would dangle; an ObjectRef turns false
    // instead. The position is noted before every frame, which leaves the last one seen before
    // destruction. That can be a frame short of the target, hence the tolerance of 15 below.
    std::vector<engine::ObjectRef> refs(icons.begin(), icons.end());
    std::vector<glm::vec3> last(icons.size());
    for (int f = 0; f < 90; ++f) {
        for (size_t i = 0; i < refs.size(); ++i)
            if (refs[i]) last[i] = refs[i]->GetTransform().Position();
        Frames(1);
    }
    EXPECT_EQ(FlyingIcons(), 0);
    for (const glm::vec3& p : last) {
        EXPECT_NEAR(p.x, counter.x, 15.0f);
        EXPECT_NEAR(p.y, counter.y, 15.0f);
    }
}

// At 1 s the first count is past its 0.75 s wait and under way. The text is read with no frame in
// between, so the second call itself must have jumped it to 105; the new count then ends at 108
// and no coins are lost.
TEST_F(CoinCounterTest, ASecondGainFirstFinishesTheRunningCount) {
    ui->AddCollectibleToUI(5, -200.0f, 1.0f, false, false, glm::vec3(0.0f));
    RunFor(1.0f);  // counting from 100 to 105
    ui->AddCollectibleToUI(3, -200.0f, 1.0f, false, false, glm::vec3(0.0f));
    EXPECT_EQ(Number().GetText(), "105");
    RunFor(2.0f);
    EXPECT_EQ(Number().GetText(), "108");
}

TEST_F(CoinCounterTest, ResetWritesOnlyAnOpenCounter) {
    ui->ResetCoinNumerator(12);
    EXPECT_EQ(Number().GetText(), "12");
    ui->KillCollectibleSection();
    RunFor(0.6f);
    // The rest means something only once the section is closed, so the test stops here if it
    // isn't.
    ASSERT_FALSE(Node("SafeArea/CollectibleSection").ActiveSelf());
    ui->ResetCoinNumerator(99);
    EXPECT_EQ(Number().GetText(), "12");
    // A closed counter ignores a reset, so 99 never shows. Opening takes the number from
    // CurrentCoinAmount, not from the text left over.
    ui->CurrentCoinAmount = 40;
    ui->InitCollectibleSection();
    EXPECT_EQ(Number().GetText(), "40");
}

// With the player flag set, the start point passed in is ignored and the ball's screen position is
// used. No frame may run between projecting the ball and starting the flight, or the two positions
// could differ.
TEST_F(CoinCounterTest, APlayerFlightStartsAtTheBallOnScreen) {
    engine::Object& ball = *scene->FindWithTag("Player");
    ui->SetPlayer(ball.GetTransform());
    const glm::vec3 onScreen = scene->FindWithTag("MainCamera")
                                   ->GetComponent<engine::Camera>()
                                   ->WorldToScreenPoint(ball.GetTransform().Position());
    ui->AddCollectibleToUI(1, -200.0f, 1.5f, false, true, glm::vec3(0.0f));
    engine::Object* icon = nullptr;
    // There is no break: the last match wins, which is the new copy and not the original icon.
    for (engine::Transform* child : Node("SafeArea/CollectibleSection").GetTransform().Children())
        if (child->GetObject().Name() == "CollectibleIcon") icon = &child->GetObject();
    ASSERT_NE(icon, nullptr);
    EXPECT_NEAR(icon->GetTransform().Position().x, onScreen.x, 1e-2f);
    EXPECT_NEAR(icon->GetTransform().Position().y, onScreen.y + 100.0f, 1e-2f);
}

TEST_F(CoinCounterTest, PopTextPraisesOrWarnsAndReplacesTheLastOne) {
    engine::Text& pop = TextAt("PopUpText");
    // Without a text the pop picks one of four praises, so the test accepts any of them.
    ui->PopText(std::nullopt, "#88FF00");
    const std::string praise = pop.GetText();
    EXPECT_TRUE(praise == "Great!" || praise == "Awesome!" || praise == "Perfect!" || praise == "Success!");
    RunFor(0.5f);
    EXPECT_NEAR(pop.Alpha(), 1.0f, 1e-4f);
    EXPECT_NEAR(ScaleOf("PopUpText"), 1.0f, 1e-4f);

    ui->PopText("Wrong Color!", "#EC4747");
    EXPECT_EQ(pop.GetText(), "Wrong Color!");
    EXPECT_NEAR(pop.Color().r, 0xEC / 255.0f, 1e-4f);
    EXPECT_NEAR(pop.Color().g, 0x47 / 255.0f, 1e-4f);
    EXPECT_FLOAT_EQ(pop.Alpha(), 0.0f) << "the new pop starts from nothing";
    EXPECT_FLOAT_EQ(ScaleOf("PopUpText"), 1.5f);
    // In for 0.5 s, held for 1 s, out over 0.5 s.
    RunFor(1.45f);
    EXPECT_NEAR(pop.Alpha(), 1.0f, 1e-4f);
    RunFor(0.6f);
    EXPECT_NEAR(pop.Alpha(), 0.0f, 1e-4f);
    EXPECT_NEAR(ScaleOf("PopUpText"), 0.0f, 1e-4f);

    // A pop while the last one fades out is not eaten by that fade.
    ui->PopText("One", "#FFFFFF");
    // At 1.6 s the first pop is in its fade, which runs from 1.5 to 2 s. After another 0.6 s that
    // fade would have ended at zero, while the second pop is in its hold, so full alpha proves the
    // old fade was stopped.
    RunFor(1.6f);
    ui->PopText("Two", "not a colour");
    RunFor(0.6f);
    EXPECT_EQ(pop.GetText(), "Two");
    EXPECT_NEAR(pop.Alpha(), 1.0f, 1e-4f);
    EXPECT_NEAR(pop.Color().r + pop.Color().g + pop.Color().b, 0.0f, 1e-6f)
        << "an unparsed colour shows black";
}

// The second amount comes at 1 s, so closing moves from 1.75 s to 2.75 s. The checks fall on
// either side of that, at 2.5 s and 3.2 s. Amounts add up while the text is open: 3 and 4 read
// "+7".
TEST_F(CoinCounterTest, FloatingAmountsAddUpAndCloseAfterTheLastOne) {
    engine::Text& floating = TextAt("SafeArea/CollectibleSection/CollectedAmountText");
    ui->AddFloatingText(3.0f, 0.3f, glm::vec3(38.0f, 3.0f, 0.0f));
    EXPECT_EQ(floating.GetText(), "+3");
    EXPECT_TRUE(GUIManager::FloatingTextOnGoing());
    RunFor(1.0f);
    ui->AddFloatingText(4.0f, 0.3f, glm::vec3(38.0f, 3.0f, 0.0f));
    EXPECT_EQ(floating.GetText(), "+7");
    RunFor(1.5f);
    EXPECT_TRUE(GUIManager::FloatingTextOnGoing()) << "the second amount renewed the 1.75 s";
    RunFor(0.7f);
    EXPECT_FALSE(GUIManager::FloatingTextOnGoing());
    EXPECT_NEAR(floating.Alpha(), 0.0f, 1e-4f);
}

// Floats are written without trailing zeros or an exponent. ParseWhole must use up the entire
// string, so a trailing space or a thousands comma is an error and not a shorter number.
TEST(UITextFormats, NumbersAndColoursReadAndWriteAsShown) {
    EXPECT_EQ(uitweens::FormatFloat(1.0f), "1");
    EXPECT_EQ(uitweens::FormatFloat(1.5f), "1.5");
    EXPECT_EQ(uitweens::FormatFloat(10.5f), "10.5");
    EXPECT_EQ(uitweens::FormatFloat(72.0f), "72");
    EXPECT_EQ(uitweens::FormatFloat(12345678.0f), "12345678");
    EXPECT_EQ(uitweens::ParseWhole("-42", "n"), -42);
    for (const char* bad : {"", "4.5", "1,000", "x", "12 "})
        EXPECT_THROW(uitweens::ParseWhole(bad, "n"), std::invalid_argument) << bad;

    // Short forms double each digit, so #F80 reads as FF8800, and an eight-digit form ends with
    // alpha. Names match whatever their case, but hex digits need the leading # and a valid count.
    struct ColorCase {
        const char* text;
        bool ok;
        glm::vec4 color;
    };
    for (const ColorCase& c :
         {ColorCase{"#88FF00", true, {0x88 / 255.0f, 1, 0, 1}},
          ColorCase{"#EC4747", true, {0xEC / 255.0f, 0x47 / 255.0f, 0x47 / 255.0f, 1}},
          ColorCase{"#F80", true, {1, 0x88 / 255.0f, 0, 1}},
          ColorCase{"#FF000080", true, {1, 0, 0, 0x80 / 255.0f}}, ColorCase{"lime", true, {0, 1, 0, 1}},
          ColorCase{"Red", true, {1, 0, 0, 1}}, ColorCase{"#12345", false, {}},
          ColorCase{"#GG0000", false, {}}, ColorCase{"88FF00", false, {}}, ColorCase{"", false, {}}}) {
        // Starts at -1, which no colour channel can be, so a parse that reports success but leaves
        // a channel unwritten fails.
        glm::vec4 out(-1.0f);
        EXPECT_EQ(uitweens::ParseHtmlColor(c.text, out), c.ok) << c.text;
        if (!c.ok) continue;
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], c.color[i], 1e-4f) << c.text << " channel " << i;
    }
}

}  // namespace
