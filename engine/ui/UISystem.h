// The scene's UI service: lays the widgets out every frame, turns pointer presses into button clicks, and
// draws every canvas above the 3D scene in tree order.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"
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

    // Places every widget of the shown canvases against its parent's rectangle, top down.
    void Layout();
    // Canvases tell the system when they start and stop taking part.
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    // Presses and releases of the primary pointer for this frame (the Input stage does this).
    void HandlePointer(bool pressed, bool released, glm::vec2 position);
    void Draw(Renderer& renderer, glm::ivec2 size);
    const UIBatch& Batch() const { return batch_; }

private:
    // One object under a shown canvas, in tree order; `end` is the index after its subtree.
    struct LayoutNode {
        Object* object;
        RectTransform* rect;
        uint32_t end;
        int32_t parent;
    };
    void CollectCanvases(std::vector<Canvas*>& out) const;
    void RebuildLayoutNodes();
    void AddLayoutNodes(Transform& t, int32_t parent);

    Scene& scene_;
    std::vector<Canvas*> canvases_;  // enabled on active objects, in no particular order
    // The layout pass's flattened trees, kept while the canvases shown and the scene's make-up stay.
    std::vector<Canvas*> shown_, laidOut_;
    uint64_t laidOutVersion_ = 0;
    std::vector<LayoutNode> nodes_;
    std::vector<UIRect> rects_;
    mutable std::vector<Canvas*> raycastCanvases_;
    Ref<Button> pressed_;
    UIBatch batch_;
};

}  // namespace engine
