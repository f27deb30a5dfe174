// Draws a scene into the bound framebuffer: the sky (left out where a big closed convex mesh, such as a
// floor, hides it), opaque objects over it near to far, transparent objects and particles far to near, then
// the overlays (the UI) in the order they were registered.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/ConvexOccluder.h"
#include "engine/render/PositionArray.h"
#include "engine/render/RasteriserHandOver.h"
#include "engine/render/Shader.h"
#include "engine/render/SkyCover.h"
#include "engine/render/Texture.h"

namespace engine {

class Camera;
class Material;
class Mesh;
class MeshRenderer;

// What an overlay gets to draw with: the target's size in pixels and the renderer's shader cache.
class Renderer;
using OverlayPass = std::function<void(Scene&, Renderer&, glm::ivec2 size)>;

class Renderer {
public:
    // Needs a live GL context; builds its programs lazily.
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws into the bound framebuffer at the screen's render size.
    void Render(Scene& scene);
    void Render(Scene& scene, glm::ivec2 size);

    // Only the overlays of a scene (its UI), over whatever the bound framebuffer holds: a menu drawn over
    // another scene's last frame.
    void RenderOverlays(Scene& scene, glm::ivec2 size);

    // Adds, or replaces by name, an overlay that every renderer draws after the scene (the UI adds one).
    static void AddOverlay(std::string name, OverlayPass pass);

    // A program built from a source pair, compiled for the live context on first use and kept.
    const ShaderProgram& Program(std::string_view name, std::string_view vertex, std::string_view fragment);
    // The program of a built-in material shader with every part compiled in, drawn from triangles.
    const ShaderProgram& MaterialProgram(const ShaderDef& def);
    // The program of one variant: bit 0 fog, bit 1 + i the shader's switch i (see ShaderSwitch), and
    // kFlatFacesVariant for a mesh with flat faces when the shader has such a variant.
    const ShaderProgram& MaterialProgram(const ShaderDef& def, uint32_t variant);
    static constexpr uint32_t kFlatFacesVariant = 1u << 31;
    // The variant bit of a skinned mesh (SKINNED: the vertex stage blends joint matrices).
    static constexpr uint32_t kSkinnedVariant = 1u << 30;
    // The variant bit of an instanced draw (INSTANCED: each object's matrices and own values are attributes).
    static constexpr uint32_t kInstancedVariant = 1u << 29;
    // The variant bit of a mesh drawn as its traced shape (TRACED: see TracedShape), for shaders that have
    // that variant; never with the flat-faced or the skinned form.
    static constexpr uint32_t kTracedVariant = 1u << 28;
    // Switches beyond these many are not compiled in: the bits above are the forms'.
    static constexpr size_t kMaxSwitches = 27;
    // The variant a material needs: the switches its properties turn on, fog while the scene has it, and
    // the flat-faced form for such meshes.
    static uint32_t Variant(const ShaderDef& def, const Material& material, bool fog, bool flatFaces = false);
    const Texture& WhiteTexture() const { return *white_; }

    // Figures of the last frame.
    struct Stats {
        int drawCalls = 0;
        int triangles = 0;
        int skyPixels = 0;  // what the sky was drawn over, before the opaque draws covered some of it
    };
    const Stats& LastStats() const { return stats_; }
    // Mutable so overlays can count their own draws.
    Stats& MutableStats() { return stats_; }

private:
    // The camera, light and fog every program of a frame reads.
    struct FrameValues {
        glm::mat4 viewProj{1.0f};
        glm::vec3 cameraPos{0.0f};
        glm::vec3 toLight{0.0f, 1.0f, 0.0f};  // unit, towards the light
        glm::vec3 lightColor{1.0f};
        glm::vec4 fogColor{0.0f};
        glm::vec2 fogLinear{0.0f};  // fog amount = depth * x + y; zero while fog is off
        // unit: a point's depth is its offset from the camera along it
        glm::vec3 cameraForward{0.0f, 0.0f, -1.0f};
    };
    // What listing the frame's draws needs to know of the screen besides the frame's values.
    struct ListingView;
    // One mesh and material to draw this frame (defined with the drawing).
    struct DrawItem;
    struct InstanceRecord;
    struct Batch;

    // The stages of a frame, in the order Render runs them.
    bool ClearTarget(Scene& scene, const Camera* cam);
    ListingView SetUpFrame(Scene& scene, const Camera& cam, glm::ivec2 size, bool skyCovers);
    void CollectDraws(Scene& scene, const ListingView& view);
    void CollectRenderer(MeshRenderer& renderer, const glm::mat4& model, const ListingView& view);
    void SortDraws();
    void BatchDraws();
    void DrawBatches(const std::vector<Batch>& batches);
    void DrawSky(Scene& scene, glm::ivec2 size);
    void DrawParticles(Scene& scene, const Camera& cam);

    void GroupDraws(const std::vector<DrawItem>& list, std::vector<Batch>& batches, bool neighboursOnly);
    bool DrawnTogether(const DrawItem& a, const DrawItem& b) const;
    void DrawBatch(const Batch& batch);
    void PointAtInstances(uint32_t first) const;
    void ApplyMaterial(const ShaderProgram& prog, const ShaderDef& def, const Material& m);
    // Binds a program, giving it the frame's camera, light and fog the first time in a frame.
    void UseForFrame(const ShaderProgram& prog);

    std::map<std::string, std::unique_ptr<ShaderProgram>, std::less<>> programs_;
    // Material programs by shader and variant, so a draw finds its program without naming it.
    std::map<std::pair<const ShaderDef*, uint32_t>, const ShaderProgram*> materialPrograms_;
    // The frame's draw lists, kept between frames so that drawing allocates nothing once warmed up.
    std::vector<DrawItem> opaque_, transparent_;
    std::vector<Batch> opaqueBatches_, transparentBatches_;
    std::vector<uint8_t> grouped_;  // which items of the list being grouped have a batch
    std::vector<InstanceRecord> instances_;
    uint32_t instanceVbo_ = 0;
    size_t instanceCapacity_ = 0;
    std::shared_ptr<Texture> white_;
    uint32_t particleVao_ = 0, particleVbo_ = 0, particleEbo_ = 0;
    size_t particleCapacity_ = 0;
    std::vector<float> particleScratch_;
    uint32_t generation_ = 0;
    bool es_ = false;
    Stats stats_;
    FrameValues frame_;
    RasteriserHandOver handOver_;
    // The programs given this frame's values already, and the one bound last.
    std::vector<const ShaderProgram*> framed_;
    const ShaderProgram* current_ = nullptr;
    // Big closed convex opaque meshes of the frame: the sky is not drawn where one of them hides it.
    std::vector<ConvexOccluder> occluders_;
    size_t occluderCount_ = 0;
    SkyCover skyCover_;
    PositionArray skyCorners_;
    int skyViewportMost_ = 0;  // the widest viewport the context takes, asked once
};

}  // namespace engine
