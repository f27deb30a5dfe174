#include "engine/render/Texture.h"

#include <stb_image.h>

#include <climits>
#include <string>

#include "engine/assets/ResourceErrors.h"
#include "engine/render/GL.h"

namespace engine {

Texture::Texture(int width, int height, std::vector<uint8_t> rgba)
    : width_(width), height_(height), pixels_(std::move(rgba)) {}

Texture::~Texture() {
    if (name_ != 0 && generation_ == LiveGlGeneration()) glDeleteTextures(1, &name_);
}

std::shared_ptr<Texture> Texture::Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return std::make_shared<Texture>(1, 1, std::vector<uint8_t>{r, g, b, a});
}

std::shared_ptr<Texture> Texture::SingleChannel(int width, int height, std::vector<uint8_t> values) {
    auto t = std::make_shared<Texture>(width, height, std::move(values));
    t->singleChannel_ = true;
    return t;
}

namespace {

// Whether every chunk of a PNG file lies inside it. The decoder gathers the pixel chunks by the lengths
// they give, growing its buffer to each before it reads a byte: one lying length costs gigabytes.
bool PngChunksFit(const std::string& b) {
    for (size_t at = 8; at < b.size();) {
        if (b.size() - at < 12) return false;
        uint64_t length = 0;
        for (int i = 0; i < 4; ++i) length = length << 8 | static_cast<uint8_t>(b[at + i]);
        if (length > b.size() - at - 12) return false;
        if (b.compare(at + 4, 4, "IEND") == 0) return true;
        at += 12 + length;
    }
    return false;
}

}  // namespace

std::shared_ptr<Texture> Texture::Decode(const std::filesystem::path& file, const std::string& bytes) {
    int w = 0, h = 0, channels = 0;
    if (bytes.size() > static_cast<size_t>(INT_MAX))
        throw ResourceParseError(file.string(), 0, 0, "the image file is too large");
    // The header alone says how much the pixels would take: refuse before decoding them.
    if (stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                              &w, &h, &channels) != 0 &&
        (w > kMaxImageSide || h > kMaxImageSide))
        throw ResourceParseError(file.string(), 0, 0,
                                 "the image is " + std::to_string(w) + " x " + std::to_string(h) +
                                     " pixels; images may be at most " + std::to_string(kMaxImageSide) +
                                     " pixels on a side");
    // Only PNG is read: images are only ever loaded from .png files, and the decoder's other formats are
    // where it is least careful with what a file claims.
    if (bytes.size() < 8 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
        throw ResourceParseError(file.string(), 0, 0, "not a readable image: not a PNG file");
    if (!PngChunksFit(bytes))
        throw ResourceParseError(file.string(), 0, 0, "not a readable image: a PNG chunk runs past the end");
    // GL's rows run bottom-up, like the rest of our pixel coordinates
    stbi_set_flip_vertically_on_load_thread(1);
    unsigned char* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                                static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (data == nullptr) {
        const char* why = stbi_failure_reason();
        throw ResourceParseError(file.string(), 0, 0,
                                 std::string("not a readable image: ") + (why ? why : "unknown"));
    }
    std::vector<uint8_t> pixels(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return std::make_shared<Texture>(w, h, std::move(pixels));
}

void Texture::Bind() const {
    if (name_ != 0 && generation_ != LiveGlGeneration()) name_ = 0;  // its context is gone
    if (name_ == 0) {
        glGenTextures(1, &name_);
        generation_ = LiveGlGeneration();
        glBindTexture(GL_TEXTURE_2D, name_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (singleChannel_)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width_, height_, 0, GL_RED, GL_UNSIGNED_BYTE,
                         pixels_.data());
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         pixels_.data());
        const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return;
    }
    glBindTexture(GL_TEXTURE_2D, name_);
}

}  // namespace engine
