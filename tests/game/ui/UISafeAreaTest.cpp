// Fitting the "SafeArea" panel into the screen's safe area, and following the screen's changes.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UISafeArea.h"

namespace {

// Turns a safe rectangle in pixels into anchor fractions, then watches fitters apply those
// fractions inside a live scene. The first test calls the conversion alone, with no scene. The
// others build canvases through a fixture, change the simulated screen, and run a frame so that
// the fitters can notice the change. The fitters share static state, namely a registry, a screen
// record and an event, so the fixture resets or detaches it around each test.
TEST(AnchorsForSafeArea, AreTheSafeRectangleAsFractionsOfTheCanvas) {
    struct Case {
        engine::PixelRect safe;
        float w, h;
        glm::vec2 min, max;
    };
    // A rectangle is x, y, width, height, and the far corner is a sum: in the second case the top
    // is (100 + 1800) / 2000 = 0.95, in the third the right edge is (40 + 640) / 720.
    for (const Case& c :
         {Case{{0, 0, 720, 1560}, 720, 1560, {0, 0}, {1, 1}},
          Case{{0, 100, 1000, 1800}, 1000, 2000, {0, 0.05f}, {1, 0.95f}},
          Case{{40, 0, 640, 1490}, 720, 1560, {40 / 720.0f, 0}, {680 / 720.0f, 1490 / 1560.0f}}}) {
        const SafeAreaAnchors a = AnchorsForSafeArea(c.safe, c.w, c.h);
        EXPECT_NEAR(a.min.x, c.min.x, 1e-6f);
        EXPECT_NEAR(a.min.y, c.min.y, 1e-6f);
        EXPECT_NEAR(a.max.x, c.max.x, 1e-6f);
        EXPECT_NEAR(a.max.y, c.max.y, 1e-6f);
    }
}

class UISafeAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        UISafeArea::ResetScreenRecord();
        scene = std::make_unique<engine::Scene>();
        eventId = UISafeArea::OnResolutionOrOrientationChanged.Add([this] { ++raised; });
    }
    void TearDown() override {
        // The event is static and the handler captures this fixture, so it must go before the
        // fixture does, or a later raise would call into a dead object.
        UISafeArea::OnResolutionOrOrientationChanged.Remove(eventId);
        scene.reset();
        EXPECT_TRUE(UISafeArea::Helpers().empty()) << "instances leave the registry with their scene";
    }
    engine::Screen& Screen() { return scene->Service<engine::Screen>(); }

    // A canvas, optionally with a "SafeArea" child, then the fitter on it.
    UISafeArea& MakeCanvas(bool withSafeArea) {
        // The fitter is added last because it fits as it is created, so the child has to be there
        // already.
        engine::Object& root = scene->CreateObject("Canvas");
        root.AddComponent<engine::RectTransform>();
        root.AddComponent<engine::Canvas>();
        if (withSafeArea) {
            engine::Object& child = scene->CreateObject("SafeArea", &root.GetTransform());
            auto& rect = child.AddComponent<engine::RectTransform>();
            rect.SetAnchorMin({0.0f, 0.0f});
            rect.SetAnchorMax({1.0f, 1.0f});
            // With a zero size delta the panel's rectangle is exactly what its anchors span.
            rect.SetSizeDelta({0.0f, 0.0f});
        }
        return root.AddComponent<UISafeArea>();
    }

    std::unique_ptr<engine::Scene> scene;
    int raised = 0;
    int eventId = 0;
};

TEST_F(UISafeAreaTest, FitsOnCreationAndRefitsEveryInstanceWhenTheSafeAreaMoves) {
    Screen().SetResolution(1000, 2000);
    Screen().SimulateNotch(100.0f, 100.0f);
    UISafeArea& first = MakeCanvas(true);
    UISafeArea& second = MakeCanvas(true);
    UISafeArea& bare = MakeCanvas(false);
    ASSERT_EQ(UISafeArea::Helpers().size(), 3u);
    EXPECT_EQ(UISafeArea::Helpers().front().Get(), &first);
    // No frame has run yet, so these anchors come from creation alone: 100 / 2000 = 0.05 below and
    // 1900 / 2000 = 0.95 above.
    for (UISafeArea* s : {&first, &second}) {
        EXPECT_NEAR(s->SafeAreaTransform()->AnchorMin().y, 0.05f, 1e-6f);
        EXPECT_NEAR(s->SafeAreaTransform()->AnchorMax().y, 0.95f, 1e-6f);
        EXPECT_NEAR(s->SafeAreaTransform()->AnchorMax().x, 1.0f, 1e-6f);
    }
    EXPECT_EQ(bare.SafeAreaTransform(), nullptr);

    Screen().SimulateNotch(0.0f, 0.0f);
    scene->Frame(1.0f / 60.0f);
    for (UISafeArea* s : {&first, &second}) {
        EXPECT_NEAR(s->SafeAreaTransform()->AnchorMin().y, 0.0f, 1e-6f);
        EXPECT_NEAR(s->SafeAreaTransform()->AnchorMax().y, 1.0f, 1e-6f);
    }
    EXPECT_EQ(raised, 0) << "a safe-area change alone is not a resolution change";
}

TEST_F(UISafeAreaTest, AResizeRaisesTheEventOnceAndDoesNotRefitAlone) {
    UISafeArea& fitted = MakeCanvas(true);
    scene->Frame(1.0f / 60.0f);
    // A desktop never compares the orientation: turning the window to landscape is a resolution change.
    Screen().SetResolution(1560, 720);
    // Anchors only a refit puts back, so the check below sees whether one happened.
    fitted.SafeAreaTransform()->SetAnchorMax({0.5f, 0.5f});
    scene->Frame(1.0f / 60.0f);
    EXPECT_EQ(raised, 1);
    scene->Frame(1.0f / 60.0f);
    EXPECT_EQ(raised, 1) << "the new size is recorded";
    // The safe area grew with the screen, so the same frame refitted it to the whole screen.
    EXPECT_EQ(fitted.SafeAreaTransform()->AnchorMax(), glm::vec2(1.0f, 1.0f));
}

TEST_F(UISafeAreaTest, TheNextInstanceWatchesWhenTheFirstGoes) {
    UISafeArea& first = MakeCanvas(true);
    UISafeArea& second = MakeCanvas(true);
    // Immediate destruction takes the first instance out of the registry without a frame; `first`
    // dangles from here on.
    scene->DestroyImmediate(&first.GetObject());
    ASSERT_EQ(UISafeArea::Helpers().size(), 1u);
    Screen().SimulateNotch(156.0f, 0.0f);
    scene->Frame(1.0f / 60.0f);
    // The notch is cut from the top, so on a screen 1560 high (1560 - 156) / 1560 = 0.9.
    EXPECT_NEAR(second.SafeAreaTransform()->AnchorMax().y, 0.9f, 1e-6f);
}

}  // namespace
