// Registers the render components by name and the loaders of materials (".mat") and images (".png").
#pragma once

namespace engine {

// Safe to call more than once.
void RegisterRenderComponents();

}  // namespace engine
