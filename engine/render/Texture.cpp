#include "engine/render/Texture.h"

#include <stb_image.h>

#include <atomic>
#include <climits>
#include <mutex>
#include <string>
#include <thread>

#include "engine/assets/ResourceErrors.h"
#include "engine/render/GL.h"

namespace engine {

struct TextureImage {
    std::string file;   // empty for pixels made in memory, which are kept for as long as the texture
    std::string bytes;  // the PNG file
    std::mutex mutex;   // guards what follows, which the decoding thread also writes
    std::vector<uint8_t> pixels;
    bool decoded = false;   // the pixels are in memory
    bool uploaded = false;  // a GPU copy was made from them: nothing to decode ahead any more
    std::string fault;      // why the file's pixels could not be decoded, once tried
    // what VisibleTexels gives: written once, before `visibleKnown` is set, and read without the lock
    glm::ivec4 visible{0};
    std::atomic<bool> visibleKnown{false};
};

namespace {

// Every file's image not yet dropped, for the thread that decodes ahead.
std::mutex openedMutex;
std::vector<std::weak_ptr<TextureImage>> opened;

void Remember(const std::shared_ptr<TextureImage>& image) {
    std::lock_guard lock(openedMutex);
    std::erase_if(opened, [](const std::weak_ptr<TextureImage>& w) { return w.expired(); });
    opened.push_back(image);
}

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

// Finds the rectangle of texels with alpha above zero in RGBA pixels, the first time they are in memory.
void FindVisibleTexels(TextureImage& image, int width, int height) {
    if (image.visibleKnown.load(std::memory_order_acquire)) return;
    glm::ivec2 lo(width, height), hi(0, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (image.pixels[(static_cast<size_t>(y) * width + x) * 4 + 3] != 0) {
                lo = glm::min(lo, glm::ivec2(x, y));
                hi = glm::max(hi, glm::ivec2(x + 1, y + 1));
            }
    image.visible = lo.x < hi.x ? glm::ivec4(lo, hi) : glm::ivec4(0);
    image.visibleKnown.store(true, std::memory_order_release);
}

// Decodes the image's file into its pixels, or records why it cannot; needs the image's lock.
void DecodeLocked(TextureImage& image) {
    if (image.decoded || !image.fault.empty()) return;
    int w = 0, h = 0, channels = 0;
    // GL's rows run bottom-up, like the rest of our pixel coordinates
    stbi_set_flip_vertically_on_load_thread(1);
    unsigned char* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(image.bytes.data()),
                                                static_cast<int>(image.bytes.size()), &w, &h, &channels, 4);
    if (data == nullptr) {
        const char* why = stbi_failure_reason();
        image.fault = std::string("not a readable image: ") + (why ? why : "unknown");
        return;
    }
    image.pixels.assign(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    image.decoded = true;
    FindVisibleTexels(image, w, h);
}

// The image's pixels in memory, decoded now if need be; needs the image's lock.
const std::vector<uint8_t>& PixelsLocked(TextureImage& image) {
    DecodeLocked(image);
    if (!image.fault.empty()) throw ResourceParseError(image.file, 0, 0, image.fault);
    return image.pixels;
}

}  // namespace

Texture::Texture(int width, int height, std::vector<uint8_t> rgba)
    : width_(width), height_(height), image_(std::make_shared<TextureImage>()) {
    image_->pixels = std::move(rgba);
    image_->decoded = true;
    if (image_->pixels.size() == static_cast<size_t>(width) * height * 4)
        FindVisibleTexels(*image_, width, height);
}

Texture::Texture(std::shared_ptr<TextureImage> image, int width, int height)
    : width_(width), height_(height), image_(std::move(image)) {}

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

std::shared_ptr<Texture> Texture::Open(const std::filesystem::path& file, std::string bytes) {
    int w = 0, h = 0, channels = 0;
    if (bytes.size() > static_cast<size_t>(INT_MAX))
        throw ResourceParseError(file.string(), 0, 0, "the image file is too large");
    // The header alone says how much the pixels would take: refuse before decoding them.
    const bool known = stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                             static_cast<int>(bytes.size()), &w, &h, &channels) != 0;
    if (known && (w > kMaxImageSide || h > kMaxImageSide))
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
    if (!known || w <= 0 || h <= 0) {
        const char* why = stbi_failure_reason();
        throw ResourceParseError(file.string(), 0, 0,
                                 std::string("not a readable image: ") + (why ? why : "unknown"));
    }
    auto image = std::make_shared<TextureImage>();
    image->file = file.string();
    image->bytes = std::move(bytes);
    Remember(image);
    return std::shared_ptr<Texture>(new Texture(std::move(image), w, h));
}

std::shared_ptr<Texture> Texture::Decode(const std::filesystem::path& file, const std::string& bytes) {
    auto texture = Open(file, bytes);
    texture->Pixels();
    return texture;
}

const std::vector<uint8_t>& Texture::Pixels() const {
    std::lock_guard lock(image_->mutex);
    return PixelsLocked(*image_);
}

std::optional<glm::ivec4> Texture::VisibleTexels() const {
    if (singleChannel_ || !image_->visibleKnown.load(std::memory_order_acquire)) return std::nullopt;
    return image_->visible;
}

bool Texture::HoldsPixels() const {
    std::lock_guard lock(image_->mutex);
    return image_->pixels.capacity() != 0;  // the memory itself, not only whether it is up to date
}

void Texture::Bind() const {
    if (name_ != 0 && generation_ != LiveGlGeneration()) name_ = 0;  // its context is gone
    if (name_ == 0) {
        std::lock_guard lock(image_->mutex);
        const std::vector<uint8_t>& pixels = PixelsLocked(*image_);
        glGenTextures(1, &name_);
        generation_ = LiveGlGeneration();
        glBindTexture(GL_TEXTURE_2D, name_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (singleChannel_)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width_, height_, 0, GL_RED, GL_UNSIGNED_BYTE,
                         pixels.data());
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         pixels.data());
        const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        image_->uploaded = true;
        // the GPU holds the image now; a file's pixels can be decoded again should a new context need them
        if (!image_->file.empty()) {
            std::vector<uint8_t>().swap(image_->pixels);
            image_->decoded = false;
        }
        return;
    }
    glBindTexture(GL_TEXTURE_2D, name_);
}

// ------------------------------------------------------------------------------------------ decoding ahead

struct TextureDecoder::State {
    std::atomic<bool> stop{false};
    std::thread thread;
};

TextureDecoder::TextureDecoder() : state_(std::make_unique<State>()) {
    std::vector<std::weak_ptr<TextureImage>> images;
    {
        std::lock_guard lock(openedMutex);
        images = opened;
    }
    state_->thread = std::thread([images = std::move(images), &stop = state_->stop] {
        for (const std::weak_ptr<TextureImage>& w : images) {
            if (stop) return;
            // holding the image, never the texture: a texture is only ever freed where its context lives
            if (const std::shared_ptr<TextureImage> image = w.lock()) {
                std::lock_guard lock(image->mutex);
                if (!image->uploaded) DecodeLocked(*image);
            }
        }
    });
}

void TextureDecoder::Finish() {
    if (state_->thread.joinable()) state_->thread.join();
}

TextureDecoder::~TextureDecoder() {
    state_->stop = true;
    Finish();
}

}  // namespace engine
