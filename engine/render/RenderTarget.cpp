/*
 * Owns a framebuffer with a colour and a depth renderbuffer, and writes pixels read from it to
 * PNG. Create and Destroy handle the three GL objects together, for the constructor, destructor
 * and Resize. The context's generation is stored with them, so that names from a lost context are
 * not deleted in a newer one.
 */
#include "engine/render/RenderTarget.h"

#include <stb_image_write.h>

#include <algorithm>
#include <stdexcept>

#include "engine/render/GL.h"

namespace engine {

// Sizes below 1 become 1, so a minimised window still gets a valid target.
RenderTarget::RenderTarget(int width, int height) : width_(std::max(1, width)), height_(std::max(1, height)) {
    Create();
}

RenderTarget::~RenderTarget() {
    Destroy();
}

void RenderTarget::Create() {
    generation_ = LiveGlGeneration();
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &color_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    // no alpha: the frame is opaque (screenshots too), and a software rasteriser has a channel less to blend
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, width_, height_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    // float depth: as fine as 24-bit near the far plane and finer nearer, and a software rasteriser
    // compares it as it is instead of converting every pixel's depth to a 24-bit integer first
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32F, width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error("the offscreen render target is incomplete on this GL driver");
}

void RenderTarget::Destroy() {
    if (fbo_ != 0 && generation_ == LiveGlGeneration()) {
        glDeleteFramebuffers(1, &fbo_);
        glDeleteRenderbuffers(1, &color_);
        glDeleteRenderbuffers(1, &depth_);
    }
    // Zeroed even when nothing was deleted, so a second Destroy does nothing.
    fbo_ = color_ = depth_ = 0;
}

// An unchanged size returns early and keeps the picture; otherwise the contents are lost and the
// framebuffer's name may change. The new size must be stored before Create, which reads it.
void RenderTarget::Resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (width == width_ && height == height_) return;
    Destroy();
    width_ = width;
    height_ = height;
    Create();
}

void RenderTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
}

std::vector<uint8_t> RenderTarget::ReadPixels() const {
    std::vector<uint8_t> px(static_cast<size_t>(width_) * height_ * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    // Rows must be packed tightly to fit px. An alignment of 8 left by other code would pad a
    // 3-pixel row from 12 to 16 bytes and write past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// y counts from the bottom row, as in ReadPixels. The target stays bound for reading afterwards.
glm::u8vec4 RenderTarget::ReadPixel(int x, int y) const {
    glm::u8vec4 p(0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p[0]);
    return p;
}

bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error) {
    // Widening width first keeps the product from overflowing int. The check also keeps the row
    // copies below inside the buffer.
    if (static_cast<size_t>(width) * height * 4 != rgba.size()) {
        if (error) *error = "image size does not match its pixels";
        return false;
    }
    // the frame is opaque: write alpha 255 so viewers show what the player saw
    std::vector<uint8_t> flipped(rgba.size());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        // Turns the picture upside down: with height 3, output row 0 comes from input row 2.
        const uint8_t* src = rgba.data() + static_cast<size_t>(height - 1 - y) * row;
        uint8_t* dst = flipped.data() + static_cast<size_t>(y) * row;
        for (size_t i = 0; i < row; i += 4) {
            dst[i] = src[i], dst[i + 1] = src[i + 1], dst[i + 2] = src[i + 2], dst[i + 3] = 255;
        }
    }
    const std::string path = file.string();
    if (stbi_write_png(path.c_str(), width, height, 4, flipped.data(), static_cast<int>(row)) == 0) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace engine
