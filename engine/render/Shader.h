// GLSL programs built from one source that compiles both as GL 3.3 core and as GLSL ES 3.00, and the shaders
// materials name: the engine's own ("Unlit", "Sky") and those a game registers.
#pragma once

#include <deque>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Material;

class ShaderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The header put before every source: "#version 330 core" or "#version 300 es" with default precisions,
// and SCREEN_LINEAR, the interpolation qualifier for values that are linear on the screen.
std::string GlslHeader(bool es);

// The uniforms the renderer sets on material programs every frame or every draw, located once when the
// program links so that a draw names none of them.
enum class FrameUniform {
    ViewProj,
    CameraPos,
    ToLight,
    FogColor,
    FogLinear,
    CameraForward,
    Model,
    NormalMatrix,
    Joints,
    Traced,
    Count
};

struct ShaderProperty;

// A linked program with its uniform locations looked up once per name.
class ShaderProgram {
public:
    // Compiles and links; throws ShaderError with the compiler's log and the shader's name.
    ShaderProgram(std::string name, const std::string& vertexBody, const std::string& fragmentBody, bool es);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    void Use() const;
    int Location(std::string_view uniform) const;  // -1 when the program has no such uniform
    void Set(std::string_view uniform, float v) const;
    void Set(std::string_view uniform, const glm::vec2& v) const;
    void Set(std::string_view uniform, const glm::vec3& v) const;
    void Set(std::string_view uniform, const glm::vec4& v) const;
    void Set(std::string_view uniform, const glm::mat3& m) const;
    void Set(std::string_view uniform, const glm::mat4& m) const;
    // An array of matrices, from element 0.
    void Set(std::string_view uniform, const glm::mat4* m, size_t count) const;
    void SetInt(std::string_view uniform, int v) const;
    const std::string& Name() const { return name_; }

    int Location(FrameUniform u) const { return frameLocations_[static_cast<size_t>(u)]; }
    // Locates a shader's properties, in its order, for SetProperty.
    void LocateProperties(const std::vector<ShaderProperty>& properties) const;
    int PropertyLocation(size_t property) const {
        return property < propertyLocations_.size() ? propertyLocations_[property] : -1;
    }

    // The same setters at a location found before; -1 sets nothing.
    static void SetAt(int location, float v);
    static void SetAt(int location, int v);
    static void SetAt(int location, const glm::vec2& v);
    static void SetAt(int location, const glm::vec3& v);
    static void SetAt(int location, const glm::vec4& v);
    static void SetAt(int location, const glm::mat3& m);
    static void SetAt(int location, const glm::mat4& m);
    static void SetAt(int location, const glm::mat4* m, size_t count);
    template <typename... V>
    void Set(FrameUniform u, const V&... v) const {
        SetAt(Location(u), v...);
    }

private:
    std::string name_;
    uint32_t program_ = 0;
    uint32_t generation_ = 0;
    mutable std::vector<std::pair<std::string, int>> locations_;
    int frameLocations_[static_cast<size_t>(FrameUniform::Count)] = {};
    mutable std::vector<int> propertyLocations_;
};

enum class PropertyKind { Color, Float, Texture };
struct ShaderProperty {
    std::string name;
    PropertyKind kind;
    glm::vec4 defaultValue{0.0f};  // colour, or x for floats; textures default to white
    // May differ between objects drawn together in one instanced draw (see ShaderDef::instanceValues).
    bool perInstance = false;
    // Read only by the part that switch i (of ShaderDef::switches) compiles in, so no matter while it is off.
    int onlyWithSwitch = -1;
};

enum class RenderQueue { Opaque, Transparent };

// A part of a shader compiled in only while a material's float property is non-zero (or, with `equals`,
// has that value), so materials pay only for what they use: `define` is set before the source then.
struct ShaderSwitch {
    std::string property;
    std::string define;
    std::optional<float> equals;
};

// Up to three values of one object in an instanced draw, worked out from its material and the light.
using InstanceValues =
    std::function<void(const Material&, const glm::vec3& lightColor, glm::vec4 (&values)[3])>;

// What a material's shader name stands for: sources, the properties it reads with their defaults, and how
// it blends.
struct ShaderDef {
    std::string name;
    std::string vertex, fragment;
    std::vector<ShaderProperty> properties;
    RenderQueue queue = RenderQueue::Opaque;
    bool cullBack = true;
    bool fogged = true;  // whether it takes the scene's fog (FOG is defined while fog is on)
    // sets every pixel of its faces (discards none), so what is behind them is hidden
    bool fillsFaces = true;
    std::vector<ShaderSwitch> switches;
    // Has a FLAT_FACES variant for meshes whose faces are flat (see Mesh::FlatFaces), defined for both of
    // its stages.
    bool flatFacesVariant = false;
    // Has a TRACED variant, in which the vertex stage places a quad over the outline of a mesh's exact
    // shape and the fragment stage finds the shape's surface for each pixel of it (see TracedShape): main
    // calls TRACE_SURFACE() first, which sets vNormal (unit), vUv, the fog and the depth, or discards a pixel
    // whose ray misses the shape. vTracedView is then the view from the camera to the surface.
    bool tracedVariant = false;
    // Sets the uniforms the shader derives from its material and the light, once per draw: a software
    // rasteriser repeats arithmetic on constants for every block of pixels, so none is left to the shader.
    std::function<void(const ShaderProgram&, const Material&, const glm::vec3& lightColor)> deriveUniforms;
    // Objects of one mesh whose materials differ only in perInstance properties are drawn in one instanced
    // draw. The INSTANCED variant then reads each object's model and normal matrices, and these up to three
    // values worked out from its material, from attributes (aInstance0..2 in the vertex stage, passed on
    // flat as vInstance0..2) where the plain variant reads uniforms.
    InstanceValues instanceValues;
};

// Makes a shader that materials can name. Register at start-up, before anything that names it loads: a
// material file naming a shader that is not there yet fails to load. A name already taken throws
// ShaderError, since renderers keep the programs they built from the first definition.
void RegisterShader(ShaderDef def);
// The definition with this name, the engine's own or registered, or null.
const ShaderDef* FindShaderDef(std::string_view name);
// Every definition: the engine's own, then the registered ones in the order they came.
const std::deque<ShaderDef>& ShaderDefs();

}  // namespace engine
