// A material file (".mat"): the shader's name and the colour, float and texture properties it sets.
#pragma once

#include <glm/glm.hpp>
#include <map>
#include <string>
#include <utility>

namespace engine {

// {"shader": "Unlit", "colors": {"_Color": [r, g, b, a]}, "floats": {"_Glossiness": 0.5},
//  "textures": {"_MainTex": "Sprites/Dot"}}; a colour may leave out alpha (1).
struct MaterialDesc {
    std::string shader;
    std::map<std::string, glm::vec4> colors;
    std::map<std::string, float> floats;
    std::map<std::string, std::string> textures;  // resource paths
    // Where the file names each texture, so that a texture that will not load is reported there.
    std::map<std::string, std::pair<int, int>> texturePlaces;  // line and column
};

// Throws ResourceParseError naming the file and position of a fault.
MaterialDesc ParseMaterialFile(const std::string& file, const std::string& bytes);

}  // namespace engine
