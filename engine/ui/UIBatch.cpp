/*
 * Gathers quads in memory and draws them in the order they were added. Quad and Glyph both end in
 * Push, which moves the corners to the screen and either extends the last segment or starts a new
 * one. Flush uploads the vertices together and issues one draw call per segment, choosing among
 * three shaders. Begin must start each frame, as Flush does not empty the lists.
 */
#include "engine/ui/UIBatch.h"

#include <algorithm>

#include "engine/render/GL.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"

namespace engine {

namespace {
// Locations 0 to 7 must follow the member order of UIVertex and the sizes listed in Flush.
// Positions are screen pixels with y up: on a screen 800 wide, x 0, 400 and 800 become -1, 0 and
// 1.
const char* kUIVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec4 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aParams;
layout(location = 4) in vec4 aOutline;
layout(location = 5) in vec4 aField;
layout(location = 6) in vec4 aShadow;
layout(location = 7) in vec2 aShadowRows;
uniform vec2 uScreen;
SCREEN_LINEAR out vec2 vUv;
// the same at all four corners of a quad: flat, so no pixel interpolates them
flat out vec2 vShadowUv;
flat out vec4 vColor;
flat out vec4 vParams;
flat out vec4 vOutline;
flat out vec4 vField;
flat out vec4 vShadow;
flat out vec2 vShadowRows;
void main() {
    vUv = aUv.xy;
    vShadowUv = aUv.zw;
    vColor = aColor;
    vParams = aParams;
    vOutline = aOutline;
    vField = aField;
    vShadow = aShadow;
    vShadowRows = aShadowRows;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";
// One program per kind of quad, so no pixel pays for a branch or a texture it does not need: plain
// colour, a sprite, and text from a distance field (128 on the outline, 16 steps per atlas pixel). Blending
// leaves a pixel of alpha 0 as it was, so none of them discards.
const char* kSolidFragment = R"(
flat in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";
const char* kImageFragment = R"(
SCREEN_LINEAR in vec2 vUv;
flat in vec4 vColor;
layout(location = 0) out vec4 fragColor;
uniform sampler2D uTexture;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
}
)";
// Field turns a stored 128 into 0, 144 into 1 atlas pixel inside and 112 into 1 outside.
// Multiplying by the screen scale in vParams.y makes the edge one screen pixel soft: at scale 2,
// distances -0.25, 0 and 0.25 give 0, 0.5 and 1. The ring is what the widened shape has beyond the
// fill.
const char* kTextFragment = R"(
SCREEN_LINEAR in vec2 vUv;
flat in vec2 vShadowUv;
flat in vec4 vColor;
flat in vec4 vParams;
flat in vec4 vOutline;
flat in vec4 vField;
flat in vec4 vShadow;
flat in vec2 vShadowRows;
layout(location = 0) out vec4 fragColor;
uniform sampler2D uTexture;
// the glyph's own part of the atlas, as far as its quad reached on its own; nothing beyond
float Field(vec2 uv) {
    vec2 inside = step(vField.xy, uv) * step(uv, vField.zw);
    return inside.x * inside.y > 0.0 ? texture(uTexture, uv).r * (255.0 / 16.0) - 8.0 : -1.0e3;
}
void main() {
    float d = Field(vUv);
    float fill = clamp(d * vParams.y + 0.5, 0.0, 1.0);
    float outer = clamp((d + vParams.z) * vParams.y + 0.5, 0.0, 1.0);
    float ring = max(outer - fill, 0.0);
    float fillA = fill * vColor.a, ringA = ring * vOutline.a;
    // premultiplied by its alpha, which spares every glyph pixel a division (see the text's blending)
    fragColor = vec4(fillA * vColor.rgb + ringA * vOutline.rgb, fillA + ringA);
    // the shadow is the glyph's shape with its outline, moved, under the glyph; left of vParams.w between
    // its rows it was drawn on its own
    float drawnApart = (1.0 - step(vParams.w, vUv.x)) * step(vShadowRows.x, vUv.y) * step(vUv.y, vShadowRows.y);
    float shadowA = clamp((Field(vUv - vShadowUv) + vParams.z) * vParams.y + 0.5, 0.0, 1.0) * vShadow.a *
                    (1.0 - drawnApart);
    fragColor += vec4(shadowA * vShadow.rgb, shadowA) * (1.0 - fragColor.a);
}
)";
}  // namespace

// Names made in an earlier context mean nothing in the live one, where they could belong to other
// objects, so they are deleted only if the generation still matches.
UIBatch::~UIBatch() {
    if (vao_ != 0 && generation_ == LiveGlGeneration()) {
        glDeleteVertexArrays(1, &vao_);
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ebo_);
    }
}

// QuadCount and QuadRect go on describing the last frame until this runs.
void UIBatch::Begin() {
    vertices_.clear();
    segments_.clear();
}

void UIBatch::Push(const glm::mat4& m, glm::vec2 lo, glm::vec2 hi, glm::vec2 uvLo, glm::vec2 uvHi,
                   glm::vec4 color, glm::vec4 params, glm::vec4 outline, const Texture* texture,
                   const Font* font, const GlyphExtras& extras) {
    // Both lists go round from the lowest corner the same way; the index pattern in Flush, 0 1 2
    // and 0 2 3, relies on it.
    const glm::vec2 corners[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    const glm::vec2 uvs[4] = {uvLo, {uvHi.x, uvLo.y}, uvHi, {uvLo.x, uvHi.y}};
    for (int i = 0; i < 4; ++i)
        vertices_.push_back({glm::vec2(m * glm::vec4(corners[i], 0.0f, 1.0f)),
                             glm::vec4(uvs[i], extras.shadowUv), color, params, outline, extras.field,
                             extras.shadow, extras.shadowRows});
    // Only the last segment may grow, as reaching back would change what covers what: textures A,
    // A, B, A give three segments. The quad is already stored, hence the -1.
    if (segments_.empty() || segments_.back().texture != texture || segments_.back().font != font)
        segments_.push_back({texture, font, vertices_.size() / 4 - 1, 0});
    ++segments_.back().quads;
}

// Takes the extremes of the four corners, so a turned quad gives its bounding box. `i` must be
// below QuadCount().
glm::vec4 UIBatch::QuadRect(size_t i) const {
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (size_t v = 4 * i; v < 4 * i + 4; ++v) {
        lo = glm::min(lo, vertices_[v].position);
        hi = glm::max(hi, vertices_[v].position);
    }
    return glm::vec4(lo, hi);
}

void UIBatch::Quad(const glm::mat4& world, glm::vec2 lo, glm::vec2 hi, glm::vec2 uvLo, glm::vec2 uvHi,
                   glm::vec4 color, const Texture* texture) {
    Push(world, lo, hi, uvLo, uvHi, color, glm::vec4(0.0f), glm::vec4(0.0f), texture, nullptr, GlyphExtras());
}

void UIBatch::Glyph(const glm::mat4& world, glm::vec2 lo, glm::vec2 hi, glm::vec2 uvLo, glm::vec2 uvHi,
                    glm::vec4 fill, glm::vec4 outline, float outlinePx, float screenPxPerAtlasPx,
                    const Font& font, GlyphShadow shadow, GlyphClip clip) {
    // A quad 20 wide over 40 atlas pixels gives 0.5, and an outline of 3 then spans 6 atlas
    // pixels. The cap of 7.5 stays short of 8, the farthest distance outside that the field can
    // hold.
    const float widgetPxPerAtlasPx = (hi.x - lo.x) / std::max(1e-6f, (uvHi.x - uvLo.x) * font.AtlasSize());
    const float outlineAtlas =
        std::min(outlinePx > 0.0f ? outlinePx / std::max(1e-6f, widgetPxPerAtlasPx) : 0.0f, 7.5f);
    // the atlas keeps a margin around each glyph for the widest outline; trim what this one's outline and
    // edge softness leave empty, plus a pixel for filtering, so no pixel is drawn only to be blended away
    const float reach = outlineAtlas + 0.5f / std::max(1e-6f, screenPxPerAtlasPx) + 1.0f;
    const float inset = std::max(0.0f, static_cast<float>(Font::kPadding) - reach);
    const glm::vec2 span = hi - lo;
    // At most half the span, so a small quad shrinks to nothing instead of turning inside out.
    const glm::vec2 insetPx = glm::min(glm::vec2(inset * widgetPxPerAtlasPx), span * 0.5f);
    const glm::vec2 uvPerPx = (uvHi - uvLo) / glm::max(span, glm::vec2(1e-6f));
    const glm::vec2 insetUv = insetPx * uvPerPx;
    const glm::vec2 fieldLo = uvLo + insetUv, fieldHi = uvHi - insetUv;
    const glm::vec2 glyphLo = lo + insetPx, glyphHi = hi - insetPx;
    // Also holds for points outside the glyph: the shadow's share of the quad gets coordinates
    // beyond the field, where the shader's Field finds nothing.
    auto uvAt = [&](glm::vec2 p) { return fieldLo + (p - glyphLo) * uvPerPx; };
    const bool shadowed = shadow.color.a > 0.0f;
    // Tests against 1e29 rather than the default 1e30, since Text::Draw adds an origin to these
    // values.
    const bool apart = shadowed && shadow.fromX > -1e29f && shadow.rowsFrom < shadow.rowsTo;
    // In atlas coordinates, as the shader compares it with vUv.x; the far negative value hides
    // nothing.
    const float shadowFromU = apart ? uvAt({shadow.fromX, 0.0f}).x : -1e30f;
    const glm::vec4 params(1.0f, screenPxPerAtlasPx, outlineAtlas, shadowFromU);
    GlyphExtras extras{glm::vec4(fieldLo, fieldHi)};
    if (apart) {
        // rows beyond the quad's stand for all of them, so no rounding at its edges can show a seam
        const float rowsFrom = shadow.rowsFrom > -1e29f ? uvAt({0.0f, shadow.rowsFrom}).y : -1e30f;
        const float rowsTo = shadow.rowsTo < 1e29f ? uvAt({0.0f, shadow.rowsTo}).y : 1e30f;
        extras.shadowRows = glm::vec2(rowsFrom, rowsTo);  // the atlas's rows run up, as the widget's
    }
    // one quad over the glyph and its shadow, which samples the field again where the shadow falls
    glm::vec2 quadLo = glyphLo, quadHi = glyphHi;
    if (shadowed) {
        // Covers both shapes: a glyph from 0 to 20 both ways with offset 3, -4 gives x 0 to 23 and
        // y -4 to 20.
        quadLo = glm::min(glyphLo, glyphLo + shadow.offset);
        quadHi = glm::max(glyphHi, glyphHi + shadow.offset);
        extras.shadow = shadow.color;
        extras.shadowUv = shadow.offset * uvPerPx;
    }
    glm::vec2 quadUvLo = shadowed ? uvAt(quadLo) : fieldLo, quadUvHi = shadowed ? uvAt(quadHi) : fieldHi;
    if (clip.right <= quadLo.x || clip.top <= quadLo.y || clip.bottom >= quadHi.y) return;
    // Edge and coordinate move together, so the glyph is cut off rather than squeezed.
    if (clip.right < quadHi.x) {
        quadHi.x = clip.right;
        quadUvHi.x = uvAt({clip.right, 0.0f}).x;
    }
    if (clip.bottom > quadLo.y) {
        quadLo.y = clip.bottom;
        quadUvLo.y = uvAt({0.0f, clip.bottom}).y;
    }
    if (clip.top < quadHi.y) {
        quadHi.y = clip.top;
        quadUvHi.y = uvAt({0.0f, clip.top}).y;
    }
    Push(world, quadLo, quadHi, quadUvLo, quadUvHi, fill, params, outline, nullptr, &font, extras);
}

void UIBatch::Flush(Renderer& renderer, glm::ivec2 screen) {
    drawCalls_ = 0;
    if (vertices_.empty()) return;
    // After a context change the old names are dropped without deleting, and zero capacity makes
    // the new buffers get their storage below.
    if (vao_ != 0 && generation_ != LiveGlGeneration()) vao_ = vbo_ = ebo_ = 0, capacityQuads_ = 0;
    if (vao_ == 0) {
        generation_ = LiveGlGeneration();
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ebo_);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
        const GLsizei stride = sizeof(UIVertex);
        // Adds up to 28 floats, 112 bytes, which must equal sizeof(UIVertex); shadowRows starts at
        // byte 104.
        const int sizes[8] = {2, 4, 4, 4, 4, 4, 4, 2};
        size_t offset = 0;
        for (GLuint i = 0; i < 8; ++i) {
            glEnableVertexAttribArray(i);
            glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
            offset += sizes[i] * sizeof(float);
        }
    }
    glBindVertexArray(vao_);
    // The vertex array remembers the index buffer but not this binding, which the uploads below
    // need.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const size_t quads = vertices_.size() / 4;
    if (quads > capacityQuads_) {
        // At least doubles: 101 quads with room for 100 make room for 200, while 500 make room for
        // 500.
        capacityQuads_ = std::max(quads, capacityQuads_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacityQuads_ * 4 * sizeof(UIVertex)), nullptr,
                     GL_STREAM_DRAW);
        // Indices depend only on a quad's number, quad 1 being 4 5 6 and 4 6 7, so they are
        // written again only when the room grows.
        std::vector<uint32_t> idx;
        idx.reserve(capacityQuads_ * 6);
        for (uint32_t q = 0; q < capacityQuads_; ++q)
            idx.insert(idx.end(), {4 * q, 4 * q + 1, 4 * q + 2, 4 * q, 4 * q + 2, 4 * q + 3});
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)),
                     idx.data(), GL_STATIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(UIVertex)),
                    vertices_.data());

    const ShaderProgram& solid = renderer.Program("engine.UISolid", kUIVertex, kSolidFragment);
    const ShaderProgram& image = renderer.Program("engine.UIImage", kUIVertex, kImageFragment);
    const ShaderProgram& text = renderer.Program("engine.UIText", kUIVertex, kTextFragment);
    for (const ShaderProgram* p : {&solid, &image, &text}) {
        p->Use();
        p->Set("uScreen", glm::vec2(screen));
        p->SetInt("uTexture", 0);
    }
    // The loop above ends on the text program, so that one is in use; a new order there must
    // change this too.
    const ShaderProgram* current = &text;
    glActiveTexture(GL_TEXTURE0);
    // Depth plays no part, so segment order alone decides what covers what, and mirrored widgets,
    // whose corners run the other way, still show.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Must agree with the blend function just set, as the loop changes it only when this flag
    // flips.
    bool premultiplied = false;
    for (const Segment& s : segments_) {
        const ShaderProgram* want = s.font != nullptr ? &text : s.texture != nullptr ? &image : &solid;
        if (want != current) {
            want->Use();
            current = want;
        }
        if ((want == &text) != premultiplied) {
            // text comes premultiplied by its alpha
            premultiplied = want == &text;
            glBlendFuncSeparate(premultiplied ? GL_ONE : GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
        }
        if (s.font != nullptr)
            s.font->BindAtlas();
        else if (s.texture != nullptr)
            s.texture->Bind();
        // The offset is in bytes: a segment starting at quad 2 skips 12 indices, 48 bytes.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(s.quads * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(s.firstQuad * 6 * sizeof(uint32_t)));
        ++drawCalls_;
    }
    // Depth writes go back on, since a later depth clear has no effect while they are masked.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace engine
