// A widget's rectangle: anchors in its parent's rectangle, a pivot, an anchored position and a size. It
// places the object's Transform in its parent's pixels, so a widget's world position is in screen pixels.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Canvas;

// A rectangle in a widget's own space: its lower-left corner and its size.
struct UIRect {
    glm::vec2 min{0.0f};
    glm::vec2 size{0.0f};
    glm::vec2 Max() const { return min + size; }
    bool Contains(glm::vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
};

class RectTransform : public Component {
public:
    // {"anchorMin":[0,0], "anchorMax":[1,1], "pivot":[0.5,0.5], "anchoredPosition":[0,0], "sizeDelta":[0,0]}
    void Load(const nlohmann::json& props) override;
    void Awake() override { Refresh(); }

    // Anchors are fractions of the parent's rectangle, (0,0) bottom left, (1,1) top right. Changing them
    // keeps the anchored position and size delta.
    glm::vec2 AnchorMin() const { return anchorMin_; }
    glm::vec2 AnchorMax() const { return anchorMax_; }
    void SetAnchorMin(glm::vec2 a);
    void SetAnchorMax(glm::vec2 a);
    glm::vec2 Pivot() const { return pivot_; }
    void SetPivot(glm::vec2 p);
    // The pivot's offset from the anchors' reference point, in the parent's pixels. It reads the Transform,
    // so moving the object (a tween, a world position) moves the anchored position too.
    glm::vec2 AnchoredPosition();
    void SetAnchoredPosition(glm::vec2 p);
    // The size minus the part the anchors span.
    glm::vec2 SizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(glm::vec2 s) { sizeDelta_ = s; }
    // The corners' offsets from their anchors.
    glm::vec2 OffsetMin();
    glm::vec2 OffsetMax();
    void SetOffsetMin(glm::vec2 v);
    void SetOffsetMax(glm::vec2 v);

    // The rectangle in the object's own space (the pivot at the origin).
    UIRect Rect();
    glm::vec2 Size() { return Rect().size; }
    // The four corners in screen pixels: bottom left, top left, top right, bottom right.
    void WorldCorners(glm::vec2 out[4]);
    // Whether a screen point lies inside the rectangle as drawn (scaled and turned with the object).
    bool ContainsScreenPoint(glm::vec2 p);

    // Brings the Transform in line with the parent's current rectangle (the engine does this every frame).
    void Refresh();
    // The same for a pass that walks the tree from the top: `parentRect` is the parent's rectangle as
    // this pass just placed it, or null to place the parents first. Returns this widget's rectangle.
    UIRect PlaceIn(const UIRect* parentRect);

private:
    RectTransform* ParentRect() const;
    Canvas* RootCanvasHere() const;
    // Looks up the parent's rectangle and the object's canvas again once the scene's make-up changed.
    void Resolve() const;
    UIRect Place();  // the parents first, then this widget
    // New anchors and pivot that keep the anchored position.
    void Reanchor(glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot);

    glm::vec2 anchorMin_{0.5f}, anchorMax_{0.5f}, pivot_{0.5f}, sizeDelta_{100.0f};
    glm::vec2 applied_{0.0f};  // the anchor reference last folded into the local position
    bool placed_ = false;
    mutable uint64_t resolvedVersion_ = 0;
    mutable RectTransform* parentRect_ = nullptr;
    mutable Canvas* canvas_ = nullptr;
};

}  // namespace engine
