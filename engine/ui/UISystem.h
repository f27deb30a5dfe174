// The scene's UI service: lays the widgets out every frame, turns pointer presses into button clicks, and
// draws every canvas above the 3D scene in tree order.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/ui/UIBatch.h"

namespace engine {

class Button;
class Canvas;
class Graphic;
class Renderer;

class UISystem : public SceneService {
public:
    // Created by the first canvas; reads the scene's Input service each frame.
    explicit UISystem(Scene& scene);

    // Canvases in drawing order (sorting order, then scene order), and their graphics in tree order.
    std::vector<Canvas*> Canvases() const;
    std::vector<Graphic*> Graphics() const;
    // The topmost graphic under a screen point that catches the pointer, or null.
    Graphic* Raycast(glm::vec2 screenPoint) const;
    // The button a press at this point goes to: the first one on the hit graphic or its ancestors.
    Button* ButtonAt(glm::vec2 screenPoint) const;

    void Layout();
    // Presses and releases of the primary pointer for this frame (the Input stage does this).
    void HandlePointer(bool pressed, bool released, glm::vec2 position);
    void Draw(Renderer& renderer, glm::ivec2 size);
    const UIBatch& Batch() const { return batch_; }

private:
    Scene& scene_;
    Ref<Button> pressed_;
    UIBatch batch_;
};

}  // namespace engine
