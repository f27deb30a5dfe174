// An image is drawn as a quad trimmed to the part of its sprite that can show: the same picture, with its
// transparent margins left unshaded.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/render/PipelineStatistics.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RegisterUIComponents.h"
#include "engine/ui/UIBatch.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace engine::test {
namespace {

constexpr int kSide = 8;  // texels on a side of each test sprite
constexpr glm::vec2 kAt(8, 20), kSize(80, 108);

// An 8 × 8 sprite, opaque inside [lo, hi) and clear elsewhere; each texel has a colour of its own, so a
// texture coordinate moved by a fraction of a texel changes the picture. The clear texels keep a colour,
// which must not show either.
std::shared_ptr<Texture> Sprite8(glm::ivec2 lo, glm::ivec2 hi) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const bool opaque = x >= lo.x && x < hi.x && y >= lo.y && y < hi.y;
            rgba.insert(rgba.end(), {static_cast<uint8_t>(30 * x), static_cast<uint8_t>(30 * y), 200,
                                     static_cast<uint8_t>(opaque ? 255 : 0)});
        }
    return std::make_shared<Texture>(kSide, kSide, std::move(rgba));
}

class ImageTrimTest : public OffscreenGl {
protected:
    void SetUp() override {
        OffscreenGl::SetUp();
        RegisterUIComponents();
        Object& cam = scene_.CreateObject("Camera");
        cam.AddComponent<Camera>().backgroundColor = {0.2f, 0.6f, 0.1f, 1};
        Object& root = scene_.CreateObject("Canvas");
        root.AddComponent<RectTransform>();
        root.AddComponent<Canvas>().referenceWidth = kWidth;  // one reference pixel per screen pixel
        Object& o = scene_.CreateObject("Picture", &root.GetTransform());
        auto& rt = o.AddComponent<RectTransform>();
        rt.SetAnchorMin({0, 0});
        rt.SetAnchorMax({0, 0});
        rt.SetPivot({0, 0});
        rt.SetSizeDelta(kSize);
        rt.SetAnchoredPosition(kAt);
        image_ = &o.AddComponent<Image>();
    }

    void Show(std::shared_ptr<const Texture> texture, glm::vec4 uvRect = {0, 0, 1, 1}) {
        auto sprite = std::make_shared<engine::Sprite>();
        sprite->texture = std::move(texture);
        sprite->uvRect = uvRect;
        image_->SetSprite(sprite);
    }

    // The frame with the image as it draws itself, and the fragments shaded for it (the camera only clears).
    std::vector<uint8_t> Drawn(uint64_t* fragments = nullptr) {
        Counted([&] { RenderFrame(); }, fragments);
        return target_->ReadPixels();
    }

    // The frame with the image's whole quad drawn instead, as it was before trimming, and its fragments.
    std::vector<uint8_t> Whole(uint64_t* fragments = nullptr) {
        image_->SetEnabled(false);
        RenderFrame();
        image_->SetEnabled(true);
        const engine::Sprite& s = *image_->GetSprite();
        RectTransform& rt = *image_->Rect();
        UIBatch batch;
        auto draw = [&] {
            batch.Begin();
            batch.Quad(rt.GetTransform().LocalToWorld(), rt.Rect().min, rt.Rect().Max(),
                       {s.uvRect.x, s.uvRect.y}, {s.uvRect.x + s.uvRect.z, s.uvRect.y + s.uvRect.w},
                       glm::vec4(1.0f), s.texture.get());
            batch.Flush(*renderer_, {kWidth, kHeight});
        };
        Counted(draw, fragments);
        return target_->ReadPixels();
    }

    template <class Draw>
    void Counted(Draw draw, uint64_t* fragments) {
        if (fragments == nullptr || !PipelineStatistics::Supported()) return draw();
        PipelineStatistics stats;
        stats.Begin();
        draw();
        stats.End();
        *fragments = stats.FragmentShaderInvocations();
    }

    Image* image_ = nullptr;
};

// The largest difference of any channel of any pixel.
int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int most = a.size() == b.size() ? 0 : 255;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) most = std::max(most, std::abs(a[i] - b[i]));
    return most;
}

struct MarginCase {
    const char* name;
    glm::ivec2 lo, hi;  // the opaque texels
    glm::vec4 uvRect;   // the sprite's part of its texture
    bool trims;         // whether fewer fragments are shaded than for the whole quad
};

// Each texel spans 10 × 13.5 pixels, so the half texel that filtering blends beyond an opaque one covers
// whole pixels: trimming into it would lose them.
TEST_F(ImageTrimTest, ATrimmedSpriteShowsEveryPixelItsWholeQuadShowedAndShadesFewer) {
    const MarginCase cases[] = {
        {"margins on every side", {2, 3}, {6, 5}, {0, 0, 1, 1}, true},
        {"opaque to the left and bottom edges", {0, 0}, {5, 4}, {0, 0, 1, 1}, true},
        {"one texel in the top right corner", {7, 7}, {8, 8}, {0, 0, 1, 1}, true},
        {"opaque to every edge", {0, 0}, {8, 8}, {0, 0, 1, 1}, false},
        {"the right half of a texture, opaque across its middle", {2, 2}, {7, 6}, {0.5f, 0, 0.5f, 1}, true},
        {"the right half of a texture, opaque in one column of it", {6, 0}, {7, 8}, {0.5f, 0, 0.5f, 1}, true},
    };
    for (const MarginCase& c : cases) {
        SCOPED_TRACE(c.name);
        Show(Sprite8(c.lo, c.hi), c.uvRect);
        uint64_t trimmed = 0, whole = 0;
        const std::vector<uint8_t> drawn = Drawn(&trimmed);
        EXPECT_LE(MaxDifference(drawn, Whole(&whole)), 1);
        if (!PipelineStatistics::Supported()) continue;
        if (c.trims)
            EXPECT_LT(trimmed, whole);
        else
            EXPECT_EQ(trimmed, whole);
    }
}

// A sprite whose pixels have not been decoded yet cannot be trimmed: it is drawn whole, and trimmed from
// the next frame on with the same picture.
TEST_F(ImageTrimTest, ASpriteNotDecodedYetIsDrawnWholeThenTrimmed) {
    std::ifstream in(Resources::Root() / "Canvas/levelCompleted.png", std::ios::binary);
    const auto texture =
        Texture::Open("Canvas/levelCompleted.png", std::string(std::istreambuf_iterator<char>(in), {}));
    ASSERT_FALSE(texture->VisibleTexels());
    Show(texture);
    uint64_t first = 0, next = 0;
    const std::vector<uint8_t> firstFrame = Drawn(&first);
    ASSERT_TRUE(texture->VisibleTexels());
    const std::vector<uint8_t> nextFrame = Drawn(&next);
    EXPECT_LE(MaxDifference(firstFrame, nextFrame), 1);
    EXPECT_NE(Pixel(static_cast<int>(kAt.x + kSize.x / 2), static_cast<int>(kAt.y + kSize.y / 2)),
              Pixel(2, 2));  // the sprite shows over the background
    if (PipelineStatistics::Supported()) {
        EXPECT_LT(next, first);
    }
}

TEST_F(ImageTrimTest, ASpriteWithNothingToShowIsNotDrawn) {
    for (const glm::vec4 uvRect : {glm::vec4(0, 0, 1, 1), glm::vec4(0.5f, 0, 0.5f, 1)}) {
        Show(Sprite8({1, 1}, {3, 8}), uvRect);  // with the whole texture, something shows
        uint64_t fragments = 0;
        const std::vector<uint8_t> drawn = Drawn(&fragments);
        EXPECT_LE(MaxDifference(drawn, Whole()), 1);
        if (uvRect.x == 0) {
            EXPECT_GT(fragments, 0u);
            continue;
        }
        EXPECT_EQ(fragments, 0u);  // the right half is clear beyond the one texel filtering reaches
    }
    Show(Sprite8({0, 0}, {0, 0}));
    uint64_t fragments = 1;
    Drawn(&fragments);
    EXPECT_EQ(fragments, 0u);
}

}  // namespace
}  // namespace engine::test
