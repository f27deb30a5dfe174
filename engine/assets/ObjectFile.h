// Scene and template files: JSON object trees read into ObjectDesc, with other templates included by path.
#pragma once

#include <string>
#include <vector>

#include "engine/core/ObjectDesc.h"

namespace engine {

// A scene file: {"objects": [ ...objects... ]}.
struct SceneDesc {
    std::vector<ObjectDesc> objects;
};

// An object is {"name", "tag", "active", "position", "euler", "scale", "components": [{"type", ...props}],
// "children": [...]}, all but the name optional; keys starting with "//" are comments. An entry
// {"prefab": "Prefabs/UI/Canvas", ...} stands for that template, with the name, tag, active flag and
// transform it gives replacing the template's, and its components and children added after the template's.
//
// Both throw ResourceParseError naming the file and position of a fault, and ResourceTypeError for a
// scene read as a template or the other way round.
ObjectDesc ParseTemplateFile(const std::string& file, const std::string& bytes);
SceneDesc ParseSceneFile(const std::string& file, const std::string& bytes);

}  // namespace engine
