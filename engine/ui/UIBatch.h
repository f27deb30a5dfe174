// Collects the UI's quads for one frame in draw order and draws them with as few calls as textures allow.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace engine {

class Font;
class Renderer;
class Texture;

// A glyph's shadow: the glyph's shape with its outline, `offset` away in the widget's pixels, in one colour,
// not shown left of `fromX` between the rows `rowsFrom` and `rowsTo` in the widget's pixels (what lies there
// was drawn on its own). Without alpha there is none.
struct GlyphShadow {
    glm::vec2 offset{0.0f};
    glm::vec4 color{0.0f};
    float fromX = -1e30f;
    float rowsFrom = -1e30f, rowsTo = 1e30f;
};

// The part of a widget's pixels a glyph is drawn in: left of `right`, between the rows `bottom` and `top`.
struct GlyphClip {
    float right = 1e30f;
    float bottom = -1e30f, top = 1e30f;
};

class UIBatch {
public:
    UIBatch() = default;
    ~UIBatch();
    UIBatch(const UIBatch&) = delete;
    UIBatch& operator=(const UIBatch&) = delete;

    void Begin();
    // A rectangle given in a widget's own space, placed on the screen by its world matrix. A null texture
    // draws plain colour.
    void Quad(const glm::mat4& world, glm::vec2 lo, glm::vec2 hi, glm::vec2 uvLo, glm::vec2 uvHi,
              glm::vec4 color, const Texture* texture);
    // A glyph from a font's distance-field atlas, with an outline `outlinePx` wide in the widget's pixels,
    // over its shadow: one quad covers both, so the pixels they share are shaded once. Only what lies in
    // `clip` is drawn.
    void Glyph(const glm::mat4& world, glm::vec2 lo, glm::vec2 hi, glm::vec2 uvLo, glm::vec2 uvHi,
               glm::vec4 fill, glm::vec4 outline, float outlinePx, float screenPxPerAtlasPx, const Font& font,
               GlyphShadow shadow = GlyphShadow(), GlyphClip clip = GlyphClip());
    // Draws everything collected, over what the target holds; needs a live context.
    void Flush(Renderer& renderer, glm::ivec2 screenSize);

    size_t QuadCount() const { return vertices_.size() / 4; }
    // Where quad `i` of those collected lies on the screen: its lowest corner, then its highest.
    glm::vec4 QuadRect(size_t i) const;
    int LastDrawCalls() const { return drawCalls_; }

private:
    struct UIVertex {
        glm::vec2 position;
        glm::vec4 uv;  // the texture's coordinates; for a glyph, then its shadow's offset in them
        glm::vec4 color;
        // mode (0 image, 1 text), screen px per atlas px, outline in atlas px, and for a glyph the first
        // field coordinate across where its shadow shows
        glm::vec4 params;
        glm::vec4 outline;
        glm::vec4 field;       // a glyph's own part of the atlas: lowest, then highest coordinates
        glm::vec4 shadow;      // a glyph's shadow colour
        glm::vec2 shadowRows;  // the field coordinates down a glyph between which its shadow may be hidden
    };
    struct GlyphExtras {
        glm::vec4 field{0.0f};
        glm::vec4 shadow{0.0f};
        glm::vec2 shadowUv{0.0f};
        glm::vec2 shadowRows{0.0f};
    };
    struct Segment {
        const Texture* texture;
        const Font* font;
        size_t firstQuad, quads;
    };
    void Push(const glm::mat4& world, glm::vec2 lo, glm::vec2 hi, glm::vec2 uvLo, glm::vec2 uvHi,
              glm::vec4 color, glm::vec4 params, glm::vec4 outline, const Texture* texture, const Font* font,
              const GlyphExtras& extras);

    std::vector<UIVertex> vertices_;
    std::vector<Segment> segments_;
    uint32_t vao_ = 0, vbo_ = 0, ebo_ = 0, generation_ = 0;
    size_t capacityQuads_ = 0;
    int drawCalls_ = 0;
};

}  // namespace engine
