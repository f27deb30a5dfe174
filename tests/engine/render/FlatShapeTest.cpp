#include "engine/render/TrimmedQuad.h"

#include <gtest/gtest.h>

#include <vector>

#include "RenderTestSupport.h"
#include "engine/render/PipelineStatistics.h"

namespace engine::test {
namespace {

// 16 × 16, clear but for a hard-edged white disc off the centre and one faint texel far from it: the
// texels at the disc's edge are wholly opaque, so a trim that cut into the half texel that filtering
// reads beyond them would show, as would one that left out the faintest texel.
std::shared_ptr<Texture> DiscTexture() {
    constexpr int kSide = 16;
    std::vector<uint8_t> rgba(kSide * kSide * 4, 0);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            uint8_t* p = &rgba[(y * kSide + x) * 4];
            p[0] = p[1] = p[2] = 255;
            const float dx = static_cast<float>(x) - 10.0f, dy = static_cast<float>(y) - 5.0f;
            p[3] = dx * dx + dy * dy <= 3.5f * 3.5f ? 255 : x == 13 && y == 9 ? 1 : 0;
        }
    return std::make_shared<Texture>(kSide, kSide, std::move(rgba));
}

float Area(const Mesh& m) {
    float area = 0.0f;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const glm::vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                        c = m.vertices[m.indices[i + 2]].position;
        area += 0.5f * glm::length(glm::cross(b - a, c - a));
    }
    return area;
}

// The polygon of `polygon`'s corners, in order and turning as the quad's own corners do, as a fan from
// corner `from`.
std::shared_ptr<Mesh> FanOf(const Mesh& polygon, uint32_t from) {
    auto fan = std::make_shared<Mesh>(polygon);
    fan->indices.clear();
    const auto n = static_cast<uint32_t>(polygon.vertices.size());
    for (uint32_t k = 1; k + 1 < n; ++k)
        fan->indices.insert(fan->indices.end(), {from, (from + k + 1) % n, (from + k) % n});
    fan->MarkChanged();
    return fan;
}

// The flat shapes cut to draw over less: the trimmed quad and the disc.
class FlatShapeTest : public OffscreenScene {};

// Blended over the scene, the trimmed quad leaves every pixel as the whole quad leaves it, and shades
// much less of the screen.
TEST_F(FlatShapeTest, ATrimmedQuadLeavesThePictureOfTheWholeQuadForFewerFragments) {
    if (!PipelineStatistics::Supported()) GTEST_SKIP() << "no pipeline statistics on this context";
    PipelineStatistics stats;
    auto shaded = [&] {
        stats.Begin();
        RenderFrame();
        stats.End();
        return stats.FragmentShaderInvocations();
    };
    const auto texture = DiscTexture();
    MeshRenderer& quad = Add("Quad", "Unlit", {0, 0, 1.5f}, 1.0f);
    quad.GetTransform().SetEulerAngles({-90, 0, 0});  // facing the camera
    Material& m = quad.GetMaterial();
    m.SetFloat("_Transparent", 1.0f);
    m.SetTexture("_MainTex", texture);
    quad.SetEnabled(false);
    const uint64_t bare = shaded();
    quad.SetEnabled(true);
    const uint64_t wholeShaded = shaded() - bare;
    const std::vector<uint8_t> whole = target_->ReadPixels();
    size_t lit = 0;
    for (size_t i = 0; i < whole.size(); i += 4) lit += whole[i] > 0 ? 1 : 0;
    ASSERT_GT(lit, 200u);  // the disc shows

    const auto trimmed = TrimmedQuad(*texture);
    ASSERT_NE(trimmed, nullptr);
    quad.SetMesh(trimmed);
    const uint64_t trimmedShaded = shaded() - bare;
    EXPECT_EQ(target_->ReadPixels(), whole);
    EXPECT_LT(Area(*trimmed), 0.3f);
    EXPECT_LT(trimmedShaded, wholeShaded / 2);
}

// The disc has no centre to fan from: the same picture as a fan from its centre, or from a corner of
// its rim, for fewer fragments.
TEST_F(FlatShapeTest, TheDiscShadesFewerFragmentsThanAFanForTheSamePicture) {
    if (!PipelineStatistics::Supported()) GTEST_SKIP() << "no pipeline statistics on this context";
    PipelineStatistics stats;
    auto shaded = [&] {
        stats.Begin();
        RenderFrame();
        stats.End();
        return stats.FragmentShaderInvocations();
    };
    MeshRenderer& disc = Add("Disc", "Unlit", {0, 0, 1.5f}, 1.0f);
    disc.GetTransform().SetEulerAngles({-90, 0, 0});  // facing the camera
    disc.GetMaterial().SetColor("_Color", {0, 1, 0, 1});
    const uint64_t discShaded = shaded();
    const std::vector<uint8_t> picture = target_->ReadPixels();
    ASSERT_EQ(Pixel(kWidth / 2, kHeight / 2).g, 255);

    const std::shared_ptr<const Mesh> own = disc.GetMesh();
    auto centred = std::make_shared<Mesh>(*own);
    const auto centre = static_cast<uint32_t>(own->vertices.size());
    centred->vertices.push_back({{0, 0, 0}, {0, 1, 0}, {0.5f, 0.5f}});
    centred->indices.clear();
    for (uint32_t i = 0; i < centre; ++i)
        centred->indices.insert(centred->indices.end(), {centre, (i + 1) % centre, i});
    centred->MarkChanged();
    for (const std::shared_ptr<Mesh>& fan : {centred, FanOf(*own, 0), FanOf(*own, 13)}) {
        disc.SetMesh(fan);
        const uint64_t fanShaded = shaded();
        EXPECT_EQ(target_->ReadPixels(), picture);
        EXPECT_LT(discShaded, fanShaded);
    }
}

TEST_F(FlatShapeTest, TrimmingForAWhollyOpaqueTextureKeepsTheQuadAndForAClearOneLeavesNone) {
    const auto opaque = std::make_shared<Texture>(4, 4, std::vector<uint8_t>(4 * 4 * 4, 255));
    const auto trimmed = TrimmedQuad(*opaque);
    ASSERT_NE(trimmed, nullptr);
    EXPECT_NEAR(Area(*trimmed), 1.0f, 1e-5f);
    // one opaque texel in a corner: the square over it and the half texel beyond, cut off at the quad's edges
    std::vector<uint8_t> corner(4 * 4 * 4, 0);
    corner[3] = 255;
    const auto cornerTrim = TrimmedQuad(Texture(4, 4, corner));
    ASSERT_NE(cornerTrim, nullptr);
    EXPECT_NEAR(Area(*cornerTrim), (1.5f / 4) * (1.5f / 4), 1e-5f);
    EXPECT_EQ(TrimmedQuad(Texture(4, 4, std::vector<uint8_t>(4 * 4 * 4, 0))), nullptr);
    EXPECT_EQ(TrimmedQuad(*Texture::SingleChannel(4, 4, std::vector<uint8_t>(16, 255))), nullptr);
}

}  // namespace
}  // namespace engine::test
