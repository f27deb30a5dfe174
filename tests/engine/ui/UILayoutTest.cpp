/*
 * Builds small widget trees in a bare scene and compares the resulting rectangles, canvas order,
 * pointer hits and slider fill with pixel values worked out by hand. Most cases share a fixture
 * with one root canvas on a 720 × 1560 screen, where one canvas unit is one pixel. Screen y grows
 * upwards, so an anchor of y 1 is the top edge. Some checks read a rectangle straight after its
 * setters, others run a frame first so that the layout pass has to pick up the change. The canvas
 * order tests at the end work without the fixture.
 */
#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RegisterUIComponents.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UISystem.h"

namespace engine {
namespace {

// GoogleTest makes a new fixture for each test, so widgets, resolution changes and disabled
// canvases never carry over from one test to the next.
class UILayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUIComponents();
        // Corner values in the tests rest on this size. At this width the canvas scale is 1, and
        // it becomes 2 when a test doubles the width to 1440.
        scene_.Service<Screen>().SetResolution(720, 1560);
        Object& root = scene_.CreateObject("Canvas");
        root.AddComponent<RectTransform>();
        canvas_ = &root.AddComponent<Canvas>();
    }
    // Sizes and positions are in canvas units, not pixels: the size is added to the span between
    // the anchors, and the position runs from the anchor to the pivot. The returned reference
    // belongs to the scene and is valid only while the widget exists.
    RectTransform& Add(const char* name, Transform& parent, glm::vec2 aMin, glm::vec2 aMax, glm::vec2 pivot,
                       glm::vec2 pos, glm::vec2 size) {
        Object& o = scene_.CreateObject(name, &parent);
        auto& rt = o.AddComponent<RectTransform>();
        rt.SetAnchorMin(aMin);
        rt.SetAnchorMax(aMax);
        rt.SetPivot(pivot);
        rt.SetSizeDelta(size);
        rt.SetAnchoredPosition(pos);
        return rt;
    }
    // Compares two opposite corners, index 0 as the lower left and index 2 as the upper right.
    // That is enough for an upright rectangle; a rotated one would need the other two as well.
    static void ExpectCorners(RectTransform& rt, glm::vec2 lo, glm::vec2 hi) {
        glm::vec2 c[4];
        rt.WorldCorners(c);
        EXPECT_NEAR(c[0].x, lo.x, 1e-3f);
        EXPECT_NEAR(c[0].y, lo.y, 1e-3f);
        EXPECT_NEAR(c[2].x, hi.x, 1e-3f);
        EXPECT_NEAR(c[2].y, hi.y, 1e-3f);
    }
    Scene scene_;
    Canvas* canvas_ = nullptr;
};

// Top-left case: the anchor is at (0, 1560), so the offset (20, -30) puts the pivot at (20, 1530),
// and 200 × 100 hangs down from it to y 1430. Stretched case: the anchors span 720 × 1560 and the
// negative size takes away 40 and 100, leaving 20..700 by 50..1510.
TEST_F(UILayoutTest, AnchorsPivotAndSizePlaceWidgetsInScreenPixels) {
    Transform& root = canvas_->GetTransform();
    struct Case {
        const char* name;
        glm::vec2 aMin, aMax, pivot, pos, size;
        glm::vec2 lo, hi;
    } cases[] = {
        {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {310, 755}, {410, 805}},
        {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {20, -30}, {200, 100}, {20, 1430}, {220, 1530}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -100}, {20, 50}, {700, 1510}},
        {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 120}, {0, 10}, {720, 130}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform& rt = Add(c.name, root, c.aMin, c.aMax, c.pivot, c.pos, c.size);
        // No frame has run here, so the corners must be right as soon as the setters return.
        ExpectCorners(rt, c.lo, c.hi);
        EXPECT_NEAR(glm::distance(rt.AnchoredPosition(), c.pos), 0.0f, 1e-3f);
    }
}

TEST_F(UILayoutTest, ACanvasScalesFromItsReferenceWidthAndFollowsTheScreen) {
    // Anchor and pivot are both the top right corner. At scale 2 the offset of -10 becomes -20
    // pixels, putting the pivot at (1420, 3100), and the 100-unit side becomes 200 pixels,
    // reaching back to (1220, 2900).
    RectTransform& box = Add("box", canvas_->GetTransform(), {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 100});
    scene_.Service<Screen>().SetResolution(1440, 3120);
    scene_.Frame(0.016f);  // the frame's layout pass follows the new size
    EXPECT_FLOAT_EQ(canvas_->ScaleFactor(), 2.0f);
    ExpectCorners(box, {1220, 2900}, {1420, 3100});
    // the world position of a widget is its pivot in screen pixels
    EXPECT_NEAR(box.GetTransform().Position().x, 1420.0f, 1e-3f);
    EXPECT_NEAR(box.GetTransform().Position().y, 3100.0f, 1e-3f);
}

TEST_F(UILayoutTest, MovingTheTransformMovesTheAnchoredPositionAndAnchorsKeepOffsets) {
    Object& safeObj = scene_.CreateObject("SafeArea", &canvas_->GetTransform());
    RectTransform& safe = safeObj.AddComponent<RectTransform>();
    safe.SetAnchorMin({0, 0});
    safe.SetAnchorMax({1, 1});
    safe.SetSizeDelta({0, 0});
    // Placed while the safe area still fills the screen. Once its top drops to 1460, the same
    // offset of -20 must put the child's top edge at 1440 without the child being touched.
    RectTransform& child =
        Add("child", safeObj.GetTransform(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -20}, {80, 40});
    // a safe area of y 100..1460 on a 1560 px screen, set through the anchors as the fitter does
    safe.SetAnchorMin({0, 100.0f / 1560});
    safe.SetAnchorMax({1, 1460.0f / 1560});
    scene_.Frame(0.016f);
    ExpectCorners(safe, {0, 100}, {720, 1460});
    ExpectCorners(child, {320, 1400}, {400, 1440});

    // a tween moving the world position is seen as a new anchored position
    child.GetTransform().SetPosition({300, 1000, 0});
    // The anchor point is the middle of the safe area's top edge, (360, 1460), so a pivot at (300,
    // 1000) reads back as (-60, -460).
    EXPECT_NEAR(glm::distance(child.AnchoredPosition(), glm::vec2(-60, -460)), 0.0f, 1e-3f);
    // The pivot is the middle of the top edge, so the 40-unit height lies below y 1000: 990 is
    // inside and 1010 is above it.
    EXPECT_TRUE(child.ContainsScreenPoint({300, 990}));
    EXPECT_FALSE(child.ContainsScreenPoint({300, 1010}));
    child.GetTransform().SetLocalScale(0.0f);
    // The point tested is the pivot itself, which stays in place at scale zero; a rectangle
    // without area must still not catch it.
    EXPECT_FALSE(child.ContainsScreenPoint({300, 1000}));
}

// The frame's layout pass keeps its walk of the tree between frames: it must still see widgets moved to
// another parent, canvases that come, go or change order, and rectangles added to a parent later.
TEST_F(UILayoutTest, TheLayoutPassFollowsReparentingAndCanvasesComingAndGoing) {
    Transform& root = canvas_->GetTransform();
    RectTransform& topRight = Add("topRight", root, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {200, 200});
    RectTransform& bottomLeft = Add("bottomLeft", root, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {300, 300});
    RectTransform& item = Add("item", topRight.GetTransform(), {0, 0}, {0, 0}, {0, 0}, {10, 10}, {50, 50});
    scene_.Frame(0.016f);
    ExpectCorners(item, {530, 1370}, {580, 1420});

    // The item keeps its offset of (10, 10) under the new parent, so it moves from the top right
    // panel, whose lower corner is (520, 1360), to the one starting at (0, 0).
    item.GetTransform().SetParent(&bottomLeft.GetTransform(), false);
    scene_.Frame(0.016f);
    ExpectCorners(item, {10, 10}, {60, 60});

    // a plain object between two widgets gets its own rectangle later: the child is placed in it then
    Object& holder = scene_.CreateObject("holder", &bottomLeft.GetTransform());
    holder.GetTransform().SetLocalPosition({0, 0, 0});
    item.GetTransform().SetParent(&holder.GetTransform(), false);
    // Added after the item is already a child, so the layout pass cannot rely on what it knew of
    // this parent. The rectangle starts at the panel's upper corner (300, 300), which puts the
    // item at (310, 310).
    RectTransform& holderRt = holder.AddComponent<RectTransform>();
    holderRt.SetAnchorMin({1, 1});
    holderRt.SetAnchorMax({1, 1});
    holderRt.SetPivot({0, 0});
    holderRt.SetSizeDelta({100, 100});
    holderRt.SetAnchoredPosition({0, 0});
    scene_.Frame(0.016f);
    ExpectCorners(item, {310, 310}, {360, 360});

    UISystem& ui = scene_.Service<UISystem>();
    Object& overlayObj = scene_.CreateObject("Overlay");
    overlayObj.AddComponent<RectTransform>();
    Canvas& overlay = overlayObj.AddComponent<Canvas>();
    overlay.sortingOrder = -1;
    // A canvas below another canvas is not a root: it is missing from the expected lists that
    // follow, while the separate overlay is listed.
    Object& nestedObj = scene_.CreateObject("Nested", &root);
    nestedObj.AddComponent<RectTransform>();
    nestedObj.AddComponent<Canvas>();
    // The list runs from the lowest sorting order up, so the overlay at -1 comes before the
    // fixture's canvas although it was created later.
    EXPECT_EQ(ui.Canvases(), (std::vector<Canvas*>{&overlay, canvas_}));
    canvas_->SetEnabled(false);
    EXPECT_EQ(ui.Canvases(), (std::vector<Canvas*>{&overlay}));
    canvas_->SetEnabled(true);
    overlayObj.SetActive(false);
    EXPECT_EQ(ui.Canvases(), (std::vector<Canvas*>{canvas_}));
    overlayObj.SetActive(true);
    // Destroys the canvas component after its object is active again, so its absence from the list
    // comes from the removal and not from the object being hidden. A frame runs before the list is
    // read.
    scene_.Destroy(&overlay);
    scene_.Frame(0.016f);
    EXPECT_EQ(ui.Canvases(), (std::vector<Canvas*>{canvas_}));

    // a panel hidden while the screen changes shape follows it once shown again
    bottomLeft.GetObject().SetActive(false);
    scene_.Service<Screen>().SetResolution(1440, 2880);
    scene_.Frame(0.016f);
    ExpectCorners(topRight, {1040, 2480}, {1440, 2880});
    bottomLeft.GetObject().SetActive(true);
    scene_.Frame(0.016f);
    // The scale is 2 here: the 300-unit panel ends at 600, where the holder starts, and the item's
    // offset of 10 adds 20 pixels.
    ExpectCorners(item, {620, 620}, {720, 720});
}

// A press goes to the graphic drawn on top: later in the tree, then the canvas sorted later; graphics
// that let the pointer through, disabled ones and hidden subtrees are skipped.
TEST_F(UILayoutTest, RaycastFindsTheTopmostGraphicThatCatchesThePointer) {
    Transform& root = canvas_->GetTransform();
    const auto image = [this](const char* name, Transform& parent, glm::vec2 pos, glm::vec2 size) -> Image& {
        RectTransform& rt = Add(name, parent, {0, 0}, {0, 0}, {0, 0}, pos, size);
        return rt.GetObject().AddComponent<Image>();
    };
    Image& back = image("back", root, {0, 0}, {720, 1560});
    Image& panel = image("panel", root, {100, 100}, {200, 200});
    Image& icon = image("icon", panel.GetTransform(), {50, 50}, {50, 50});
    // Covers the whole screen and comes after the other widgets of this canvas, so each hit below
    // on the icon, panel or back also proves that it lets the pointer through.
    image("cover", root, {0, 0}, {720, 1560}).raycastTarget = false;
    Object& overlayObj = scene_.CreateObject("Overlay");
    overlayObj.AddComponent<RectTransform>();
    overlayObj.AddComponent<Canvas>().sortingOrder = 1;
    Image& popup = image("popup", overlayObj.GetTransform(), {500, 500}, {100, 100});
    scene_.Frame(0.016f);

    UISystem& ui = scene_.Service<UISystem>();
    struct Case {
        glm::vec2 point;
        Graphic* hit;
    };
    for (const Case& c : {Case{{160, 160}, &icon}, Case{{120, 120}, &panel}, Case{{10, 10}, &back},
                          Case{{550, 550}, &popup}}) {
        SCOPED_TRACE(c.hit->GetObject().Name());
        EXPECT_EQ(ui.Raycast(c.point), c.hit);
    }
    // Peels the stack at one point from the top: without the icon the panel is hit, without the
    // panel the back, and with that one no longer a target the result is null.
    icon.SetEnabled(false);
    EXPECT_EQ(ui.Raycast({160, 160}), &panel);
    panel.GetObject().SetActive(false);
    EXPECT_EQ(ui.Raycast({160, 160}), &back);
    back.raycastTarget = false;
    EXPECT_EQ(ui.Raycast({160, 160}), nullptr);
}

TEST_F(UILayoutTest, SliderClampsItsValueAndStretchesItsFill) {
    Object& sliderObj = scene_.CreateObject("Bar", &canvas_->GetTransform());
    sliderObj.AddComponent<RectTransform>().SetSizeDelta({400, 20});
    Object& area = scene_.CreateObject("Fill Area", &sliderObj.GetTransform());
    RectTransform& areaRt = area.AddComponent<RectTransform>();
    areaRt.SetAnchorMin({0, 0});
    areaRt.SetAnchorMax({1, 1});
    areaRt.SetSizeDelta({0, 0});
    Object& fill = scene_.CreateObject("Fill", &area.GetTransform());
    RectTransform& fillRt = fill.AddComponent<RectTransform>();
    fillRt.SetSizeDelta({0, 0});
    // Added once the tree of bar, fill area and fill stands; the test hands the slider no
    // reference to its fill.
    Slider& s = sliderObj.AddComponent<Slider>();
    s.SetMaxValue(36);
    struct Case {
        // With a maximum of 36 on a 400-unit bar, 9 gives a quarter, 100 units. 50 is cut to 36
        // and fills the bar, -1 is raised to 0 and empties it.
        float set, value, fillWidth;
    } cases[] = {{9, 9, 100}, {36, 36, 400}, {50, 36, 400}, {-1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        s.SetValue(c.set);
        EXPECT_FLOAT_EQ(s.Value(), c.value);
        EXPECT_NEAR(fillRt.Size().x, c.fillWidth, 1e-3f);
    }
}

TEST(UICanvasOrderTest, EqualSortingOrdersDrawInCreationOrder) {
    Scene scene;
    UISystem& ui = scene.Service<UISystem>();
    const auto canvas = [&scene](const char* name) -> Canvas& {
        Object& o = scene.CreateObject(name);
        o.AddComponent<RectTransform>();
        return o.AddComponent<Canvas>();
    };
    Object& early = scene.CreateObject("Early");
    Canvas& second = canvas("Second");
    // Frees the slot at once, so that the third canvas can take it. Ordering by slot index would
    // then put the third before the second, which is what the expected list rules out.
    scene.DestroyImmediate(&early);
    Canvas& third = canvas("Third");  // in the freed slot, before the second one's
    // Guards the premise: if the slot were not reused, the order check would pass without proving
    // anything.
    ASSERT_LT(third.GetObject().GetHandle().index, second.GetObject().GetHandle().index);
    EXPECT_EQ(ui.Canvases(), (std::vector<Canvas*>{&second, &third}));
}

TEST(UICanvasOrderTest, ASortingOrderFromAFileIsAWholeNumberWithinInt) {
    Canvas canvas;
    canvas.Load({{"sortingOrder", -3}});
    EXPECT_EQ(canvas.sortingOrder, -3);
    // The first two are whole but far outside the range of int, and 2.5 is in range but not whole;
    // each must throw instead of being cut or rounded.
    for (double bad : {1e30, -1e30, 2.5}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(canvas.Load({{"sortingOrder", bad}}), std::invalid_argument);
    }
}

}  // namespace
}  // namespace engine
