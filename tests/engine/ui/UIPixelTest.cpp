#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/PipelineStatistics.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RegisterUIComponents.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace engine::test {
namespace {

class UIPixelTest : public OffscreenGl {
protected:
    void SetUp() override {
        OffscreenGl::SetUp();
        RegisterUIComponents();
        Object& cam = scene_.CreateObject("Camera");
        cam.AddComponent<Camera>().backgroundColor = {1, 0, 0, 1};
        Object& root = scene_.CreateObject("Canvas");
        root.AddComponent<RectTransform>();
        root.AddComponent<Canvas>().referenceWidth = kWidth;  // one reference pixel per screen pixel
    }
    // Finds the canvas by the name given in SetUp, so the two must agree. Anchors and pivot at
    // zero make pos the lower left pixel of the widget.
    Object& Widget(const char* name, glm::vec2 pos, glm::vec2 size) {
        Object& o = scene_.CreateObject(name, &scene_.Find("Canvas")->GetTransform());
        auto& rt = o.AddComponent<RectTransform>();
        rt.SetAnchorMin({0, 0});
        rt.SetAnchorMax({0, 0});
        rt.SetPivot({0, 0});
        rt.SetSizeDelta(size);
        rt.SetAnchoredPosition(pos);
        return o;
    }
    // "HI 42" at 28 px in an 80 × 40 label at (8, 60)
    Text& Label(glm::vec4 color) {
        Text& t = Widget("Label", {8, 60}, {80, 40}).AddComponent<Text>();
        t.SetText("HI 42");
        t.fontSize = 28;
        t.SetColor(color);
        return t;
    }
};

TEST_F(UIPixelTest, AnImageBlendsItsColourOverTheSceneInsideItsRectangleOnly) {
    Object& o = Widget("Panel", {10, 20}, {40, 30});
    o.AddComponent<Image>().SetColor({0, 0, 1, 0.5f});
    RenderFrame();
    // Half blue over red is 127.5 in both channels, hence 128 with a tolerance of 2 for rounding.
    EXPECT_PIXEL_NEAR(Pixel(30, 35), glm::ivec3(128, 0, 128), 2);
    EXPECT_PIXEL_NEAR(Pixel(10, 20), glm::ivec3(128, 0, 128), 2);
    // The panel covers x 10 to 49 and y 20 to 49, so this pixel and the next lie just past its
    // left and top edges and must be untouched red.
    EXPECT_PIXEL_NEAR(Pixel(9, 35), glm::ivec3(255, 0, 0), 0);
    EXPECT_PIXEL_NEAR(Pixel(30, 50), glm::ivec3(255, 0, 0), 0);
    // later widgets in the tree draw on top
    Object& top = Widget("Top", {25, 30}, {10, 10});
    top.AddComponent<Image>().SetColor({0, 1, 0, 1});
    RenderFrame();
    EXPECT_PIXEL_NEAR(Pixel(28, 33), glm::ivec3(0, 255, 0), 0);
}

TEST_F(UIPixelTest, TextDrawsItsGlyphsInsideItsRectangle) {
    Text& t = Label({1, 1, 1, 1});
    RenderFrame();
    const auto px = target_->ReadPixels();
    int inside = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* p = &px[(static_cast<size_t>(y) * kWidth + x) * 4];
            const bool text = p[1] > 128;  // white over red: green marks the glyphs
            const bool in = x >= 8 && x < 88 && y >= 60 && y < 100;
            (in ? inside : outside) += text ? 1 : 0;
        }
    EXPECT_GT(inside, 120);
    EXPECT_EQ(outside, 0);
    // an outline widens the glyphs in its own colour
    t.outlineWidth = 2;
    t.outlineColor = {0, 0, 1, 1};
    RenderFrame();
    const auto outlined = target_->ReadPixels();
    int blue = 0;
    // Low red rules out both the background and the white fill, so what is counted is the outline
    // alone.
    for (size_t i = 0; i < outlined.size(); i += 4)
        if (outlined[i + 2] > 200 && outlined[i] < 60) ++blue;
    EXPECT_GT(blue, 60);
}

TEST_F(UIPixelTest, BestFitShrinksATextTooLongForItsRectangleAndLeavesOthersAlone) {
    Text& t = Label({1, 1, 1, 1});
    t.outlineWidth = 2;
    t.outlineColor = {1, 1, 1, 1};
    // Draws a frame and returns how many glyph pixels lie outside the label. The outline is white
    // too, so it counts as part of the text and must also fit.
    const auto spill = [&] {
        RenderFrame();
        const auto px = target_->ReadPixels();
        int inside = 0, outside = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool text = px[(static_cast<size_t>(y) * kWidth + x) * 4 + 1] > 128;
                (x >= 8 && x < 88 && y >= 60 && y < 100 ? inside : outside) += text ? 1 : 0;
            }
        // An empty frame would spill nothing and pass for a perfect fit, so some text must be seen
        // inside the box.
        EXPECT_GT(inside, 40);
        return outside;
    };
    t.SetText("1234567");
    EXPECT_GT(spill(), 0) << "without best fit the digits run past the box";
    t.bestFit = true;
    EXPECT_EQ(spill(), 0);
    EXPECT_LT(t.DrawnFontSize(), 28.0f);
    EXPECT_GT(t.DrawnFontSize(), 10.0f);
    // A text that fits keeps its size; no text grows to fill its box; the floor holds.
    t.SetText("HI");
    // No frame is drawn between these changes, so the size must follow from the current text and
    // settings and not from the last drawing.
    EXPECT_FLOAT_EQ(t.DrawnFontSize(), 28.0f);
    t.SetText("a very long line of text that cannot fit");
    t.minFontSize = 12.0f;
    EXPECT_FLOAT_EQ(t.DrawnFontSize(), 12.0f);
}

// A shadow looks as if every glyph's shadow went under the whole text, then the text: drawn with its glyph
// in one quad, it must still stay under the glyphs before it where it reaches them (the outlines of the
// "AV" pair overlap; a shadow going left and up falls on the glyph before, and on the line above; large
// glyphs meet in a few rows only, low for "LV" and high for "PT", and their shadows are drawn apart there).
TEST_F(UIPixelTest, AShadowLooksAsIfDrawnUnderTheWholeText) {
    const struct {
        const char* text;
        glm::vec2 offset;
        float size = 26;
    } cases[] = {{"HI 42", {0, -3}}, {"AVA", {2, -2}},    {"W\nA", {-5, 6}},
                 {"H%H", {-9, 0}},   {"LV", {1, -3}, 60}, {"PT", {1, -3}, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<Object*> made;
        auto draw = [&](glm::vec2 at, glm::vec4 fill, glm::vec4 outline) {
            made.push_back(&Widget("Label", at, {80, 80}));
            Text& t = made.back()->AddComponent<Text>();
            t.SetText(c.text);
            t.fontSize = c.size;
            t.SetColor(fill);
            t.outlineColor = outline;
            t.outlineWidth = 3;
            return &t;
        };
        const glm::vec4 shadow(0, 0, 0, 0.6f), fill(1, 1, 1, 0.9f), outline(0, 0, 1, 1);
        Text* t = draw({8, 40}, fill, outline);
        t->shadowColor = shadow;
        t->shadowOffset = c.offset;
        RenderFrame();
        const std::vector<uint8_t> together = target_->ReadPixels();
        // the same, as two texts: the shadow's glyphs alone (fill and outline both at the shadow's alpha
        // times the text's), then the text over them
        t->GetObject().SetActive(false);
        draw(glm::vec2(8, 40) + c.offset, {0, 0, 0, shadow.a * fill.a}, {0, 0, 0, 1});
        draw({8, 40}, fill, outline);
        RenderFrame();
        const std::vector<uint8_t> apart = target_->ReadPixels();
        int worst = 0, shaded = 0;
        for (size_t i = 0; i < together.size(); ++i) {
            worst = std::max(worst, std::abs(together[i] - apart[i]));
            shaded += i % 4 == 0 && apart[i] < 200 ? 1 : 0;
        }
        EXPECT_GT(shaded, 50);  // the case draws something
        EXPECT_LE(worst, 2);
        for (Object* o : made) o->SetActive(false);
    }
}

// A glyph and its shadow share one quad, so a shadowed text costs little more than a bare one to shade.
TEST_F(UIPixelTest, AShadowCostsLittleMoreThanTheTextToShade) {
    if (!PipelineStatistics::Supported()) GTEST_SKIP() << "no pipeline statistics on this context";
    Text& t = Label({1, 1, 1, 1});
    t.SetText("ooo");
    t.outlineWidth = 2;
    PipelineStatistics stats;
    auto count = [&] {
        target_->Bind();
        stats.Begin();
        renderer_->RenderOverlays(scene_, {kWidth, kHeight});
        stats.End();
        return static_cast<double>(stats.FragmentShaderInvocations());
    };
    RenderFrame();
    const double bare = count();
    t.shadowColor = {0, 0, 0, 0.5f};
    t.shadowOffset = {0, -3};
    RenderFrame();
    const double shadowed = count();
    EXPECT_GT(shadowed, bare);
    EXPECT_LT(shadowed, 1.5 * bare);  // a quad of its own for each shadow made it about twice
}

// The part of a glyph's shadow drawn on its own, under the whole text, spans only the rows where it may fall
// on an earlier glyph: large glyphs meet in a few rows, low for "LV" and high for "PT".
TEST_F(UIPixelTest, AShadowIsDrawnApartOnlyInTheRowsWhereItMeetsAnEarlierGlyph) {
    for (const char* text : {"LV", "PT"}) {
        SCOPED_TRACE(text);
        Text& t = Label({1, 1, 1, 1});
        t.SetText(text);
        t.fontSize = 60;
        t.outlineWidth = 3;
        t.shadowColor = {0, 0, 0, 0.5f};
        t.shadowOffset = {1, -3};
        RenderFrame();
        const UIBatch& batch = scene_.Service<UISystem>().Batch();
        ASSERT_EQ(batch.QuadCount(), 3u);  // the part apart, then the two glyphs
        const glm::vec4 part = batch.QuadRect(0), glyph = batch.QuadRect(2);
        // drawn whole, it would be the glyph's height: its quad's, less the shadow's offset
        EXPECT_LT(part.w - part.y, 0.6f * (glyph.w - glyph.y - 3.0f));
        EXPECT_LT(part.z - part.x, 0.6f * (glyph.z - glyph.x));  // nor its width
        t.GetObject().SetActive(false);
    }
}

// A text keeps its shaped glyphs between frames; a new text must be drawn and measured anew.
TEST_F(UIPixelTest, TextChangedBetweenFramesIsDrawnAndMeasuredAnew) {
    Text& t = Label({1, 1, 1, 1});
    // The reference is held across frames, so each count below is read from the batch as the
    // latest RenderFrame left it.
    const UIBatch& batch = scene_.Service<UISystem>().Batch();
    RenderFrame();
    const size_t quads = batch.QuadCount();
    const float width = t.PreferredSize().x;
    t.SetText("HI 42 HI");
    RenderFrame();
    EXPECT_GT(batch.QuadCount(), quads);
    EXPECT_GT(t.PreferredSize().x, width);
    t.SetText("HI 42");
    RenderFrame();
    // Going back to the first text must give exactly the first count and width, which also shows
    // that quads do not pile up from frame to frame.
    EXPECT_EQ(batch.QuadCount(), quads);
    EXPECT_EQ(t.PreferredSize().x, width);
}

// A font renders each glyph into its atlas on first use, also after the atlas went to the GPU with a first
// frame's text: new glyphs then come out as they would have on the first frame.
TEST_F(UIPixelTest, GlyphsFirstUsedAfterAFrameOfTextAreDrawnAsOnTheFirst) {
    std::ifstream in(Resources::Root() / "Fonts/DejaVuSans-Bold.ttf", std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    Text& t = Label({1, 1, 1, 1});
    t.SetFont(std::make_shared<const Font>("first.ttf", bytes));
    t.SetText("MW");
    RenderFrame();
    const std::vector<uint8_t> first = target_->ReadPixels();
    int glyphPixels = 0;
    for (size_t i = 0; i < first.size(); i += 4) glyphPixels += first[i + 1] > 128 ? 1 : 0;
    ASSERT_GT(glyphPixels, 100);
    t.SetFont(std::make_shared<const Font>("later.ttf", bytes));
    t.SetText("HI 42");
    RenderFrame();
    t.SetText("MW");
    RenderFrame();
    const std::vector<uint8_t> later = target_->ReadPixels();
    int worst = 0;
    for (size_t i = 0; i < first.size(); ++i) worst = std::max(worst, std::abs(first[i] - later[i]));
    EXPECT_LE(worst, 1);
}

TEST_F(UIPixelTest, SeeThroughTextBlendsByItsAlphaAndLaterWidgetsBlendAsBefore) {
    Label({1, 1, 1, 0.5f});
    Widget("After", {10, 10}, {20, 20}).AddComponent<Image>().SetColor({0, 0, 1, 0.5f});
    RenderFrame();
    // white at half over red: the glyphs' insides are half way to white, and nothing is brighter
    const auto px = target_->ReadPixels();
    int half = 0, brighter = 0;
    for (size_t i = 0; i < px.size(); i += 4) {
        half += px[i + 1] >= 124 && px[i + 1] <= 132 ? 1 : 0;
        // Pixels blended twice, as where glyph quads overlap, would show here: a second half of
        // white takes green from 128 to about 191.
        brighter += px[i + 1] > 134 ? 1 : 0;
    }
    EXPECT_GT(half, 40);
    EXPECT_EQ(brighter, 0);
    // The image is drawn after the text and does not touch it, so a blend state left behind by the
    // text would show as a wrong mix here.
    EXPECT_PIXEL_NEAR(Pixel(20, 20), glm::ivec3(128, 0, 128), 2);
}

TEST_F(UIPixelTest, AButtonFiresOnceForAPressAndReleaseOnIt) {
    Object& o = Widget("Play", {20, 20}, {50, 30});
    // The image is the graphic that the pointer hits; the button spans x 20 to 69 and y 20 to 49.
    o.AddComponent<Image>();
    Button& b = o.AddComponent<Button>();
    int clicks = 0;
    b.AddListener([&] { ++clicks; });
    Input& input = scene_.Service<Input>();
    struct Case {
        const char* name;
        glm::vec2 down, up;
        int clicks;
    } cases[] = {
        {"press and release inside", {30, 30}, {60, 40}, 1},
        {"release outside", {30, 30}, {90, 40}, 0},
        {"press outside", {5, 5}, {30, 30}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks = 0;
        input.PushPointer(PointerAction::Down, c.down);
        scene_.Frame(0.016f);
        // The press has its own frame so that the held state can be seen before the release; (30,
        // 30) is the one press point in the table that lies on the button.
        EXPECT_EQ(b.Pressed(), c.down == glm::vec2(30, 30));
        input.PushPointer(PointerAction::Move, c.up);
        input.PushPointer(PointerAction::Up, c.up);
        // The second frame brings no new input, so a click fired late or repeated would show in
        // the count.
        scene_.Frame(0.016f);
        scene_.Frame(0.016f);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_FALSE(b.Pressed());
    }
    // a widget drawn above the button takes the press
    Object& cover = Widget("Cover", {0, 0}, {96, 96});
    // Fully transparent, yet it still takes the press: what counts is the raycast flag and not the
    // colour.
    cover.AddComponent<Image>().SetColor({0, 0, 0, 0});
    clicks = 0;
    input.PushPointer(PointerAction::Down, {30, 30});
    input.PushPointer(PointerAction::Up, {30, 30});
    scene_.Frame(0.016f);
    EXPECT_EQ(clicks, 0);
    // With the cover letting the pointer through, the press reaches the button again, so the lack
    // of a click now comes from the button not being interactable.
    cover.GetComponent<Image>()->raycastTarget = false;
    b.SetInteractable(false);
    input.PushPointer(PointerAction::Down, {30, 30});
    input.PushPointer(PointerAction::Up, {30, 30});
    scene_.Frame(0.016f);
    EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace engine::test
