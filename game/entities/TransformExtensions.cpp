/*
 * Gathers tagged objects below a transform by walking its tree depth first, each object before its
 * own children.
 */
#include "game/entities/TransformExtensions.h"

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace {
void Collect(const engine::Transform& parent, std::string_view tag, std::vector<engine::Object*>& out) {
    for (engine::Transform* child : parent.Children()) {
        if (child->GetObject().CompareTag(tag)) out.push_back(&child->GetObject());
        // Runs for matches too, so tagged objects inside tagged ones are found.
        Collect(*child, tag, out);
    }
}
}  // namespace

// The parent itself is not tested; no match gives an empty list.
std::vector<engine::Object*> TransformExtensions::FindObjectsWithTag(const engine::Transform& parent,
                                                                     std::string_view tag) {
    std::vector<engine::Object*> out;
    Collect(parent, tag, out);
    return out;
}
