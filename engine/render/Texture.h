// RGBA images in memory (".png" files, generated ones), their GPU copies, and sprites cut from them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture {
public:
    Texture(int width, int height, std::vector<uint8_t> rgba);
    // A 1×1 image of one colour (channels 0..255).
    static std::shared_ptr<Texture> Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    // One channel (alpha or distance) in the red channel, the others left at zero.
    static std::shared_ptr<Texture> SingleChannel(int width, int height, std::vector<uint8_t> values);
    // The widest and tallest image Decode accepts: 256 MB of pixels, more than any texture of ours needs.
    static constexpr int kMaxImageSide = 8192;
    // Decodes a PNG file; throws ResourceParseError naming `file`, also
    // for an image beyond kMaxImageSide, before its pixels are decoded.
    static std::shared_ptr<Texture> Decode(const std::filesystem::path& file, const std::string& bytes);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    bool SingleChannelData() const { return singleChannel_; }
    // Linear by default; false gives nearest-neighbour sampling.
    bool smooth = true;

    // Makes the GPU copy current and binds it to the active texture unit; needs a live context.
    void Bind() const;

private:
    int width_, height_;
    std::vector<uint8_t> pixels_;
    bool singleChannel_ = false;
    mutable uint32_t name_ = 0;
    mutable uint32_t generation_ = 0;

public:
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
};

// A picture for the UI: a texture and the part of it to show (UV rectangle, origin bottom left).
struct Sprite {
    std::shared_ptr<const Texture> texture;
    glm::vec4 uvRect{0, 0, 1, 1};  // x, y, width, height
    glm::vec2 Size() const {
        return texture ? glm::vec2(texture->Width() * uvRect.z, texture->Height() * uvRect.w) : glm::vec2(0);
    }
};

}  // namespace engine
