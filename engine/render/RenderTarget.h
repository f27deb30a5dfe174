// An offscreen colour and depth buffer the game renders into, read back for screenshots and tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace engine {

class RenderTarget {
public:
    // Needs a live context.
    RenderTarget(int width, int height);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    void Resize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    glm::ivec2 Size() const { return {width_, height_}; }
    // Binds it for drawing, with the viewport over all of it.
    void Bind() const;
    uint32_t Framebuffer() const { return fbo_; }
    // RGBA rows, bottom row first.
    std::vector<uint8_t> ReadPixels() const;
    glm::u8vec4 ReadPixel(int x, int y) const;

private:
    void Create();
    void Destroy();
    int width_, height_;
    uint32_t fbo_ = 0, color_ = 0, depth_ = 0;
    uint32_t generation_ = 0;
};

// Writes RGBA rows (bottom row first, as GL reads them) as a PNG with the top row first. Returns false and
// fills `error` when the file cannot be written.
bool WritePng(const std::filesystem::path& file, int width, int height,
              const std::vector<uint8_t>& rgbaBottomUp, std::string* error = nullptr);

}  // namespace engine
