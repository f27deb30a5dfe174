/*
 * Turns anchors, pivot and size delta into a local position on the object's Transform and a
 * rectangle whose origin is the pivot. Place climbs through the parents to the topmost rectangle
 * and works back down, with PlaceIn doing the arithmetic for one widget. The position itself lives
 * in the Transform: applied_ records how much of it came from the anchors, and the rest is the
 * anchored position. Code that needs a position refreshes first, so it follows changes higher up.
 */
#include "engine/ui/RectTransform.h"

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/JsonMath.h"
#include "engine/ui/Canvas.h"

namespace engine {

void RectTransform::Load(const nlohmann::json& p) {
    anchorMin_ = ReadOr(p, "anchorMin", anchorMin_, ReadVec2);
    anchorMax_ = ReadOr(p, "anchorMax", anchorMax_, ReadVec2);
    pivot_ = ReadOr(p, "pivot", pivot_, ReadVec2);
    sizeDelta_ = ReadOr(p, "sizeDelta", sizeDelta_, ReadVec2);
    // parents are built before their children, so the parent's rectangle is known already
    Refresh();
    // A missing position falls back to zero, while the fields above fall back to their current
    // values.
    SetAnchoredPosition(ReadOr(p, "anchoredPosition", glm::vec2(0.0f), ReadVec2));
}

// Both lookups are cached against the scene's structure version, so repeated calls cost one
// comparison. The cached pointers are good only as long as that version changes whenever a parent
// or one of these components does.
void RectTransform::Resolve() const {
    const uint64_t version = GetScene().StructureVersion();
    if (version == resolvedVersion_) return;
    resolvedVersion_ = version;
    Transform* parent = GetTransform().Parent();
    // Only the direct parent is asked. A plain object between two widgets makes the lower one a
    // top rectangle.
    parentRect_ = parent != nullptr ? parent->GetObject().GetComponent<RectTransform>() : nullptr;
    canvas_ = GetObject().GetComponent<Canvas>();
}

RectTransform* RectTransform::ParentRect() const {
    Resolve();
    return parentRect_;
}

// A canvas nested under another rectangle yields null here and is laid out like an ordinary
// widget.
Canvas* RectTransform::RootCanvasHere() const {
    Resolve();
    return parentRect_ == nullptr ? canvas_ : nullptr;
}

UIRect RectTransform::Rect() {
    glm::vec2 size;
    if (Canvas* c = RootCanvasHere()) {
        size = c->ReferenceSize();
    } else {
        RectTransform* parent = ParentRect();
        const glm::vec2 parentSize = parent != nullptr ? parent->Rect().size : glm::vec2(0.0f);
        // With a parent 800 wide, anchors at 0.25 and 0.75 and a size delta of -20, the width is
        // 800 * 0.5 - 20 = 380. A centred pivot then puts min.x at -190.
        size = parentSize * (anchorMax_ - anchorMin_) + sizeDelta_;
    }
    return {-pivot_ * size, size};
}

void RectTransform::Refresh() {
    Place();
}

UIRect RectTransform::Place() {
    if (RootCanvasHere() != nullptr) return PlaceIn(nullptr);
    RectTransform* parent = ParentRect();
    if (parent == nullptr) return PlaceIn(nullptr);
    // The parent's fresh rectangle is handed down, so PlaceIn need not climb the chain again.
    const UIRect pr = parent->Place();
    return PlaceIn(&pr);
}

UIRect RectTransform::PlaceIn(const UIRect* parentRect) {
    Transform& t = GetTransform();
    if (parentRect == nullptr) {
        if (Canvas* c = RootCanvasHere()) {
            // a root canvas covers the screen: centred, scaled from reference pixels to screen pixels
            const glm::vec2 screen = c->ScreenSize();
            const float s = c->ScaleFactor();
            // Each placement centres the pivot again, so a root canvas keeps no other pivot.
            pivot_ = glm::vec2(0.5f);
            t.SetPosition({screen.x * 0.5f, screen.y * 0.5f, 0.0f});
            t.SetLocalScale(glm::vec3(s, s, 1.0f));
            placed_ = true;
            const glm::vec2 size = c->ReferenceSize();
            return {-pivot_ * size, size};
        }
        // Place computes the parent's rectangle and comes back with a non-null pointer, so this
        // detour happens once.
        if (ParentRect() != nullptr) return Place();
    }
    // the anchors' reference point in the parent's space
    glm::vec2 ref(0.0f), parentSize(0.0f);
    if (parentRect != nullptr) {
        // A parent from -400 with width 800, anchors 0 and 1 and pivot 0.25 gives -400 + 800 *
        // 0.25 = -200. When both anchors are equal the pivot drops out.
        ref = parentRect->min + parentRect->size * (anchorMin_ + (anchorMax_ - anchorMin_) * pivot_);
        parentSize = parentRect->size;
    }
    // Only the change of reference is added, so an offset written straight to the Transform
    // survives. If the reference goes from -400 to -300, a local x of -350 becomes -250 and the
    // anchored position stays 50.
    if (!placed_ || ref != applied_) {
        glm::vec3 lp = t.LocalPosition();
        lp.x += ref.x - applied_.x;
        lp.y += ref.y - applied_.y;
        t.SetLocalPosition(lp);
        applied_ = ref;
        placed_ = true;
    }
    const glm::vec2 size = parentSize * (anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_ * size, size};
}

glm::vec2 RectTransform::AnchoredPosition() {
    Refresh();
    return glm::vec2(GetTransform().LocalPosition()) - applied_;
}

void RectTransform::SetAnchoredPosition(glm::vec2 p) {
    // Without this, the new position would rest on an old reference until the next placement.
    Refresh();
    glm::vec3 lp = GetTransform().LocalPosition();
    lp.x = applied_.x + p.x;
    lp.y = applied_.y + p.y;
    GetTransform().SetLocalPosition(lp);
}

void RectTransform::SetAnchorMin(glm::vec2 a) {
    Reanchor(a, anchorMax_, pivot_);
}

void RectTransform::SetAnchorMax(glm::vec2 a) {
    Reanchor(anchorMin_, a, pivot_);
}

void RectTransform::SetPivot(glm::vec2 p) {
    Reanchor(anchorMin_, anchorMax_, p);
}

void RectTransform::Reanchor(glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot) {
    if (RootCanvasHere() != nullptr) {
        const glm::vec2 ap = AnchoredPosition();
        anchorMin_ = anchorMin;
        anchorMax_ = anchorMax;
        pivot_ = pivot;
        SetAnchoredPosition(ap);
        return;
    }
    // The parents are placed once: changing this widget's anchors moves nothing above it. (A slider
    // moves its fill's anchor every physics step.)
    UIRect parentRect;
    RectTransform* parent = ParentRect();
    if (parent != nullptr) parentRect = parent->Place();
    const UIRect* placed = parent != nullptr ? &parentRect : nullptr;
    // Placing under the old anchors first brings applied_ up to date, so the offset read below is
    // the true one.
    PlaceIn(placed);
    Transform& t = GetTransform();
    const glm::vec2 ap = glm::vec2(t.LocalPosition()) - applied_;
    anchorMin_ = anchorMin;
    anchorMax_ = anchorMax;
    pivot_ = pivot;
    // Now applied_ becomes the new reference and the saved offset goes on top of it.
    PlaceIn(placed);
    glm::vec3 lp = t.LocalPosition();
    lp.x = applied_.x + ap.x;
    lp.y = applied_.y + ap.y;
    t.SetLocalPosition(lp);
}

glm::vec2 RectTransform::OffsetMin() {
    return AnchoredPosition() - sizeDelta_ * pivot_;
}
glm::vec2 RectTransform::OffsetMax() {
    return AnchoredPosition() + sizeDelta_ * (glm::vec2(1.0f) - pivot_);
}

void RectTransform::SetOffsetMin(glm::vec2 v) {
    // The opposite corner is read before sizeDelta_ changes, because it depends on it. With
    // offsets -20 and 80 and a centred pivot, setting the minimum to 0 gives size delta 80 and
    // position 40, and the maximum stays 80.
    const glm::vec2 max = OffsetMax();
    sizeDelta_ = max - v;
    SetAnchoredPosition(v + sizeDelta_ * pivot_);
}

void RectTransform::SetOffsetMax(glm::vec2 v) {
    const glm::vec2 min = OffsetMin();
    sizeDelta_ = v - min;
    SetAnchoredPosition(min + sizeDelta_ * pivot_);
}

void RectTransform::WorldCorners(glm::vec2 out[4]) {
    Refresh();
    const UIRect r = Rect();
    const glm::mat4 m = GetTransform().LocalToWorld();
    const glm::vec2 local[4] = {r.min, {r.min.x, r.Max().y}, r.Max(), {r.Max().x, r.min.y}};
    for (int i = 0; i < 4; ++i) out[i] = glm::vec2(m * glm::vec4(local[i], 0.0f, 1.0f));
}

bool RectTransform::ContainsScreenPoint(glm::vec2 p) {
    Refresh();
    const glm::mat4 m = GetTransform().LocalToWorld();
    // A matrix with no area has no usable inverse, so such a widget contains no point.
    if (std::abs(glm::determinant(glm::mat2(m))) < 1e-12f) return false;  // scaled to nothing
    // the widget's plane is z = 0 of its own space: solve for the point there
    const glm::mat4 inv = glm::inverse(m);
    const glm::vec3 local = glm::vec3(inv * glm::vec4(p, GetTransform().Position().z, 1.0f));
    return Rect().Contains(glm::vec2(local));
}

}  // namespace engine
