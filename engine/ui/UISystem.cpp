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

std::vector<Canvas*> UISystem::Canvases() const {
    std::vector<Canvas*> out;
    for (Object* o : scene_.Objects()) {
        if (!o->ActiveInHierarchy()) continue;
        // nested canvases draw as part of their parent's tree
        Transform* p = o->GetTransform().Parent();
        bool nested = false;
        for (; p != nullptr && !nested; p = p->Parent())
            nested = p->GetObject().GetComponent<Canvas>() != nullptr;
        if (nested) continue;
        if (Canvas* c = o->GetComponent<Canvas>(); c != nullptr && c->Enabled()) out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

namespace {
void Collect(Transform& t, std::vector<Graphic*>& out) {
    Object& o = t.GetObject();
    if (!o.ActiveSelf()) return;
    for (Graphic* g : o.GetComponents<Graphic>())
        if (g->Enabled()) out.push_back(g);
    for (Transform* c : t.Children()) Collect(*c, out);
}
void LayoutTree(Transform& t) {
    if (!t.GetObject().ActiveSelf()) return;
    if (RectTransform* rt = t.GetObject().GetComponent<RectTransform>()) rt->Refresh();
    for (Transform* c : t.Children()) LayoutTree(*c);
}
}  // namespace

std::vector<Graphic*> UISystem::Graphics() const {
    std::vector<Graphic*> out;
    for (Canvas* c : Canvases()) Collect(c->GetTransform(), out);
    return out;
}

void UISystem::Layout() {
    for (Canvas* c : Canvases()) LayoutTree(c->GetTransform());
}

Graphic* UISystem::Raycast(glm::vec2 p) const {
    const std::vector<Graphic*> all = Graphics();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        Graphic* g = *it;
        if (!g->raycastTarget) continue;
        if (RectTransform* rt = g->Rect(); rt != nullptr && rt->ContainsScreenPoint(p)) return g;
    }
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
    for (Graphic* g : Graphics()) g->Draw(batch_);
    batch_.Flush(renderer, size);
    renderer.MutableStats().drawCalls += batch_.LastDrawCalls();
}

}  // namespace engine
