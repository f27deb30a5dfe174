/*
 * Stores a material's colours, floats and textures in one list per type, searched by name, and
 * answers reads from them before turning to the shader. The shader is kept by name and looked up
 * at each use, so changing the name changes the defaults and the fallback queue at once. Decode
 * builds a material from file text through the same setters that code uses, loading its textures
 * on the way.
 */
#include "engine/render/Material.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/assets/JsonText.h"
#include "engine/assets/MaterialDesc.h"
#include "engine/assets/ResourceErrors.h"
#include "engine/assets/Resources.h"
#include "engine/render/JsonMath.h"

namespace engine {

// The name is not checked here, so Shader() may be null and the readers below allow for that;
// Decode refuses unknown names itself.
Material::Material(std::string shader) : shader_(std::move(shader)) {}

namespace {
// T is the element type, const when the list is, so that both returns deduce the same pointer
// type. The pointer leads into the vector and is good only until the list next grows or is
// replaced.
template <class V, class T>
auto* FindProp(V& list, std::string_view name) {
    for (auto& p : list)
        if (p.name == name) return &p;
    return static_cast<T*>(nullptr);
}
const ShaderProperty* ShaderDefault(const Material& m, std::string_view name) {
    if (const ShaderDef* d = m.Shader())
        for (const ShaderProperty& p : d->properties)
            if (p.name == name) return &p;
    return nullptr;
}
}  // namespace

// Overwriting an entry that exists keeps one per name in the list; a new name goes to the end. The
// other setters do the same.
void Material::SetColor(std::string_view name, const glm::vec4& color) {
    if (auto* p = FindProp<std::vector<ColorProp>, ColorProp>(colors_, name))
        p->value = color;
    else
        colors_.push_back({std::string(name), color});
}

glm::vec4 Material::GetColor(std::string_view name) const {
    if (auto* p = FindProp<const std::vector<ColorProp>, const ColorProp>(colors_, name)) return p->value;
    if (const ShaderProperty* d = ShaderDefault(*this, name)) return d->defaultValue;
    return glm::vec4(1.0f);
}

void Material::SetFloat(std::string_view name, float value) {
    if (auto* p = FindProp<std::vector<FloatProp>, FloatProp>(floats_, name))
        p->value = value;
    else
        floats_.push_back({std::string(name), value});
}

float Material::GetFloat(std::string_view name) const {
    if (auto* p = FindProp<const std::vector<FloatProp>, const FloatProp>(floats_, name)) return p->value;
    // Shader defaults are vec4s whatever the property's type; a float's sits in x.
    if (const ShaderProperty* d = ShaderDefault(*this, name)) return d->defaultValue.x;
    return 0.0f;
}

void Material::SetTexture(std::string_view name, std::shared_ptr<const Texture> texture) {
    if (auto* p = FindProp<std::vector<TextureProp>, TextureProp>(textures_, name))
        p->texture = std::move(texture);
    else
        textures_.push_back({std::string(name), std::move(texture)});
}

// Has no shader default to fall back on: a texture property that only the shader names reads as
// null here, though HasProperty returns true for it.
std::shared_ptr<const Texture> Material::GetTexture(std::string_view name) const {
    if (auto* p = FindProp<const std::vector<TextureProp>, const TextureProp>(textures_, name))
        return p->texture;
    return nullptr;
}

bool Material::HasProperty(std::string_view name) const {
    return FindProp<const std::vector<ColorProp>, const ColorProp>(colors_, name) != nullptr ||
           FindProp<const std::vector<FloatProp>, const FloatProp>(floats_, name) != nullptr ||
           FindProp<const std::vector<TextureProp>, const TextureProp>(textures_, name) != nullptr ||
           ShaderDefault(*this, name) != nullptr;
}

// Textures are shared with `other`, not duplicated. The queue flag is copied too, so a queue set
// here by code is dropped when `other` has none set.
void Material::CopyPropertiesFrom(const Material& other) {
    shader_ = other.shader_;
    colors_ = other.colors_;
    floats_ = other.floats_;
    textures_ = other.textures_;
    queue_ = other.queue_;
    hasQueue_ = other.hasQueue_;
}

// The first source that decides wins: a queue set by code, then the material's own "_Transparent",
// then the shader. A held value of 0 therefore forces Opaque even when the shader's queue is
// another, and a "_Transparent" that only the shader declares is not consulted.
RenderQueue Material::Queue() const {
    if (hasQueue_) return queue_;
    for (const FloatProp& f : floats_)
        if (f.name == "_Transparent") return f.value >= 0.5f ? RenderQueue::Transparent : RenderQueue::Opaque;
    const ShaderDef* d = Shader();
    return d != nullptr ? d->queue : RenderQueue::Opaque;
}

std::shared_ptr<Material> Material::Decode(const std::filesystem::path& file, const std::string& bytes) {
    const MaterialDesc desc = ParseMaterialFile(file.string(), bytes);  // names the place of syntax faults
    // Checked before any texture is loaded, so a wrong shader name is the fault reported first.
    if (FindShaderDef(desc.shader) == nullptr)
        throw ResourceParseError(file.string(), 0, 0, "unknown shader \"" + desc.shader + "\"");
    // Held only locally until it is returned, so a throw below leaves no half-filled material
    // behind.
    auto m = std::make_shared<Material>(desc.shader);
    for (const auto& [name, c] : desc.colors) m->SetColor(name, c);
    for (const auto& [name, f] : desc.floats) m->SetFloat(name, f);
    for (const auto& [name, path] : desc.textures) {
        try {
            m->SetTexture(name, Resources::Load<Texture>(path));
        } catch (const ResourceError& e) {
            // a texture that is missing or broken is this material's fault, at the line that names it
            const auto place = desc.texturePlaces.find(name);
            const auto [line, column] = place != desc.texturePlaces.end() ? place->second : std::pair{0, 0};
            throw ResourceParseError(file.string(), line, column,
                                     "texture " + Quoted(name) + ": " + e.what());
        }
    }
    return m;
}

}  // namespace engine
