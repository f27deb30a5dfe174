#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Deformer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PipelineStatistics.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"

namespace engine::test {
namespace {

class RenderPixelTest : public OffscreenScene {};

TEST_F(RenderPixelTest, SkyRunsFromColor1AtTheBottomToColor2AtTheTop) {
    Material& sky = scene_.Service<RenderSettings>().Skybox();
    const glm::vec4 bottom(0.9f, 0.4f, 0.2f, 1), top(0.1f, 0.3f, 0.8f, 1);
    sky.SetColor("_Color1", bottom);
    sky.SetColor("_Color2", top);
    RenderFrame();
    EXPECT_PIXEL_NEAR(Pixel(kWidth / 2, 0), Bytes(bottom), 3);
    EXPECT_PIXEL_NEAR(Pixel(5, kHeight - 1), Bytes(top), 3);
    // in between it follows the curve: t = y^0.8 (the default exponent), eased by smoothstep
    for (const int row : {7, 40, 80, 121, 150}) {
        SCOPED_TRACE(row);
        const float y = (static_cast<float>(row) + 0.5f) / static_cast<float>(kHeight);
        float t = std::pow(y, 0.8f);
        t = t * t * (3.0f - 2.0f * t);
        EXPECT_PIXEL_NEAR(Pixel(kWidth / 3, row), Bytes(glm::mix(bottom, top, t)), 2);
    }
}

// Small meshes do not spare the sky behind them, so it is drawn under them: they must still show over it,
// the nearer of two in front, and the sky all round them.
TEST_F(RenderPixelTest, SmallMeshesShowOverTheSkyDrawnUnderThem) {
    Material& sky = scene_.Service<RenderSettings>().Skybox();
    const glm::vec4 bottom(0.9f, 0.4f, 0.2f, 1), top(0.1f, 0.3f, 0.8f, 1);
    sky.SetColor("_Color1", bottom);
    sky.SetColor("_Color2", top);
    MeshRenderer& near = Add("Box", "Unlit", {0, 0, 10}, 1.0f);
    near.GetMaterial().SetColor("_Color", {0, 1, 0, 1});
    MeshRenderer& far = Add("Box", "Unlit", {0, 0, 20}, 4.0f);
    far.GetMaterial().SetColor("_Color", {1, 0, 1, 1});
    RenderFrame();
    EXPECT_GT(renderer_->LastStats().skyPixels, kWidth * kHeight * 99 / 100);
    EXPECT_PIXEL_NEAR(Pixel(kWidth / 2, kHeight / 2), glm::ivec3(0, 255, 0), 0);
    EXPECT_PIXEL_NEAR(Pixel(kWidth / 2 + 10, kHeight / 2), glm::ivec3(255, 0, 255), 0);
    EXPECT_PIXEL_NEAR(Pixel(kWidth / 2, 0), Bytes(bottom), 3);
    EXPECT_PIXEL_NEAR(Pixel(5, kHeight - 1), Bytes(top), 3);
}

// A big box as a floor hides part of the sky, which is then not drawn at all. Every pixel must still be
// drawn each frame: a frame drawn over a stale all-green one and over a
// stale sky-only one must come out the same, beside a narrow or an off-centre floor (or ceiling), where the
// near plane cuts the floor open, and all round from inside the box.
TEST_F(RenderPixelTest, SkyIsLeftOutOnlyWhereABigConvexMeshHidesIt) {
    Material& sky = scene_.Service<RenderSettings>().Skybox();
    sky.SetColor("_Color1", {0.9f, 0.4f, 0.2f, 1});
    sky.SetColor("_Color2", {0.1f, 0.3f, 0.8f, 1});
    MeshRenderer& floor = Add("Box", "Unlit", {0, -30, 200}, 1.0f);
    auto green = std::make_shared<Material>("Unlit");
    green->SetColor("_Color", {0, 1, 0, 1});
    floor.SetSharedMaterial(green);
    auto frameWith = [&](glm::vec3 centre, glm::vec3 size, float roll = 0.0f) {
        floor.GetTransform().SetPosition(centre);
        floor.GetTransform().SetLocalScale(size);
        floor.GetTransform().SetEulerAngles({0, 0, roll});
        RenderFrame();
        return target_->ReadPixels();
    };
    const glm::vec3 wide(400, 52, 400);  // its top 4 below the camera, from beside it to far ahead
    floor.GetObject().SetActive(false);
    RenderFrame();
    EXPECT_EQ(renderer_->LastStats().skyPixels, kWidth * kHeight);
    floor.GetObject().SetActive(true);
    frameWith({0, -30, 200}, wide);
    EXPECT_PIXEL_NEAR(Pixel(0, 0), glm::ivec3(0, 255, 0), 0);
    EXPECT_PIXEL_NEAR(Pixel(kWidth / 2, kHeight - 1), Bytes(sky.GetColor("_Color2")), 3);
    // the floor hides nearly half the screen, which the sky then leaves out
    EXPECT_LT(renderer_->LastStats().skyPixels, kWidth * kHeight * 3 / 5);

    const struct {
        const char* what;
        glm::vec3 centre, size;
        float roll = 0.0f;
    } cases[] = {
        {"a wide floor", {0, -30, 200}, wide},
        {"a narrow floor", {0, -30, 200}, {2, 52, 400}},
        // its left edge 1.2 right of the camera: in the lower rows, past the right column's first pixels
        {"an off-centre floor", {201.2f, -30, 200}, wide},
        // and as a ceiling, whose edge leans the other way on the screen
        {"an off-centre ceiling", {201.2f, 30, 200}, wide},
        // its top 0.05 below the camera: under the near plane's lower edge, then cut open by it
        {"a floor cut by the near plane", {0, -26.05f, 200}, wide},
        {"the camera inside the box", {0, 0, 0}, {400, 400, 400}},
        // far below the view and on past the far plane, which cuts its far end off two dozen rows lower
        // than its far corners would lie on the screen
        {"a floor reaching past the far plane", {0, -426, 1005}, {4000, 52, 2000}},
        // a wall turned on the view's axis: its lower edge rises a row every three pixels across a band
        {"a wall turned one way", {-5.22f, 20.36f, 10}, {40, 40, 1}, 18.4f},
        {"a wall turned the other way", {7.42f, 20.36f, 10}, {40, 40, 1}, -18.4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        floor.GetObject().SetActive(false);
        RenderFrame();
        floor.GetObject().SetActive(true);
        const std::vector<uint8_t> overSky = frameWith(c.centre, c.size, c.roll);
        frameWith({0, 0, 1}, {50, 50, 0.5f});  // a wall filling the view: all green
        const std::vector<uint8_t> overGreen = frameWith(c.centre, c.size, c.roll);
        EXPECT_TRUE(overSky == overGreen);
    }
}

// A software rasteriser shades every block of pixels a triangle touches, before the depth test: the sky
// must follow the outline of what hides it, or it is shaded under the floor, and must not have two of its
// triangles meet across the screen, or the blocks along their seam are shaded twice. The sky's share of a
// frame's fragment shader runs is the frame's less the floor's alone, and comes to the blocks that show
// sky, give or take two rows of blocks for the seams at the outline's corners and the blocks along it that
// the sky's overlap reaches: beside a floor's straight far edge, a lane narrowing into the distance or a
// wall's slanting edges. On a screen of the game's bands, 64 rows high.
TEST_F(RenderPixelTest, TheSkyIsShadedOnlyWhereItShows) {
    if (!PipelineStatistics::Supported()) GTEST_SKIP() << "no pipeline statistics on this context";
    const glm::ivec2 size(360, 1536);
    RenderTarget target(size.x, size.y);
    MeshRenderer& floor = Add("Box", "Unlit", {0, -30, 200}, 1.0f);
    floor.GetMaterial().SetColor("_Color", {0, 1, 0, 1});
    scene_.Service<RenderSettings>().Skybox().SetColor("_Color1", {0.9f, 0.4f, 0.2f, 1});
    std::shared_ptr<Material> sky = scene_.Service<RenderSettings>().skybox;
    PipelineStatistics stats;
    auto shaded = [&] {
        target.Bind();
        stats.Begin();
        renderer_->Render(scene_, size);
        stats.End();
        return static_cast<int>(stats.FragmentShaderInvocations());
    };
    const struct {
        const char* what;
        glm::vec3 centre, size;
        float roll;
    } cases[] = {
        {"a wide floor", {0, -30, 200}, {400, 52, 400}, 0.0f},
        {"a lane into the distance", {0, -3, 60}, {6, 1, 100}, 0.0f},
        {"a wall turned one way", {-5.22f, 20.36f, 10}, {40, 40, 1}, 18.4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        floor.GetTransform().SetPosition(c.centre);
        floor.GetTransform().SetLocalScale(c.size);
        floor.GetTransform().SetEulerAngles({0, 0, c.roll});
        scene_.Service<RenderSettings>().skybox = nullptr;
        const int floorAlone = shaded();
        scene_.Service<RenderSettings>().skybox = sky;
        const int withSky = shaded();
        const std::vector<uint8_t> pixels = target.ReadPixels();
        int skyShows = 0;
        for (size_t p = 0; p + 3 < pixels.size(); p += 4) skyShows += pixels[p + 1] != 255 ? 1 : 0;
        const int screen = size.x * size.y;
        ASSERT_GT(skyShows, screen / 5);
        ASSERT_LT(skyShows, screen * 4 / 5);
        EXPECT_GE(withSky - floorAlone, skyShows);
        // the 4 x 4 blocks that show some sky, each shaded once at best
        int skyBlocks = 0;
        for (int by = 0; by < size.y; by += 4)
            for (int bx = 0; bx < size.x; bx += 4) {
                bool shows = false;
                for (int y = by; y < by + 4; ++y)
                    for (int x = bx; x < bx + 4; ++x)
                        shows = shows || pixels[(static_cast<size_t>(y) * size.x + x) * 4 + 1] != 255;
                skyBlocks += shows ? 1 : 0;
            }
        EXPECT_LE(withSky - floorAlone, 16 * skyBlocks + 2 * 16 * (size.x / 4));
    }
}

// A software rasteriser shades the blocks along an edge for both triangles that meet there, so the sky
// must have no edges of its own on the screen but seams that lie between rows of blocks: with nothing in
// front it shades every pixel once, on a screen of the game's bands and on the game's own, whose top band
// is shorter.
TEST_F(RenderPixelTest, AnOpenSkyShadesEachPixelOnce) {
    if (!PipelineStatistics::Supported()) GTEST_SKIP() << "no pipeline statistics on this context";
    scene_.Service<RenderSettings>().Skybox();
    for (const glm::ivec2 size : {glm::ivec2(360, 1536), glm::ivec2(720, 1560)}) {
        SCOPED_TRACE(size.y);
        RenderTarget target(size.x, size.y);
        PipelineStatistics stats;
        target.Bind();
        stats.Begin();
        renderer_->Render(scene_, size);
        stats.End();
        EXPECT_EQ(stats.FragmentShaderInvocations(), static_cast<uint64_t>(size.x) * size.y);
    }
}

// The sky's gradient runs straight through each band of rows, so every sky pixel of a row has one colour,
// also where the triangles that go round a mesh have their corners inside a band: beside the corners of a
// wall turned on the view's axis. On a screen of the game's bands, 64 rows high.
TEST_F(RenderPixelTest, EverySkyPixelOfARowHasItsBandsStraightLineColour) {
    const glm::ivec2 size(360, 1536);
    const float bandRows = 64.0f;
    RenderTarget target(size.x, size.y);
    MeshRenderer& wall = Add("Box", "Unlit", {0, 0, 20}, 3.5f);
    wall.GetTransform().SetEulerAngles({0, 0, 30});
    wall.GetMaterial().SetColor("_Color", {0, 1, 0, 1});
    Material& sky = scene_.Service<RenderSettings>().Skybox();
    const glm::vec4 bottom(1, 0, 0.2f, 1), top(0, 0, 1, 1);
    sky.SetColor("_Color1", bottom);
    sky.SetColor("_Color2", top);
    target.Bind();
    renderer_->Render(scene_, size);
    const std::vector<uint8_t> pixels = target.ReadPixels();
    int wallPixels = 0;
    for (size_t p = 0; p + 3 < pixels.size(); p += 4) wallPixels += pixels[p + 1] > 128 ? 1 : 0;
    ASSERT_GT(wallPixels, size.x * size.y / 20);
    ASSERT_LT(renderer_->LastStats().skyPixels, size.x * size.y - wallPixels / 2) << "the wall spares no sky";
    auto gradient = [&](float y) {
        float t = std::pow(y / static_cast<float>(size.y), 0.8f);
        t = t * t * (3.0f - 2.0f * t);
        return glm::mix(bottom, top, t);
    };
    int worst = 0, worstRow = -1;
    for (int row = 0; row < size.y; ++row) {
        const float y = static_cast<float>(row) + 0.5f;
        const float y0 = std::floor(y / bandRows) * bandRows;
        const glm::ivec3 want = Bytes(glm::mix(gradient(y0), gradient(y0 + bandRows), (y - y0) / bandRows));
        for (int x = 0; x < size.x; ++x) {
            const uint8_t* p = &pixels[(static_cast<size_t>(row) * size.x + x) * 4];
            if (p[1] > 128) continue;  // the wall's
            const int off = std::max(std::abs(p[0] - want.r), std::abs(p[2] - want.b));
            if (off > worst) worst = off, worstRow = row;
        }
    }
    EXPECT_LE(worst, 1) << "at row " << worstRow;
}

TEST_F(RenderPixelTest, FogIsLinearInDepthAndReachesItsColourAtTheEnd) {
    RenderSettings& rs = scene_.Service<RenderSettings>();
    rs.fog = true;
    rs.fogColor = {0.2f, 0.6f, 1.0f, 1};
    rs.fogStartDistance = 10.0f;
    rs.fogEndDistance = 30.0f;
    const glm::vec4 own(1.0f, 0.2f, 0.0f, 1);
    struct Case {
        float distance;
        float fogAmount;
    } cases[] = {{8.0f, 0.0f}, {20.0f, 0.5f}, {30.0f, 1.0f}, {45.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        const float size = c.distance * 0.4f;
        // the box's near face sits at the distance under test
        MeshRenderer& box = Add("Box", "Unlit", {0, 0, c.distance + size * 0.5f}, size);
        box.GetMaterial().SetColor("_Color", own);
        RenderFrame();
        EXPECT_PIXEL_NEAR(Pixel(kWidth / 2, kHeight / 2), Bytes(glm::mix(own, rs.fogColor, c.fogAmount)), 3);
        scene_.DestroyImmediate(&box.GetObject());
    }
    {
        // off the view's axis the amount follows the depth, not the longer way to the camera
        MeshRenderer& box = Add("Box", "Unlit", {4.5f, 6.0f, 21.0f}, 2.0f);
        box.GetMaterial().SetColor("_Color", own);
        RenderFrame();
        const glm::vec3 p = camera_->WorldToScreenPoint({4.5f, 6.0f, 20.0f});
        EXPECT_PIXEL_NEAR(Pixel(static_cast<int>(p.x), static_cast<int>(p.y)),
                          Bytes(glm::mix(own, rs.fogColor, 0.5f)), 3);
        scene_.DestroyImmediate(&box.GetObject());
    }
    {
        // a floor whose middle is behind the camera still fogs the end that reaches into the fog
        MeshRenderer& floor = Add("Box", "Unlit", {0, -9.0f, -5.0f}, 1.0f);
        floor.GetTransform().SetLocalScale({4.0f, 2.0f, 70.0f});
        floor.GetMaterial().SetColor("_Color", own);
        RenderFrame();
        const glm::vec3 p = camera_->WorldToScreenPoint({0.0f, -8.0f, 25.0f});
        EXPECT_PIXEL_NEAR(Pixel(static_cast<int>(p.x), static_cast<int>(p.y)),
                          Bytes(glm::mix(own, rs.fogColor, 0.75f)), 3);
        // with the fog's start in view, the floor keeps its own colour exactly up to the start and runs from
        // there into the fog without a gap or a step
        rs.fogStartDistance = 16.0f;
        rs.fogEndDistance = 36.0f;
        RenderFrame();
        EXPECT_PIXEL_NEAR(Pixel(kWidth / 2, 0), Bytes(own), 2);
        const int farRow = static_cast<int>(camera_->WorldToScreenPoint({0.0f, -8.0f, 29.0f}).y);
        ASSERT_GT(farRow, 20);
        int lastBlue = 0;
        for (int row = 0; row <= farRow; ++row) {
            const glm::u8vec4 px = Pixel(kWidth / 2, row);
            EXPECT_GT(px.g, 40) << "background through the floor at row " << row;
            EXPECT_GE(px.b + 2, lastBlue) << "the fog steps back at row " << row;
            lastBlue = std::max(lastBlue, static_cast<int>(px.b));
        }
        const glm::vec3 mid = camera_->WorldToScreenPoint({0.0f, -8.0f, 26.0f});
        EXPECT_PIXEL_NEAR(Pixel(kWidth / 2, static_cast<int>(mid.y)), Bytes(glm::mix(own, rs.fogColor, 0.5f)),
                          4);
        rs.fogStartDistance = 10.0f;
        rs.fogEndDistance = 30.0f;
        scene_.DestroyImmediate(&floor.GetObject());
    }
    rs.fog = false;
    MeshRenderer& far = Add("Box", "Unlit", {0, 0, 60}, 20);
    far.GetMaterial().SetColor("_Color", own);
    RenderFrame();
    EXPECT_PIXEL_NEAR(Pixel(kWidth / 2, kHeight / 2), Bytes(own), 2);
}

// In a fogged scene a small blended mesh nearer than the fog's start is drawn with the fogged program, so it
// goes in one draw with a like object deep in the fog behind it and still shows its own colour exactly; a big
// blended one, and any opaque one, keeps a draw without fog.
TEST_F(RenderPixelTest, SmallBlendedMeshesBeforeTheFogShareTheFoggedDrawAndKeepTheirColour) {
    RenderSettings& rs = scene_.Service<RenderSettings>();
    rs.fog = true;
    rs.fogColor = {0.2f, 0.6f, 1.0f, 1};
    rs.fogStartDistance = 10.0f;
    rs.fogEndDistance = 30.0f;
    // opaque at alpha 1, so blending leaves each colour as it is
    const glm::vec4 own(1.0f, 0.2f, 0.0f, 1);
    const struct {
        const char* what;
        RenderQueue queue;
        glm::vec3 at;
        float size;
        int draws;
    } cases[] = {{"small blended", RenderQueue::Transparent, {0, -1.5f, 5}, 0.5f, 1},
                 {"big blended", RenderQueue::Transparent, {0, -1.5f, 6}, 2.0f, 2},
                 {"small opaque", RenderQueue::Opaque, {0, -1.5f, 5}, 0.5f, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MeshRenderer& deep = Add("Box", "Unlit", {0, 1.5f, 25}, 4);
        MeshRenderer& near = Add("Box", "Unlit", c.at, c.size);
        for (MeshRenderer* r : {&deep, &near}) {
            r->GetMaterial().SetColor("_Color", own);
            r->GetMaterial().SetQueue(c.queue);
        }
        RenderFrame();
        EXPECT_EQ(renderer_->LastStats().drawCalls, c.draws);
        const glm::vec3 p = camera_->WorldToScreenPoint(c.at - glm::vec3(0, 0, c.size * 0.5f));
        EXPECT_PIXEL_NEAR(Pixel(static_cast<int>(p.x), static_cast<int>(p.y)), Bytes(own), 0);
        scene_.DestroyImmediate(&near.GetObject());
        scene_.DestroyImmediate(&deep.GetObject());
    }
}

TEST_F(RenderPixelTest, WorldToScreenPointMatchesKnownPointsAndWhereThingsAreDrawn) {
    const float halfH = std::tan(glm::radians(30.0f)) * 10.0f;
    const float halfW = halfH * kWidth / kHeight;
    struct Case {
        glm::vec3 world, screen;
    } cases[] = {
        {{0, 0, 10}, {kWidth / 2.0f, kHeight / 2.0f, 10}},
        {{halfW, 0, 10}, {kWidth, kHeight / 2.0f, 10}},  // the camera's right is +x
        {{0, -halfH, 10}, {kWidth / 2.0f, 0, 10}},       // y up, origin at the bottom
        {{-halfW * 2, halfH * 2, 20}, {0, kHeight, 20}},
    };
    for (const Case& c : cases) {
        const glm::vec3 s = camera_->WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-3f);
        EXPECT_NEAR(s.y, c.screen.y, 1e-3f);
        EXPECT_NEAR(s.z, c.screen.z, 1e-3f);
        const glm::vec3 back = camera_->ScreenToWorldPoint(s);
        EXPECT_NEAR(glm::distance(back, c.world), 0.0f, 1e-3f);
    }
    // a turned, moved camera: the projection still lands on the drawn pixels
    camera_->GetTransform().SetPosition({3, 4, -2});
    camera_->GetTransform().SetEulerAngles({10, 25, 0});
    const glm::vec3 target = camera_->GetTransform().TransformPoint({1.5f, -2.0f, 12.0f});
    MeshRenderer& marker = Add("Box", "Unlit", target, 0.6f);
    marker.GetMaterial().SetColor("_Color", {0, 1, 0, 1});
    RenderFrame();
    const glm::vec3 s = camera_->WorldToScreenPoint(target);
    EXPECT_NEAR(s.z, 12.0f, 1e-3f);
    EXPECT_PIXEL_NEAR(Pixel(static_cast<int>(s.x), static_cast<int>(s.y)), glm::ivec3(0, 255, 0), 1);
    EXPECT_PIXEL_NEAR(Pixel(static_cast<int>(s.x) + 12, static_cast<int>(s.y)), glm::ivec3(0, 0, 0), 1);
}

TEST_F(RenderPixelTest, TransparentDrawsAfterOpaqueAndBlendsOverIt) {
    MeshRenderer& back = Add("Box", "Unlit", {0, 0, 20}, 10);
    back.GetMaterial().SetColor("_Color", {1, 0, 0, 1});
    MeshRenderer& glass = Add("Box", "Unlit", {0, 0, 10}, 2);
    glass.GetMaterial().SetColor("_Color", {0, 0, 1, 0.5f});
    glass.GetMaterial().SetQueue(RenderQueue::Transparent);
    // listed first, so only the queue puts it after the red box
    RenderFrame();
    EXPECT_PIXEL_NEAR(Pixel(kWidth / 2, kHeight / 2), glm::ivec3(128, 0, 128), 2);
}

// Coplanar opaque meshes at the same distance: the later one in the scene is drawn over the earlier.
TEST_F(RenderPixelTest, OpaqueMeshesAtTheSameDistanceDrawInSceneOrder) {
    for (const glm::vec4 c : {glm::vec4(1, 0, 0, 1), glm::vec4(0, 1, 0, 1), glm::vec4(0, 0, 1, 1)})
        Add("Box", "Unlit", {0, 0, 10}, 3).GetMaterial().SetColor("_Color", c);
    RenderFrame();
    EXPECT_PIXEL_NEAR(Pixel(kWidth / 2, kHeight / 2), glm::ivec3(0, 0, 255), 0);
}

// Blended objects go together only as neighbours in their far-to-near order: two boxes with a ball between
// them are three draws, so that the ball blends over the far box and the near box over the ball.
TEST_F(RenderPixelTest, TransparentObjectsShareADrawOnlyWithTheirNeighbours) {
    auto add = [&](const char* mesh, float z, glm::vec4 color) {
        MeshRenderer& r = Add(mesh, "Unlit", {0, 0, z}, z * 0.3f);
        r.GetMaterial().SetColor("_Color", color);
        r.GetMaterial().SetQueue(RenderQueue::Transparent);
    };
    add("Box", 30, {1, 0, 0, 0.5f});
    add("Sphere", 20, {0, 1, 0, 0.5f});
    add("Box", 10, {0, 0, 1, 0.5f});
    RenderFrame();
    EXPECT_EQ(renderer_->LastStats().drawCalls, 3);
    // far to near over black: red, then green over it, then blue over both
    EXPECT_PIXEL_NEAR(Pixel(kWidth / 2, kHeight / 2), glm::ivec3(32, 64, 128), 2);
}

// The camera tagged "MainCamera" is the main one whatever the depths; without it, the lowest depth wins.
TEST_F(RenderPixelTest, MainCameraIsTheTaggedOneElseTheLowestDepth) {
    Object& other = scene_.CreateObject("Other Camera");
    Camera& low = other.AddComponent<Camera>();
    low.depth = camera_->depth - 5;
    EXPECT_EQ(Camera::Main(scene_), camera_);
    camera_->SetEnabled(false);
    EXPECT_EQ(Camera::Main(scene_), &low);
}

TEST_F(RenderPixelTest, DisabledRenderersAndInactiveObjectsDrawNothing) {
    MeshRenderer& a = Add("Box", "Unlit", {0, 0, 10}, 3);
    a.SetEnabled(false);
    MeshRenderer& b = Add("Box", "Unlit", {0, 0, 12}, 3);
    b.GetObject().SetActive(false);
    RenderFrame();
    EXPECT_PIXEL_NEAR(Pixel(kWidth / 2, kHeight / 2), glm::ivec3(0, 0, 0), 0);
    a.SetEnabled(true);
    RenderFrame();
    EXPECT_PIXEL_NEAR(Pixel(kWidth / 2, kHeight / 2), glm::ivec3(255, 255, 255), 0);
}

TEST_F(RenderPixelTest, ParticlesDrawInTheirStartColour) {
    Object& o = scene_.CreateObject("Puff");
    o.GetTransform().SetPosition({0, 0, 10});
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.startSpeed = 0.0f;
    ps.startSize = 4.0f;
    ps.endSizeFactor = 1.0f;
    ps.startLifetime = 100.0f;
    ps.SetStartColor({1, 1, 0, 1});
    ps.Emit(1);
    RenderFrame();
    EXPECT_PIXEL_NEAR(Pixel(kWidth / 2, kHeight / 2), glm::ivec3(255, 255, 0), 3);
}

// A mesh wholly outside the view costs no draw and no triangles; one reaching into it from outside, or
// holding the camera, is still drawn. The camera looks along +z with a 60° vertical field over a 96 × 160
// screen, so at depth 20 the view spans x within ±6.93.
TEST_F(RenderPixelTest, OnlyMeshesThatReachIntoTheViewAreDrawn) {
    MeshRenderer& box = Add("Box", "Unlit", {0, 0, 20}, 2.0f);  // reaches 1.73 from its centre
    auto red = std::make_shared<Material>("Unlit");
    red->SetColor("_Color", {1, 0, 0, 1});
    box.SetSharedMaterial(red);
    box.GetObject().SetActive(false);
    RenderFrame();
    const int drawsWithout = renderer_->LastStats().drawCalls;
    const int trianglesWithout = renderer_->LastStats().triangles;
    box.GetObject().SetActive(true);
    const struct {
        const char* what;
        glm::vec3 centre;
        bool drawn;
    } cases[] = {
        {"in front", {0, 0, 20}, true},
        {"behind the camera", {0, 0, -5}, false},
        {"just behind the camera, reaching past the near plane", {0, 0, -1.2f}, true},
        {"just behind the camera, short of the near plane", {0, 0, -1.5f}, false},
        {"left of the view", {-20, 0, 20}, false},
        {"above the view", {0, 30, 20}, false},
        {"beyond the far plane", {0, 0, 1005}, false},
        {"across the view's left edge", {-7.5f, 0, 20}, true},
        {"around the camera", {0, 0, 0.2f}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        box.GetTransform().SetPosition(c.centre);
        RenderFrame();
        EXPECT_EQ(renderer_->LastStats().drawCalls, drawsWithout + (c.drawn ? 1 : 0));
        EXPECT_EQ(renderer_->LastStats().triangles > trianglesWithout, c.drawn);
    }
    // what reaches in shows
    box.GetTransform().SetPosition({-7.5f, 0, 20});
    RenderFrame();
    EXPECT_PIXEL_NEAR(Pixel(0, kHeight / 2), glm::ivec3(255, 0, 0), 0);
}

TEST_F(RenderPixelTest, FarRoundMeshesAreDrawnCoarserUnlessDeformed) {
    // filling the view, the full ring; a speck far off, its coarsest version
    MeshRenderer& ring = Add("Torus", "Unlit", {0, 0, 35}, 80.0f);
    ring.GetTransform().SetEulerAngles({90, 0, 0});
    RenderFrame();
    const int near = renderer_->LastStats().triangles;
    EXPECT_EQ(near, static_cast<int>(Mesh::Builtin("Torus")->indices.size() / 3));
    ring.GetTransform().SetLocalScale(glm::vec3(5.0f));
    ring.GetTransform().SetPosition({0, 0, 400});
    RenderFrame();
    EXPECT_LT(renderer_->LastStats().triangles, near / 4);

    // a squashed ball far off is still drawn squashed, and from a coarse version of its mesh
    scene_.DestroyImmediate(&ring.GetObject());
    MeshRenderer& ball = Add("Sphere", "Unlit", {0, 0, 400}, 5.0f);
    Deformable& host = ball.GetObject().AddComponent<Deformable>();
    Object& squash = scene_.CreateObject("Squash and Stretch", &ball.GetTransform());
    host.AddDeformer(squash.AddComponent<SquashStretchDeformer>());
    squash.GetComponent<SquashStretchDeformer>()->SetFactor(-0.3f);
    RenderFrame();
    ASSERT_NE(host.DeformedMesh(), nullptr);
    EXPECT_EQ(renderer_->LastStats().triangles, static_cast<int>(host.DeformedMesh()->indices.size() / 3));
    EXPECT_LT(host.DeformedMesh()->indices.size(), Mesh::Builtin("Sphere")->indices.size() / 4);
    EXPECT_LT(host.DeformedMesh()->BoundsMax().y, 0.5f * 0.75f);
    // each frame deforms the mesh from its rest shape once, so an unchanged frame gives the same shape
    const std::vector<Vertex> first = host.DeformedMesh()->vertices;
    RenderFrame();
    ASSERT_EQ(host.DeformedMesh()->vertices.size(), first.size());
    for (size_t i = 0; i < first.size(); i += 37)
        EXPECT_EQ(host.DeformedMesh()->vertices[i].position, first[i].position);
}

// A ball whose resting outline would be 45 pixels across its radius is drawn, at rest, from the 16 × 12
// version, true to 52 pixels. Deformers that stretch it beyond that need the next, 24 × 16, from the first
// frame on; one that keeps it within does not.
TEST_F(RenderPixelTest, DeformedRoundMeshesAreDrawnFromTheVersionFitForTheirDeformedSize) {
    const float pixelsPerUnit = 0.5f * kHeight / std::tan(glm::radians(camera_->fieldOfView) / 2.0f);
    constexpr float kRadius = 1.0f, kPixels = 45.0f;
    const float depth = kRadius * std::sqrt(1.0f + (pixelsPerUnit / kPixels) * (pixelsPerUnit / kPixels));
    const int coarse = static_cast<int>(Mesh::Sphere(16, 12)->indices.size() / 3);
    const int finer = static_cast<int>(Mesh::Sphere(24, 16)->indices.size() / 3);
    struct Case {
        float factor;
        int triangles;
    };
    for (const Case c : {Case{0.0f, coarse}, Case{0.015f, coarse}, Case{-0.45f, finer}, Case{0.3f, finer}}) {
        SCOPED_TRACE(c.factor);
        MeshRenderer& ball = Add("Sphere", "Unlit", {0, 0, depth}, 2.0f * kRadius);
        Deformable& host = ball.GetObject().AddComponent<Deformable>();
        Object& squash = scene_.CreateObject("Squash and Stretch", &ball.GetTransform());
        host.AddDeformer(squash.AddComponent<SquashStretchDeformer>());
        squash.GetComponent<SquashStretchDeformer>()->SetFactor(c.factor);
        RenderFrame();
        EXPECT_EQ(renderer_->LastStats().triangles, c.triangles);
        RenderFrame();
        EXPECT_EQ(renderer_->LastStats().triangles, c.triangles);
        scene_.DestroyImmediate(&ball.GetObject());
    }
    // a ball around the camera has no outline to judge by, and is deformed whole
    MeshRenderer& around = Add("Sphere", "Unlit", {0, 0, 0.5f}, 6.0f);
    Deformable& host = around.GetObject().AddComponent<Deformable>();
    Object& squash = scene_.CreateObject("Squash and Stretch", &around.GetTransform());
    host.AddDeformer(squash.AddComponent<SquashStretchDeformer>());
    squash.GetComponent<SquashStretchDeformer>()->SetFactor(-0.45f);
    RenderFrame();
    EXPECT_EQ(renderer_->LastStats().triangles,
              static_cast<int>(Mesh::Builtin("Sphere")->indices.size() / 3));
}

}  // namespace
}  // namespace engine::test
