// A flat quad cut down to the part where its texture can show: for round sprites (soft shadows, blobs)
// whose transparent corners would otherwise be shaded for nothing.
#pragma once

#include <memory>

#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine {

// The built-in Quad's shape (XZ plane, facing up, the same texture coordinates) trimmed to the smallest
// octagon, with sides along the axes and the diagonals, that holds every point where linear filtering of
// `texture` gives an alpha above zero: drawn blended, it leaves the very picture the whole quad leaves.
// Null for a wholly transparent texture or a single-channel one.
std::shared_ptr<Mesh> TrimmedQuad(const Texture& texture);

}  // namespace engine
