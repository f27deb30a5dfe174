// Draws the nav mesh's polygons over the scene while the scene's NavWorld shows its debug view.
#pragma once

namespace engine {

// Adds the overlay to every renderer; called once by RegisterNavComponents.
void AddNavDebugOverlay();

}  // namespace engine
