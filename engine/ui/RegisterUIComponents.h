// Registers the UI components by name, the font loader (".ttf") and the UI's drawing after the scene.
#pragma once

namespace engine {

// Safe to call more than once.
void RegisterUIComponents();

}  // namespace engine
