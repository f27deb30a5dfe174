// The stages every mesh shader shares, for the shaders a game registers as well as the engine's own, and
// the engine's own shaders: "Unlit" (a texture times a colour) and "Sky" (a gradient behind everything).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Shader.h"

namespace engine {

// The vertex stage of a mesh shader: skinning (SKINNED), fog (FOG), the normal and the view
// direction for the fragment stage (and, with GLOSS on a smooth mesh, vHalfScale for a highlight).
// `faceLighting` goes in before its main; a shader with a flat-faced variant declares there, under
// FLAT_FACES, its own flat outputs and `void LightFace(vec3 normal)`, which the stage calls at every corner
// with the face's unit normal in world space. Both stages can read uToLight, the unit vector towards the
// light.
std::string MeshVertexStage(std::string_view faceLighting = {});

// The fragment stage of a mesh shader: the interpolated inputs (vView, vNormal, vUv), `fragColor`, the
// light and fog uniforms and `vec3 ApplyFog(vec3)`, then `main`, the shader's own part.
std::string MeshFragmentStage(std::string_view main);

// The instance values of a shader whose objects drawn together differ only in one colour: it goes to
// vInstance0, where the INSTANCED variant reads it in place of the uniform.
InstanceValues OneColorPerInstance(std::string property);

// Marks the properties that only the part a switch (by its define) compiles in reads: objects whose
// materials differ in them are drawn together while the switch is off.
void ReadOnlyWith(ShaderDef& def, std::string_view define,
                  std::initializer_list<std::string_view> properties);

std::vector<ShaderDef> EngineShaderDefs();

}  // namespace engine
