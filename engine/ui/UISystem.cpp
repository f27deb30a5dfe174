#include "engine/ui/UISystem.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

UISystem::UISystem(Scene& scene) : scene_(scene) {
    // the input service must apply this frame's events before the UI reads them
    Input& input = scene.Service<Input>();
    scene.OnStage(Stage::Input, [this, &input] {
        Layout();
        HandlePointer(input.GetMouseButtonDown(0), input.GetMouseButtonUp(0), input.MousePosition());
    });
}

void UISystem::AddCanvas(Canvas& canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end())
        canvases_.push_back(&canvas);
}

void UISystem::RemoveCanvas(Canvas& canvas) {
    canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), &canvas), canvases_.end());
}

void UISystem::CollectCanvases(std::vector<Canvas*>& out) const {
    out.clear();
    for (Canvas* c : canvases_) {
        if (!c->IsActiveAndEnabled()) continue;
        // nested canvases draw as part of their parent's tree
        bool nested = false;
        for (Transform* p = c->GetTransform().Parent(); p != nullptr && !nested; p = p->Parent())
            nested = p->GetObject().GetComponent<Canvas>() != nullptr;
        if (!nested) out.push_back(c);
    }
    // sorting order, then creation order (slot order would follow which objects were freed before); an
    // insertion sort keeps this free of allocations
    const auto before = [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->GetObject().CreationSerial() < b->GetObject().CreationSerial();
    };
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t k = i; k > 0 && before(out[k], out[k - 1]); --k) std::swap(out[k], out[k - 1]);
}

std::vector<Canvas*> UISystem::Canvases() const {
    std::vector<Canvas*> out;
    CollectCanvases(out);
    return out;
}

namespace {
// Calls fn for each enabled graphic under t, in tree order (an object's own before its children's).
template <class Fn>
void ForEachGraphic(Transform& t, Fn&& fn) {
    Object& o = t.GetObject();
    if (!o.ActiveSelf()) return;
    o.ForEachComponent<Graphic>([&](Graphic& g) {
        if (g.Enabled()) fn(g);
    });
    for (Transform* c : t.Children()) ForEachGraphic(*c, fn);
}
}  // namespace

std::vector<Graphic*> UISystem::Graphics() const {
    std::vector<Graphic*> out;
    for (Canvas* c : Canvases()) ForEachGraphic(c->GetTransform(), [&](Graphic& g) { out.push_back(&g); });
    return out;
}

void UISystem::AddLayoutNodes(Transform& t, int32_t parent) {
    const auto self = static_cast<int32_t>(nodes_.size());
    nodes_.push_back({&t.GetObject(), t.GetObject().GetComponent<RectTransform>(), 0, parent});
    for (Transform* c : t.Children()) AddLayoutNodes(*c, self);
    nodes_[static_cast<size_t>(self)].end = static_cast<uint32_t>(nodes_.size());
}

void UISystem::RebuildLayoutNodes() {
    nodes_.clear();
    for (Canvas* c : shown_) AddLayoutNodes(c->GetTransform(), -1);
    rects_.resize(nodes_.size());
    laidOut_ = shown_;
    laidOutVersion_ = scene_.StructureVersion();
}

void UISystem::Layout() {
    CollectCanvases(shown_);
    if (shown_ != laidOut_ || scene_.StructureVersion() != laidOutVersion_) RebuildLayoutNodes();
    // Parents come before their children, so each widget is placed in the rectangle its parent has
    // just been given; an inactive object takes its whole subtree out of the pass.
    for (size_t i = 0; i < nodes_.size();) {
        const LayoutNode& n = nodes_[i];
        if (!n.object->ActiveSelf()) {
            i = n.end;
            continue;
        }
        if (n.rect != nullptr) {
            const bool placedParent = n.parent >= 0 && nodes_[static_cast<size_t>(n.parent)].rect != nullptr;
            rects_[i] = n.rect->PlaceIn(placedParent ? &rects_[static_cast<size_t>(n.parent)] : nullptr);
        }
        ++i;
    }
}

namespace {
// The walk of Graphics() backwards (topmost first), stopping at the first graphic that catches the
// point; no list is built, so a press allocates nothing.
Graphic* HitIn(Transform& t, glm::vec2 p) {
    Object& o = t.GetObject();
    if (!o.ActiveSelf()) return nullptr;
    const std::vector<Transform*>& children = t.Children();
    for (size_t i = children.size(); i-- > 0;)
        if (Graphic* g = HitIn(*children[i], p)) return g;
    const auto& components = o.Components();
    for (size_t i = components.size(); i-- > 0;) {
        auto* g = dynamic_cast<Graphic*>(components[i].get());
        if (g == nullptr || !g->IsActiveAndEnabled() || !g->raycastTarget) continue;
        if (RectTransform* rt = g->Rect(); rt != nullptr && rt->ContainsScreenPoint(p)) return g;
    }
    return nullptr;
}
}  // namespace

Graphic* UISystem::Raycast(glm::vec2 p) const {
    CollectCanvases(raycastCanvases_);
    for (size_t i = raycastCanvases_.size(); i-- > 0;)
        if (Graphic* g = HitIn(raycastCanvases_[i]->GetTransform(), p)) return g;
    return nullptr;
}

Button* UISystem::ButtonAt(glm::vec2 p) const {
    Graphic* g = Raycast(p);
    for (Transform* t = g != nullptr ? &g->GetTransform() : nullptr; t != nullptr; t = t->Parent())
        if (Button* b = t->GetObject().GetComponent<Button>(); b != nullptr && b->IsActiveAndEnabled())
            return b;
    return nullptr;
}

void UISystem::HandlePointer(bool pressed, bool released, glm::vec2 position) {
    if (pressed) {
        if (Button* old = pressed_.Get()) old->SetPressed(false);
        Button* b = ButtonAt(position);
        pressed_ = b != nullptr && b->Interactable() ? b : nullptr;
        if (Button* now = pressed_.Get()) now->SetPressed(true);
    }
    if (released) {
        Button* b = pressed_.Get();
        pressed_ = nullptr;
        if (b != nullptr) {
            b->SetPressed(false);
            if (ButtonAt(position) == b) b->Click();
        }
    }
}

void UISystem::Draw(Renderer& renderer, glm::ivec2 size) {
    Layout();
    batch_.Begin();
    // the canvases Layout() has just shown, walked without building a list of their graphics
    for (Canvas* c : shown_) ForEachGraphic(c->GetTransform(), [&](Graphic& g) { g.Draw(batch_); });
    batch_.Flush(renderer, size);
    renderer.MutableStats().drawCalls += batch_.LastDrawCalls();
}

}  // namespace engine
