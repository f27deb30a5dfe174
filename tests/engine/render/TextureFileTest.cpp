// Textures from PNG files: decoded when first needed, ahead on a thread of their own, and given up in
// memory once the GPU holds them; a fault in the pixels still names the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/assets/ResourceErrors.h"
#include "engine/assets/Resources.h"
#include "engine/render/GL.h"
#include "engine/render/Texture.h"

namespace engine::test {
namespace {

constexpr const char* kFile = "Canvas/levelCompleted.png";

std::string ShippedPng() {
    std::ifstream in(Resources::Root() / kFile, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The same file with every byte of its pixel data zeroed: the header and chunks still read well.
std::string WithBrokenPixels(std::string png) {
    for (size_t at = 8; at + 12 <= png.size();) {
        uint32_t length = 0;
        for (int i = 0; i < 4; ++i) length = length << 8 | static_cast<uint8_t>(png[at + i]);
        if (png.compare(at + 4, 4, "IDAT") == 0) std::fill_n(png.begin() + at + 8, length, '\0');
        at += 12 + length;
    }
    return png;
}

// What the GPU holds for the bound texture.
std::vector<uint8_t> GpuPixels(const Texture& t) {
    std::vector<uint8_t> out(static_cast<size_t>(t.Width()) * t.Height() * 4);
    t.Bind();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

using TextureFileTest = OffscreenGl;

TEST_F(TextureFileTest, AFileIsDecodedWhenFirstBoundAndItsPixelsGoOnceTheGpuHasThem) {
    const auto decoded = Texture::Decode(kFile, ShippedPng());
    const auto opened = Texture::Open(kFile, ShippedPng());
    EXPECT_EQ(opened->Width(), decoded->Width());
    EXPECT_EQ(opened->Height(), decoded->Height());
    EXPECT_FALSE(opened->HoldsPixels());

    EXPECT_EQ(GpuPixels(*opened), decoded->Pixels());
    EXPECT_FALSE(opened->HoldsPixels());
    // asked for again, the pixels come back from the file's bytes
    EXPECT_EQ(opened->Pixels(), decoded->Pixels());

    // pixels made in memory have nothing to come back from: they stay
    const auto solid = Texture::Solid(10, 20, 30, 255);
    solid->Bind();
    EXPECT_TRUE(solid->HoldsPixels());
}

TEST_F(TextureFileTest, TheDecoderDecodesAheadOnlyWhatTheGpuDoesNotHoldYet) {
    const auto waiting = Texture::Open(kFile, ShippedPng());
    const auto bound = Texture::Open(kFile, ShippedPng());
    bound->Bind();
    {
        TextureDecoder decoder;
        decoder.Finish();
    }
    EXPECT_TRUE(waiting->HoldsPixels());
    EXPECT_FALSE(bound->HoldsPixels());
    const std::vector<uint8_t> ahead = waiting->Pixels();
    EXPECT_EQ(GpuPixels(*waiting), ahead);
    EXPECT_FALSE(waiting->HoldsPixels());
}

TEST_F(TextureFileTest, BrokenPixelsAreReportedNamingTheFileByWhateverNeedsThem) {
    const std::string broken = WithBrokenPixels(ShippedPng());
    EXPECT_THROW(Texture::Decode("Sprites/Broken.png", broken), ResourceParseError);

    const auto bound = Texture::Open("Sprites/Broken.png", broken);
    EXPECT_GT(bound->Width(), 0);
    const auto ahead = Texture::Open("Sprites/Broken.png", broken);
    TextureDecoder().Finish();
    for (const auto& t : {bound, ahead}) {
        try {
            t->Bind();
            ADD_FAILURE() << "bound a broken image";
        } catch (const ResourceParseError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Sprites/Broken.png: not a readable image", 0), 0u)
                << e.what();
        }
        EXPECT_THROW(t->Pixels(), ResourceParseError);
    }
}

// The texels that can show are found when the pixels are first in memory, and kept once they are given up.
TEST_F(TextureFileTest, AFileKnowsItsVisibleTexelsOnceDecodedAndKeepsThemWhenItsPixelsGo) {
    const auto texture = Texture::Open(kFile, ShippedPng());
    EXPECT_FALSE(texture->VisibleTexels());
    texture->Bind();
    ASSERT_FALSE(texture->HoldsPixels());
    // its badge leaves 9 columns clear on the left and 9 on the right, 5 rows at the bottom and 10 at the top
    EXPECT_EQ(texture->VisibleTexels(), glm::ivec4(9, 5, 141, 140));
}

struct VisibleCase {
    const char* name;
    int width, height;
    std::vector<glm::ivec2> shown;  // texels with alpha above zero; every other one is clear
    glm::ivec4 visible;
};

TEST(TextureVisibleTest, PixelsMadeInMemoryKnowTheRectangleOfTexelsWithAlphaAboveZero) {
    const VisibleCase cases[] = {
        {"one faint texel in the top right corner", 4, 3, {{3, 2}}, {3, 2, 4, 3}},
        {"two texels spanning the rectangle", 5, 4, {{1, 3}, {3, 0}}, {1, 0, 4, 4}},
        {"every texel", 2, 2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {0, 0, 2, 2}},
        {"no texel, though all have a colour", 3, 2, {}, {0, 0, 0, 0}},
    };
    for (const VisibleCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> rgba(static_cast<size_t>(c.width) * c.height * 4, 255);
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 0;
        for (const glm::ivec2 t : c.shown) rgba[(static_cast<size_t>(t.y) * c.width + t.x) * 4 + 3] = 1;
        EXPECT_EQ(Texture(c.width, c.height, rgba).VisibleTexels(), c.visible);
    }
    // a single channel holds no alpha
    EXPECT_FALSE(Texture::SingleChannel(2, 2, {0, 9, 9, 0})->VisibleTexels());
}

// Runs that never draw never decode an image's pixels, so every shipped one is decoded here.
TEST(ShippedImagesTest, EveryShippedImageDecodes) {
    int images = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Resources::Root())) {
        if (!entry.is_regular_file() || entry.path().extension() != ".png") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        try {
            Texture::Decode(entry.path(), std::string(std::istreambuf_iterator<char>(in), {}));
            ++images;
        } catch (const ResourceError& e) {
            ADD_FAILURE() << e.what();
        }
    }
    EXPECT_GT(images, 0);
}

}  // namespace
}  // namespace engine::test
