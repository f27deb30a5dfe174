/*
 * Fills the component registry and the resource loaders on the first call, and does nothing on
 * later ones. Each component goes in under a string name with a list of property names, and each
 * loader under a file extension with the asset type it makes. Scenes and materials that rely on
 * these names can be loaded only after this has run.
 */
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
    // Set before the registrations, so a call that stops partway through them is not repeated by
    // the next one.
    done = true;
    // what every mesh deformer reads
    const PropertyNames deformer{"factor", "bottom", "top"};
    // the environment goes first, so components that colour the sky or fog on creation find it set
    ComponentRegistry::Register<RenderEnvironment>(
        "RenderEnvironment", {"fog", "fogColor", "fogStart", "fogEnd", "skybox"}, -1000);
    ComponentRegistry::Register<Camera>("Camera", {"fieldOfView", "near", "far", "depth", "background"});
    ComponentRegistry::Register<Light>("Light", {"color", "intensity"});
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer", {"mesh", "materials", "enabled"});
    ComponentRegistry::Register<ParticleSystem>(
        "ParticleSystem", {"startColor", "startLifetime", "startSpeed", "startSize", "endSize", "gravity",
                           "rate", "duration", "angle", "radius", "maxParticles", "loop", "playOnAwake",
                           "emission", "worldSpace", "shape", "bursts", "stopAction"});
    ComponentRegistry::Register<BulgeDeformer>("BulgeDeformer", deformer);
    ComponentRegistry::Register<SquashStretchDeformer>("SquashStretchDeformer", deformer);
    // The shared list is const, so With leaves it unchanged for the others and gives this deformer
    // one that has the angle as well.
    ComponentRegistry::Register<BendDeformer>("BendDeformer", deformer.With({"angle"}));
    ComponentRegistry::Register<Deformable>("Deformable", {"deformers"});

    Resources::RegisterLoader<Material>(
        ".mat", [](const std::filesystem::path& f, const std::string& b) { return Material::Decode(f, b); });
    // Two loaders share this extension and differ in the type they are registered for: a Texture
    // is the image itself, a Sprite an object that holds one.
    Resources::RegisterLoader<Texture>(
        ".png", [](const std::filesystem::path& f, const std::string& b) { return Texture::Open(f, b); });
    Resources::RegisterLoader<Sprite>(".png", [](const std::filesystem::path& f, const std::string& b) {
        // Only the texture comes from the file; whatever else a Sprite holds keeps its default.
        auto s = std::make_shared<Sprite>();
        s->texture = Texture::Open(f, b);
        return s;
    });
}

}  // namespace engine
