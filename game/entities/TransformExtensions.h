// Searches below a transform.
#pragma once

#include <string_view>
#include <vector>

namespace engine {
class Object;
class Transform;
}  // namespace engine

class TransformExtensions {
public:
    // Every object below `parent` (not `parent` itself) whose tag is exactly `tag`, depth first, each
    // before its own children, children in index order.
    static std::vector<engine::Object*> FindObjectsWithTag(const engine::Transform& parent,
                                                           std::string_view tag);
};
