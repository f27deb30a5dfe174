// Textures from PNG files: decoded when first needed, ahead on a thread of their own, and given up in
// memory once the GPU holds them; a fault in the pixels still names the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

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
