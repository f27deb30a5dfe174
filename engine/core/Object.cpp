/*
 * Keeps an object's own state and passes changes of activity, components and hierarchy on to its
 * scene, which runs the callbacks they call for.
 */
#include "engine/core/Object.h"

#include "engine/core/Scene.h"

namespace engine {

Object::Object(Scene& scene, std::string name) : scene_(scene), name_(std::move(name)), transform_(*this) {}

Object::~Object() = default;

bool Object::ActiveInHierarchy() const {
    for (const Transform* t = &transform_; t != nullptr; t = t->Parent())
        if (!t->GetObject().activeSelf_) return false;
    return true;
}

void Object::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    scene_.OnActivityChanged(*this);
}

Component& Object::Attach(std::unique_ptr<Component> c, uint32_t hooks, std::type_index type) {
    Component& ref = *c;
    // Owner and list entry must be set before registration, which may run the component's Awake at
    // once.
    ref.object_ = this;
    components_.push_back(std::move(c));
    scene_.RegisterComponent(ref, hooks, type);
    return ref;
}

void Object::OnHierarchyChanged() {
    scene_.NoteStructureChanged();
    scene_.OnActivityChanged(*this);
}

}  // namespace engine
