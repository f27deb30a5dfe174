/*
 * Registers a draw function with the renderer that fetches the nav mesh's triangles, builds an
 * edge list from them and draws both with one flat-colour shader, the translucent fill first and
 * the outlines over it. Nothing is kept between calls, so a rebuilt mesh shows at the next draw.
 */
#include "engine/nav/NavDebugOverlay.h"

#include <vector>

#include "engine/nav/NavWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/GL.h"
#include "engine/render/PositionArray.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

const char* kNavVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uViewProj;
void main() {
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";
const char* kNavFragment = R"(
uniform vec4 uColor;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = uColor;
}
)";

void DrawNav(Scene& scene, Renderer& renderer, glm::ivec2 size) {
    const NavWorld* nav = scene.FindService<NavWorld>();
    const Camera* cam = Camera::Main(scene);
    // The size check also keeps the aspect ratio below from dividing by zero.
    if (nav == nullptr || !nav->ShowDebug() || cam == nullptr || size.x <= 0 || size.y <= 0) return;
    std::vector<glm::vec3> tris;
    nav->PolygonTriangles(tris);
    if (tris.empty()) return;
    // Lifted a little so the polygons win the depth test against the floor they lie on.
    for (glm::vec3& v : tris) v.y += 0.05f;
    std::vector<glm::vec3> lines;
    lines.reserve(tris.size() * 2);
    // Each triangle gives the edges 0-1, 1-2 and 2-0, six points for three vertices, hence the
    // doubled reserve.
    for (size_t i = 0; i + 2 < tris.size(); i += 3)
        for (int e = 0; e < 3; ++e) {
            lines.push_back(tris[i + static_cast<size_t>(e)]);
            lines.push_back(tris[i + static_cast<size_t>((e + 1) % 3)]);
        }

    const ShaderProgram& prog = renderer.Program("engine.NavDebug", kNavVertex, kNavFragment);
    prog.Use();
    const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
    prog.Set("uViewProj", cam->ProjectionMatrix(aspect) * cam->ViewMatrix());
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    // Depth is tested but not written: the fill would otherwise block the outlines, which lie at
    // the same depth.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    PositionArray positions;
    positions.Fill(tris);
    prog.Set("uColor", glm::vec4(0.1f, 0.6f, 1.0f, 0.35f));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(tris.size()));
    positions.Fill(lines);
    prog.Set("uColor", glm::vec4(0.0f, 0.2f, 0.5f, 0.9f));
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.size()));
    renderer.MutableStats().drawCalls += 2;
    // The mask also governs depth clears, so leaving it off would keep a later clear from working.
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

}  // namespace

void AddNavDebugOverlay() {
    Renderer::AddOverlay("Nav", DrawNav);
}

}  // namespace engine
