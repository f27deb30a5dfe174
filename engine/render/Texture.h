// RGBA images in memory (".png" files, generated ones), their GPU copies, and sprites cut from them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// A texture's pixels, and for a file its name and bytes; shared with the thread that decodes ahead.
struct TextureImage;

class Texture {
public:
    Texture(int width, int height, std::vector<uint8_t> rgba);
    // A 1×1 image of one colour (channels 0..255).
    static std::shared_ptr<Texture> Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    // One channel (alpha or distance) in the red channel, the others left at zero.
    static std::shared_ptr<Texture> SingleChannel(int width, int height, std::vector<uint8_t> values);
    // The widest and tallest image Decode accepts: 256 MB of pixels, more than any texture of ours needs.
    static constexpr int kMaxImageSide = 8192;
    // A PNG file's texture: its header is read and checked now, its pixels decoded when first needed (by
    // Pixels, Bind or DecodeTexturesAhead). Throws ResourceParseError naming `file` for what the header
    // shows wrong, also for an image beyond kMaxImageSide; a fault in the pixel data is thrown the same
    // way by whatever first needs the pixels.
    static std::shared_ptr<Texture> Open(const std::filesystem::path& file, std::string bytes);
    // Open, with the pixels decoded at once, so that every fault of the file is thrown here.
    static std::shared_ptr<Texture> Decode(const std::filesystem::path& file, const std::string& bytes);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // The pixels, bottom row first; a file's are decoded again when its copy was given up. Valid until the
    // texture is next bound.
    const std::vector<uint8_t>& Pixels() const;
    // Whether the pixels are in memory now. A texture from a file gives its copy up once it is on the GPU:
    // it can always decode the file's bytes again for a new context.
    bool HoldsPixels() const;
    bool SingleChannelData() const { return singleChannel_; }
    // The smallest rectangle of texels that holds every texel whose alpha is above zero: its lowest corner
    // (x, y), then the corner just past its highest (z, w); both corners are equal for a wholly transparent
    // image. Known once the pixels have been in memory (at once for pixels made in memory), and kept when
    // they are given up; nullopt before, and always for single-channel images.
    std::optional<glm::ivec4> VisibleTexels() const;
    // Linear by default; false gives nearest-neighbour sampling.
    bool smooth = true;

    // Makes the GPU copy current and binds it to the active texture unit; needs a live context.
    void Bind() const;

private:
    Texture(std::shared_ptr<TextureImage> image, int width, int height);

    int width_, height_;
    std::shared_ptr<TextureImage> image_;
    bool singleChannel_ = false;
    mutable uint32_t name_ = 0;
    mutable uint32_t generation_ = 0;

public:
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
};

// While it lives, a thread of its own decodes the pixels of every texture opened from a file so far that
// has neither its pixels in memory nor a GPU copy, so that the first frame to draw one does not wait for
// its decoding. Binding a texture the thread has not reached yet decodes it at once; a texture the
// thread is decoding is waited for. The destructor stops the thread after the texture in hand.
class TextureDecoder {
public:
    TextureDecoder();
    ~TextureDecoder();
    TextureDecoder(const TextureDecoder&) = delete;
    TextureDecoder& operator=(const TextureDecoder&) = delete;
    // Waits until every texture has been tried (tests, and callers that want the work done now).
    void Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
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
