/*
 * Draws lines of text standing in the 3D scene as textured quads cut from a font's distance-field
 * atlas. Loading and waking settle a label's look and font; the overlay callback then gathers the
 * enabled labels, lays each out as world-space triangles and issues at most one draw per label.
 * One vertex list and one GL buffer serve the labels in turn, and the GL objects live only for
 * that call. The callback needs a current context and the scene's depth already in the target.
 */
#include "engine/ui/WorldText.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GL.h"
#include "engine/render/JsonMath.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Text.h"

namespace engine {

// A key that is left out keeps the member's present value, so a partial set of properties is
// enough.
void WorldText::Load(const nlohmann::json& props) {
    text_ = props.value("text", text_);
    height = props.value("height", height);
    // Written as a negation so that NaN is refused along with zero and negatives.
    if (!(height > 0.0f)) throw std::invalid_argument("WorldText: property \"height\" must be above 0");
    if (props.contains("color")) color = ReadColor(props.at("color"), "color");
    if (props.contains("outlineColor")) outlineColor = ReadColor(props.at("outlineColor"), "outlineColor");
    outlineWidth = props.value("outlineWidth", outlineWidth);
    if (props.contains("font")) font_ = Resources::Load<Font>(props.at("font").get<std::string>());
}

void WorldText::Awake() {
    // Fills in the default only when loading chose no font.
    if (!font_) font_ = Resources::Load<Font>(Text::kDefaultFont);
}

namespace {

struct Vertex {
    glm::vec3 position;
    glm::vec2 uv;
};

const char* kWorldTextVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
uniform mat4 uViewProj;
out vec2 vUv;
void main() {
    vUv = aUv;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";
// The atlas holds distance fields (see the UI's text); uSharpness is screen pixels per atlas pixel.
const char* kWorldTextFragment = R"(
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform vec4 uOutline;
uniform float uSharpness;
uniform float uOutlineWidth;
layout(location = 0) out vec4 fragColor;
void main() {
    float d = texture(uTexture, vUv).r * (255.0 / 16.0) - 8.0;
    float fill = clamp(d * uSharpness + 0.5, 0.0, 1.0);
    float outer = clamp((d + uOutlineWidth) * uSharpness + 0.5, 0.0, 1.0);
    float ring = max(outer - fill, 0.0);
    float fillA = fill * uColor.a, ringA = ring * uOutline.a;
    fragColor = vec4(fillA * uColor.rgb + ringA * uOutline.rgb, fillA + ringA);
}
)";

// Lays one label's glyphs out in world space; returns false for an empty label.
bool Layout(const WorldText& label, std::vector<Vertex>& out) {
    out.clear();
    const Font* font = label.GetFont();
    if (font == nullptr || label.GetText().empty()) return false;
    const std::vector<uint32_t> cps = DecodeUtf8(label.GetText());
    // This pass must add up the same advances and kerning as the placing loop below, or the text
    // drifts off centre.
    float width = 0.0f;
    for (size_t i = 0; i < cps.size(); ++i) {
        width += font->GetGlyph(cps[i]).advance;
        if (i + 1 < cps.size()) width += font->Kerning(cps[i], cps[i + 1]);
    }
    const float scale = label.height / font->LineHeight();  // world units per atlas pixel
    const Transform& t = label.GetTransform();
    const glm::vec3 origin = t.Position();
    const glm::vec3 right = t.Right() * scale, up = t.Up() * scale;
    // Centred on the origin: half the width to the left, the middle of the line on it.
    float pen = -width * 0.5f;
    // The descent counts as negative below the baseline: ascent 30 and descent -10 put the
    // baseline at -10, so the line spans -20 to 20.
    const float baseline = -(font->Ascent() + font->Descent()) * 0.5f;
    for (size_t i = 0; i < cps.size(); ++i) {
        const Font::Glyph& g = font->GetGlyph(cps[i]);
        // A blank glyph adds no vertices but still moves the pen.
        if (!g.empty) {
            const glm::vec2 lo(pen + g.offset.x, baseline + g.offset.y);
            const glm::vec2 hi = lo + g.size;
            auto at = [&](float x, float y) { return origin + right * x + up * y; };
            const Vertex a{at(lo.x, lo.y), {g.atlasMin.x, g.atlasMin.y}};
            const Vertex b{at(hi.x, lo.y), {g.atlasMax.x, g.atlasMin.y}};
            const Vertex c{at(hi.x, hi.y), {g.atlasMax.x, g.atlasMax.y}};
            const Vertex d{at(lo.x, hi.y), {g.atlasMin.x, g.atlasMax.y}};
            out.insert(out.end(), {a, b, c, a, c, d});
        }
        pen += g.advance;
        if (i + 1 < cps.size()) pen += font->Kerning(cps[i], cps[i + 1]);
    }
    // Text made only of blank glyphs also ends here with nothing to draw.
    return !out.empty();
}

void DrawWorldTexts(Scene& scene, Renderer& renderer, glm::ivec2 size) {
    const Camera* cam = Camera::Main(scene);
    // A zero height would divide by zero in the aspect ratio.
    if (cam == nullptr || size.x <= 0 || size.y <= 0) return;
    std::vector<WorldText*> labels;
    scene.ForEachObject([&](Object& o) {
        if (!o.ActiveInHierarchy()) return;
        o.ForEachComponent<WorldText>([&](WorldText& w) {
            if (w.Enabled()) labels.push_back(&w);
        });
    });
    if (labels.empty()) return;

    const ShaderProgram& prog = renderer.Program("engine.WorldText", kWorldTextVertex, kWorldTextFragment);
    prog.Use();
    const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
    const glm::mat4 proj = cam->ProjectionMatrix(aspect);
    prog.Set("uViewProj", proj * cam->ViewMatrix());
    prog.SetInt("uTexture", 0);
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnable(GL_BLEND);
    // The shader's output already has its colour multiplied by alpha, so the source factor is one;
    // using source alpha would darken the edges.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    // Labels are tested against depth but don't write it; otherwise the transparent parts of a
    // glyph's quad would hide labels drawn later.
    glDepthMask(GL_FALSE);
    // Keeps a label visible from behind too, where it reads mirrored.
    glDisable(GL_CULL_FACE);
    std::vector<Vertex> verts;
    for (WorldText* label : labels) {
        if (!Layout(*label, verts)) continue;
        const Font* font = label->GetFont();
        // How many screen pixels one atlas pixel covers at the label's distance, for a crisp edge.
        const float depth = glm::dot(label->GetTransform().Position() - cam->GetTransform().Position(),
                                     cam->GetTransform().Forward());
        // At or behind the camera's plane the division below would give an infinite or negative
        // scale.
        if (depth <= 0.0f) continue;
        // Half the screen height turns clip units into pixels: with proj[1][1] = 2, a height of
        // 1000 and a depth of 10, one world unit covers 100 pixels.
        const float pixelsPerUnit = proj[1][1] * 0.5f * static_cast<float>(size.y) / depth;
        // Continuing with those 100 pixels, height 0.5 over a line height of 50 atlas pixels gives
        // a sharpness of 1.
        const float sharpness = label->height / font->LineHeight() * pixelsPerUnit;
        font->BindAtlas();
        prog.Set("uColor", glm::vec4(glm::vec3(label->color) * 1.0f, label->color.a));
        prog.Set("uOutline", label->outlineColor);
        // Near zero sharpness the shader's fill tends to 0.5 everywhere, which would show a far
        // label's quads as faint boxes; the floor limits that.
        prog.Set("uSharpness", std::max(sharpness, 0.05f));
        // Converted to atlas pixels, the unit of the shader's distance: 0.08 of a 50-pixel line is
        // 4.
        prog.Set("uOutlineWidth", label->outlineWidth * font->LineHeight());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)), verts.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size()));
        ++renderer.MutableStats().drawCalls;
    }
    // Depth writes must come back on, since clearing the depth buffer obeys this mask too.
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
}

}  // namespace

void AddWorldTextOverlay() {
    Renderer::AddOverlay("WorldText", DrawWorldTexts);
}

}  // namespace engine
