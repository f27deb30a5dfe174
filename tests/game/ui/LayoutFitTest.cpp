// What the screens must show whole: texts inside their boxes, nothing past the screen's edges, no
// widget over another, hint images that read on the white track.
#include <algorithm>

#include "UIFixture.h"
#include "engine/core/Screen.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"

namespace {

// A rectangle in screen pixels.
struct Box {
    // Screen y grows upwards here: bottom holds the smallest y and top the largest, so a widget
    // lies below another when its top is less than the other's bottom.
    float left, bottom, right, top;
};

class LayoutFitTest : public UIFixture {
protected:
    // The widget's rectangle on the screen, as drawn now (scaled with its object).
    Box ScreenBox(std::string_view path) {
        glm::vec2 c[4];
        Node(path).GetComponent<engine::RectTransform>()->WorldCorners(c);
        // Seeding from the first corner and widening over all four gives the upright bounds of a
        // turned widget too. These are larger than the widget itself: a 200 px square turned by 45
        // degrees gets bounds about 283 px wide.
        Box b{c[0].x, c[0].y, c[0].x, c[0].y};
        for (const glm::vec2& p : c) {
            b.left = std::min(b.left, p.x), b.right = std::max(b.right, p.x);
            b.bottom = std::min(b.bottom, p.y), b.top = std::max(b.top, p.y);
        }
        return b;
    }
    // The part of its box a centred text covers, as drawn now.
    Box TextBox(std::string_view path) {
        engine::Text& t = TextAt(path);
        const Box b = ScreenBox(path);
        // Two scales multiply: how far the font was shrunk to fit, and how many screen pixels one
        // local unit of the box covers. A size 40 font drawn at 20, in a box 200 units wide shown
        // 100 px wide, gives 0.5 * 0.5 = 0.25. The font size and the box's local width must not be
        // zero.
        const float k = t.DrawnFontSize() / t.fontSize * (b.right - b.left) /
                        Node(path).GetComponent<engine::RectTransform>()->Rect().size.x;
        const glm::vec2 half = t.PreferredSize() * k * 0.5f;
        // The text is laid around the middle of its box on both axes, so the edges are right only
        // for a text centred both ways.
        const glm::vec2 mid((b.left + b.right) * 0.5f, (b.bottom + b.top) * 0.5f);
        return {mid.x - half.x, mid.y - half.y, mid.x + half.x, mid.y + half.y};
    }
    float ScreenWidth() { return static_cast<float>(scene->Service<engine::Screen>().Width()); }
};

TEST_F(LayoutFitTest, LongLevelNumbersAndCoinTotalsStayInsideTheirBoxes) {
    // The save is filled before Launch, so the menu is built from it. Level 10000 is the last of
    // its group, so the boxes read 9996 to 10000 and both four and five digits are measured.
    store->SetInt("level", 10000);
    store->SetInt("coin", 1234567);
    Launch();
    WaitFor(UI::UIState::MainMenu);
    std::vector<std::string> texts = {"SafeArea/CollectibleSection/CollectibleText"};
    for (int i = 1; i <= 5; ++i)
        texts.push_back("SafeArea/LevelsSection/LevelBox" + std::to_string(i) + "/Text");
    for (const std::string& path : texts) {
        SCOPED_TRACE(path + ": " + TextAt(path).GetText());
        const Box text = TextBox(path), box = ScreenBox(path);
        EXPECT_LE(text.right - text.left, box.right - box.left + 0.5f);
        EXPECT_LE(text.right, ScreenWidth());
    }
    EXPECT_EQ(TextAt("SafeArea/CollectibleSection/CollectibleText").GetText(), "1234567");
    // Each level number keeps a margin inside its coloured box.
    for (int i = 1; i <= 5; ++i) {
        const std::string box = "SafeArea/LevelsSection/LevelBox" + std::to_string(i);
        // Both rectangles are read in the same frame, so the pulse of the current box, here box 5,
        // scales the box and its text alike. On a box 100 px wide the text has to begin more than
        // 5 px in.
        const Box b = ScreenBox(box), t = TextBox(box + "/Text");
        EXPECT_GT(t.left, b.left + 0.05f * (b.right - b.left)) << box;
    }

    StartLevel();
    RunUntil([&] { return Node("SafeArea/CurrentLevelProgress").ActiveSelf(); }, 2.0f);
    const std::string current = "SafeArea/CurrentLevelProgress/CurrentLevelBox";
    EXPECT_EQ(TextAt(current).GetText(), "10000");
    // Here the text sits on the box's own object, so one rectangle serves both as the frame and as
    // the centre of the text.
    EXPECT_LT(TextBox(current).right - TextBox(current).left,
              ScreenBox(current).right - ScreenBox(current).left);
}

TEST_F(LayoutFitTest, TheFailureTextStaysOnScreenFromItsFirstFrame) {
    Launch();
    WaitFor(UI::UIState::MainMenu);
    StartLevel();
    session->Die();
    Frames(1);
    // An assert, since measuring some other text in the loop below would prove nothing about this
    // one.
    ASSERT_EQ(TextAt("PopUpText").GetText(), "Wrong Color!");
    // The text is measured anew after each frame, so a size or place that changes while it appears
    // is caught at its widest, not just at rest.
    for (int i = 0; i < 20; ++i) {
        const Box t = TextBox("PopUpText");
        EXPECT_GE(t.left, 0.0f);
        EXPECT_LE(t.right, ScreenWidth());
        Frames(1);
    }
}

TEST_F(LayoutFitTest, TheRetryIconSitsBesideItsLabel) {
    Launch();
    WaitFor(UI::UIState::MainMenu);
    StartLevel();
    session->Die();
    RunUntil([&] { return ui->ButtonState(); }, 5.0f);
    RunFor(1.0f);
    const std::string button = "LevelFailedSection/ButtonRewarded";
    const Box icon = ScreenBox(button + "/Icon"), label = TextBox(button + "/Label");
    // TextBox gives the extent of the drawn letters, not of the label's rectangle, so that
    // rectangle may reach under the icon as long as the letters do not.
    EXPECT_LT(icon.right, label.left);
    EXPECT_LE(label.right, ScreenBox(button).right);
}

TEST_F(LayoutFitTest, TheChestsGlowStaysOnScreenAndTheSkullClearsThePulsingBox) {
    // Level 5 makes the fifth box the current one, the case in which both that box and the skull
    // above it pulse.
    store->SetInt("level", 5);
    Launch();
    WaitFor(UI::UIState::MainMenu);
    const Box glow = ScreenBox("SafeArea/LevelsSection/ShineEffect");
    // The glow is round: its disc, not its turning square, must stay inside.
    engine::Object& shine = Node("SafeArea/LevelsSection/ShineEffect");
    // The first column of the matrix is the widget's x axis on the screen. Its length is the scale
    // alone, whatever the turn, so the radius stays the same while the glow spins.
    const float radius = shine.GetComponent<engine::RectTransform>()->Rect().size.x * 0.5f *
                         glm::length(glm::vec3(shine.GetTransform().LocalToWorld()[0]));
    EXPECT_LE((glow.left + glow.right) * 0.5f + radius, ScreenWidth());
    // The lowest skull and the highest box are kept apart, even if they come from different
    // frames. The gap must therefore hold however the two pulses are shifted against each other.
    float skullBottom = 1e9f, boxTop = -1e9f;
    for (int i = 0; i < 150; ++i) {  // over a whole pulse of both
        Frames(1);
        skullBottom = std::min(skullBottom, ScreenBox("SafeArea/LevelsSection/Level5SkullIcon").bottom);
        boxTop = std::max(boxTop, ScreenBox("SafeArea/LevelsSection/LevelBox5").top);
    }
    EXPECT_GT(skullBottom, boxTop);
    EXPECT_LT(ScreenBox("SafeArea/LevelsSection/Level5SkullIcon").top,
              ScreenBox("SafeArea/CollectibleSection/CollectibleBG").bottom);
}

TEST_F(LayoutFitTest, TheHintsImagesReadOnTheWhiteTrack) {
    for (const char* path : {"Sprites/UI/area", "Sprites/UI/infinity"}) {
        SCOPED_TRACE(path);
        const std::vector<uint8_t>& px = engine::Resources::Load<engine::Sprite>(path)->texture->Pixels();
        // The strongest darkening of white that any pixel gives, laid over it at full opacity.
        float darkest = 0.0f;
        // Four bytes make a pixel, with alpha last. The i + 3 bound stops before a cut-off pixel,
        // and an image with no pixels leaves darkest at 0, which fails the check.
        for (size_t i = 0; i + 3 < px.size(); i += 4) {
            const float a = px[i + 3] / 255.0f;
            const float lum = (0.2126f * px[i] + 0.7152f * px[i + 1] + 0.0722f * px[i + 2]) / 255.0f;
            // White under a pixel of opacity a becomes 1 - a * (1 - lum), so this product is the
            // darkening. Black at half opacity gives 0.5, while white gives 0 at any opacity.
            darkest = std::max(darkest, a * (1.0f - lum));
        }
        EXPECT_GT(darkest, 0.3f);
    }
}

}  // namespace
