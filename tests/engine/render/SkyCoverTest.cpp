#include "engine/render/SkyCover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace engine::test {
namespace {

using Outline = std::vector<glm::vec2>;

constexpr glm::vec2 kScreen(120.0f, 200.0f);
constexpr float kBandRows = 64.0f;

// How far p lies inside a convex outline of either winding (negative outside).
float Inside(const Outline& o, glm::vec2 p) {
    float twiceArea = 0.0f;
    for (size_t i = 0; i < o.size(); ++i) {
        const glm::vec2 a = o[i], b = o[(i + 1) % o.size()];
        twiceArea += a.x * b.y - b.x * a.y;
    }
    float depth = 1e30f;
    for (size_t i = 0; i < o.size(); ++i) {
        const glm::vec2 a = o[i], d = o[(i + 1) % o.size()] - a;
        const glm::vec2 inward = (twiceArea >= 0.0f ? 1.0f : -1.0f) * glm::vec2(-d.y, d.x) / glm::length(d);
        depth = std::min(depth, glm::dot(inward, p - a));
    }
    return depth;
}

// How deep p lies inside the triangle (a, b, c): its smallest distance to an edge, negative outside.
float InTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    return Inside({a, b, c}, p);
}

struct Case {
    const char* what;
    std::vector<Outline> hidden;
};

// Every pixel centre that no outline hides by more than the margin lies in exactly one triangle (an edge
// shared by two counts once), and none that an outline hides by more lies in any: the sky is drawn
// everywhere it shows, once, and nowhere deep under what hides it. No triangle reaches past a band, nor
// further beyond the screen's sides than it may.
void ExpectCoverFollowsOutlines(const Case& c, size_t maxTriangles, float reach = 0.0f) {
    SCOPED_TRACE(c.what);
    SCOPED_TRACE(reach);
    SkyCover cover;
    cover.Begin(kScreen, kBandRows, reach);
    for (const Outline& o : c.hidden) cover.Hide(o);
    const std::vector<glm::vec2>& tris = cover.Triangles();
    ASSERT_EQ(tris.size() % 3, 0u);
    EXPECT_LE(tris.size() / 3, maxTriangles);
    for (size_t t = 0; t < tris.size(); t += 3) {
        const float lo = std::min({tris[t].y, tris[t + 1].y, tris[t + 2].y});
        const float hi = std::max({tris[t].y, tris[t + 1].y, tris[t + 2].y});
        EXPECT_LE(hi, (std::floor(lo / kBandRows) + 1.0f) * kBandRows) << "triangle " << t / 3;
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(tris[t + k].x, -reach) << "triangle " << t / 3;
            EXPECT_LE(tris[t + k].x, kScreen.x + std::max(reach, kScreen.x)) << "triangle " << t / 3;
        }
    }
    int wrong = 0;
    for (int y = 0; y < static_cast<int>(kScreen.y); ++y)
        for (int x = 0; x < static_cast<int>(kScreen.x); ++x) {
            const glm::vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            float deepest = -1e30f;
            for (const Outline& o : c.hidden) deepest = std::max(deepest, Inside(o, p));
            int holding = 0;
            bool onEdge = false;
            for (size_t t = 0; t < tris.size(); t += 3) {
                const float d = InTriangle(p, tris[t], tris[t + 1], tris[t + 2]);
                if (d > 1e-3f) ++holding;
                if (std::abs(d) <= 1e-3f) onEdge = true;
            }
            const bool shown = deepest <= SkyCover::kMargin - 1e-3f;
            const bool deepUnder = deepest >= SkyCover::kMargin + 1e-3f;
            if ((shown && holding != 1 && !(holding == 0 && onEdge)) || (deepUnder && holding != 0) ||
                holding > 1) {
                if (++wrong <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") " << deepest << " inside, in "
                                  << holding << " triangles";
            }
        }
    EXPECT_EQ(wrong, 0);
}

TEST(SkyCoverTest, CoversExactlyWhatNoOutlineHides) {
    const Case cases[] = {
        {"nothing hidden", {}},
        // a floor seen down a track: wide at the bottom, beyond the screen's sides, narrowing to a far edge
        {"a floor", {{{-80, -40}, {200, -40}, {70, 130}, {50, 130}}}},
        // its far edge between two rows' pixel centres, where a strip's leaning bottom would pass one
        {"a floor ending between rows", {{{-80, -40}, {200, -40}, {70, 130.3f}, {50, 130.3f}}}},
        // the same, wound the other way and its far edge tilted
        {"a floor wound clockwise", {{{50, 127}, {71, 133}, {200, -40}, {-80, -40}}}},
        // two rails beside it that overlap its edges, and a third region wholly inside it
        {"a floor with rails and a mark",
         {{{-80, -40}, {200, -40}, {70, 130}, {50, 130}},
          {{-90, -40}, {-60, -40}, {52, 132}, {48, 132}},
          {{170, -40}, {210, -40}, {74, 132}, {68, 132}},
          {{58, 20}, {62, 20}, {61, 100}, {59, 100}}}},
        // two bars whose edges cross in the middle of the screen, and a triangle whose corner is cut off
        {"crossing bars",
         {{{10, 10}, {30, 10}, {110, 190}, {90, 190}}, {{90, 10}, {110, 10}, {30, 190}, {10, 190}}}},
        // and two walls on the right whose left sides cross between two rows, far from the screen's left
        {"walls whose sides cross between rows",
         {{{60, 10}, {130, 10}, {130, 190}, {110, 190}},
          {{110, 10.9f}, {130, 10.9f}, {130, 190.9f}, {60, 190.9f}}}},
        {"a small diamond", {{{60, 80}, {75, 100}, {60, 120}, {45, 100}}}},
        {"too thin to hide anything", {{{20, 20}, {21.5f, 20}, {21.5f, 180}, {20, 180}}}},
        // a ceiling whose lower edge lies between rows, where the strip under it may lean down but a little
        {"a ceiling ending between rows", {{{-10, 134.8f}, {130, 134.8f}, {130, 210}, {-10, 210}}}},
        {"a wall along the left side", {{{-10, -10}, {30, -10}, {30, 210}, {-10, 210}}}},
        {"beyond the screen", {{{-50, -50}, {-10, -50}, {-10, 300}, {-50, 300}}}},
        {"all of the screen", {{{-10, -10}, {130, -10}, {130, 210}, {-10, 210}}}},
    };
    for (const Case& c : cases) {
        ExpectCoverFollowsOutlines(c, 60);
        // with room beyond the sides, in strips whose bottoms and tops lean towards a far corner
        ExpectCoverFollowsOutlines(c, 120, 2000.0f);
        ExpectCoverFollowsOutlines(c, 120, 600.0f);
    }
}

// A software rasteriser shades a whole block of pixels wherever a triangle's edge passes, so the cover
// must come in a few big triangles, not in strips: in each band, the floor's sky is the part above it or
// the two wedges beside it, two triangles each.
TEST(SkyCoverTest, AFloorLeavesAFewBigTriangles) {
    ExpectCoverFollowsOutlines({"a floor", {{{-80, -40}, {200, -40}, {70, 130}, {50, 130}}}}, 16);
    SkyCover cover;
    cover.Begin(kScreen, kBandRows);
    EXPECT_EQ(cover.Triangles().size(), 4u * 6u);  // the whole screen: two triangles a band
    EXPECT_FLOAT_EQ(cover.Area(), kScreen.x * kScreen.y);
}

// With room for corners beyond the screen's sides, a piece of sky that reaches a side is cut into strips of
// whole blocks of rows, one triangle each with its far corner beyond that side: as high as the lean of
// their bottoms and tops across the screen allows, under half a row. The open screen is two such pieces,
// either side of a seam down the middle. With too little room, two triangles a band.
TEST(SkyCoverTest, BesideTheScreensSidesTheSkyComesInStripsOfOneTriangle) {
    const struct {
        float reach;
        size_t triangles;
    } cases[] = {{2000.0f, 26}, {600.0f, 50}, {300.0f, 100}, {50.0f, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reach);
        SkyCover cover;
        cover.Begin(kScreen, kBandRows, c.reach);
        const std::vector<glm::vec2>& tris = cover.Triangles();
        EXPECT_EQ(tris.size(), 3 * c.triangles);
        EXPECT_FLOAT_EQ(cover.Area(), kScreen.x * kScreen.y);
    }
}

}  // namespace
}  // namespace engine::test
