// Images read from files: sizes are checked from the header before any pixel is decoded.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/assets/ResourceErrors.h"
#include "engine/assets/Resources.h"
#include "engine/render/Texture.h"

namespace {

// A PNG signature and header declaring an RGBA image of the given size, then no pixels at all.
std::string PngHeader(uint32_t w, uint32_t h) {
    std::string b = "\x89PNG\r\n\x1a\n";
    auto u32 = [&](uint32_t v) {
        for (int i = 3; i >= 0; --i) b += static_cast<char>(v >> (8 * i));
    };
    u32(13);
    b += "IHDR";
    u32(w);
    u32(h);
    b += std::string("\x08\x06\x00\x00\x00", 5);
    u32(0);  // the checksum, which the decoder does not read
    return b;
}

TEST(TextureDecodeTest, ImagesBeyondTheLargestSideAreRefusedFromTheirHeader) {
    for (auto [w, h] : {std::pair{16384u, 16384u}, {8193u, 1u}, {1u, 8193u}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        try {
            engine::Texture::Decode("Sprites/Huge.png", PngHeader(w, h) + std::string(1 << 20, '\0'));
            ADD_FAILURE() << "decoded";
        } catch (const engine::ResourceParseError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Sprites/Huge.png: the image is ", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find("at most 8192 pixels"), std::string::npos) << e.what();
        }
    }
    std::ifstream in(engine::Resources::Root() / "Canvas/levelCompleted.png", std::ios::binary);
    const auto texture = engine::Texture::Decode("Canvas/levelCompleted.png",
                                                 std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_GT(texture->Width(), 0);
}

}  // namespace
