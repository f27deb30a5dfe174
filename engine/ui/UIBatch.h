// Collects the UI's quads for one frame in draw order and draws them with as few calls as textures allow.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace engine {

class Font;
class Renderer;
class Texture;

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
    // A glyph from a font's distance-field atlas, with an outline `outlinePx` wide in the widget's pixels.
    void Glyph(const glm::mat4& world, glm::vec2 lo, glm::vec2 hi, glm::vec2 uvLo, glm::vec2 uvHi,
               glm::vec4 fill, glm::vec4 outline, float outlinePx, float screenPxPerAtlasPx,
               const Font& font);
    // Draws everything collected, over what the target holds; needs a live context.
    void Flush(Renderer& renderer, glm::ivec2 screenSize);

    size_t QuadCount() const { return vertices_.size() / 4; }
    int LastDrawCalls() const { return drawCalls_; }

private:
    struct UIVertex {
        glm::vec2 position;
        glm::vec2 uv;
        glm::vec4 color;
        glm::vec4 params;  // mode (0 image, 1 text), screen px per atlas px, outline in atlas px, unused
        glm::vec4 outline;
    };
    struct Segment {
        const Texture* texture;
        const Font* font;
        size_t firstQuad, quads;
    };
    void Push(const glm::mat4& world, glm::vec2 lo, glm::vec2 hi, glm::vec2 uvLo, glm::vec2 uvHi,
              glm::vec4 color, glm::vec4 params, glm::vec4 outline, const Texture* texture, const Font* font);

    std::vector<UIVertex> vertices_;
    std::vector<Segment> segments_;
    uint32_t vao_ = 0, vbo_ = 0, ebo_ = 0, generation_ = 0;
    size_t capacityQuads_ = 0;
    int drawCalls_ = 0;
};

}  // namespace engine
