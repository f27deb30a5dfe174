#include "engine/render/RegisterRenderComponents.h"

#include "engine/assets/Resources.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Deformer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"

namespace engine {

void RegisterRenderComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    // the environment goes first, so components that colour the sky or fog on creation find it set
    ComponentRegistry::Register<RenderEnvironment>("RenderEnvironment", -1000);
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<Light>("Light");
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
    ComponentRegistry::Register<ParticleSystem>("ParticleSystem");
    ComponentRegistry::Register<BulgeDeformer>("BulgeDeformer");
    ComponentRegistry::Register<SquashStretchDeformer>("SquashStretchDeformer");
    ComponentRegistry::Register<BendDeformer>("BendDeformer");
    ComponentRegistry::Register<Deformable>("Deformable");

    Resources::RegisterLoader<Material>(
        ".mat", [](const std::filesystem::path& f, const std::string& b) { return Material::Decode(f, b); });
    Resources::RegisterLoader<Texture>(
        ".png", [](const std::filesystem::path& f, const std::string& b) { return Texture::Open(f, b); });
    Resources::RegisterLoader<Sprite>(".png", [](const std::filesystem::path& f, const std::string& b) {
        auto s = std::make_shared<Sprite>();
        s->texture = Texture::Open(f, b);
        return s;
    });
}

}  // namespace engine
