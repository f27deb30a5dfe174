// A shader by name with named colour, float and texture properties; loaded from ".mat" files.
#pragma once

#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace engine {

class Material {
public:
    explicit Material(std::string shader = "Unlit");

    const std::string& ShaderName() const { return shader_; }
    void SetShaderName(std::string shader) { shader_ = std::move(shader); }
    const ShaderDef* Shader() const { return FindShaderDef(shader_); }

    // Colours and floats the material holds; a property it does not hold reads as the shader's default
    // (opaque white for colours, 0 for floats when the shader does not name it either).
    void SetColor(std::string_view name, const glm::vec4& color);
    glm::vec4 GetColor(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetTexture(std::string_view name, std::shared_ptr<const Texture> texture);
    std::shared_ptr<const Texture> GetTexture(std::string_view name) const;
    // Whether the material or its shader has a property of this name.
    bool HasProperty(std::string_view name) const;
    // Takes the shader and every property of `other`, replacing its own.
    void CopyPropertiesFrom(const Material& other);

    // Opaque unless set by code, or the float "_Transparent" is 1 (then drawn after opaque, blended).
    RenderQueue Queue() const;
    void SetQueue(RenderQueue q) {
        queue_ = q;
        hasQueue_ = true;
    }

    // The ".mat" loader: {"shader":…, "colors":{…}, "floats":{…}, "textures":{…}}; faults name the file
    // and the place.
    static std::shared_ptr<Material> Decode(const std::filesystem::path& file, const std::string& bytes);

    struct ColorProp {
        std::string name;
        glm::vec4 value;
    };
    struct FloatProp {
        std::string name;
        float value;
    };
    struct TextureProp {
        std::string name;
        std::shared_ptr<const Texture> texture;
    };
    const std::vector<ColorProp>& Colors() const { return colors_; }
    const std::vector<FloatProp>& Floats() const { return floats_; }
    const std::vector<TextureProp>& Textures() const { return textures_; }

private:
    std::string shader_;
    std::vector<ColorProp> colors_;
    std::vector<FloatProp> floats_;
    std::vector<TextureProp> textures_;
    RenderQueue queue_ = RenderQueue::Opaque;
    bool hasQueue_ = false;
};

}  // namespace engine
