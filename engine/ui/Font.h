// A TrueType font rendered on demand into a distance-field atlas, so one atlas draws crisp text at any size
// and gives outlines for free.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Font {
public:
    // The size glyphs are rendered at in the atlas; text of other sizes scales them.
    static constexpr float kBakeSize = 48.0f;
    // How far outside a glyph's outline its distance field reaches, in atlas pixels.
    static constexpr int kPadding = 8;

    struct Glyph {
        glm::vec2 atlasMin{0}, atlasMax{0};  // UV corners; min is the bottom left
        glm::vec2 offset{0};                 // bitmap's bottom-left from the pen, in atlas pixels (y up)
        glm::vec2 size{0};                   // bitmap size in atlas pixels
        float advance = 0;                   // in atlas pixels
        bool empty = true;
    };

    // Throws ResourceParseError naming `file` when the bytes are not a font.
    Font(const std::filesystem::path& file, std::string bytes);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The glyph of a code point, rendered into the atlas on first use; unknown ones fall back to '?'.
    const Glyph& GetGlyph(uint32_t codepoint) const;
    float Kerning(uint32_t a, uint32_t b) const;  // in atlas pixels
    float Ascent() const { return ascent_; }
    float Descent() const { return descent_; }  // negative: below the baseline
    float LineHeight() const { return ascent_ - descent_ + lineGap_; }

    // The distance field at a texel of the atlas (x right, y up from the bottom row), in atlas pixels from
    // the nearest outline: positive inside, -kPadding at most outside and wherever no glyph lies.
    float FieldAt(glm::ivec2 texel) const;

    // Uploads new glyphs and binds the atlas; needs a live context.
    void BindAtlas() const;
    int AtlasSize() const { return kAtlasSize; }

private:
    static constexpr int kAtlasSize = 1024;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
};

// Splits UTF-8 text into code points; malformed bytes read as U+FFFD.
std::vector<uint32_t> DecodeUtf8(const std::string& text);

}  // namespace engine
