/*
 * Reduces objects, transforms, components and references to a kind and a handle, then resolves
 * that handle against a scene on request. No pointer is kept, so each answer reflects what the
 * scene holds at the time of the call. Null sources leave the kind at None, which names nothing.
 */
#include "engine/tween/TweenTarget.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {

TweenTarget::TweenTarget(const Object* object) {
    if (object == nullptr) return;
    handle_ = object->GetHandle();
    kind_ = Kind::Object;
}
TweenTarget::TweenTarget(const Object& object) : TweenTarget(&object) {}
// Stored as the owning object, so a target made from a transform compares equal to one made from
// its object.
TweenTarget::TweenTarget(const Transform& transform) : TweenTarget(&transform.GetObject()) {}
TweenTarget::TweenTarget(const Component* component) {
    if (component == nullptr) return;
    handle_ = component->GetHandle();
    kind_ = Kind::Component;
}
TweenTarget::TweenTarget(const Component& component) : TweenTarget(&component) {}
TweenTarget::TweenTarget(const ObjectRef& object) {
    // Only an unset handle gives an empty target. A set handle is stored without a look-up, so a
    // reference to something already destroyed reads as dead, not as ownerless.
    if (!object.GetHandle()) return;
    handle_ = object.GetHandle();
    kind_ = Kind::Object;
}
TweenTarget::TweenTarget(const ComponentRefBase& component) {
    if (!component.GetHandle()) return;
    handle_ = component.GetHandle();
    kind_ = Kind::Component;
}

bool TweenTarget::Alive(const Scene& scene) const {
    switch (kind_) {
        case Kind::None:
            return true;
        case Kind::Object:
            return scene.Get(handle_) != nullptr;
        case Kind::Component:
            return scene.GetComponent(handle_) != nullptr;
    }
    return false;
}

Object* TweenTarget::GetObject(const Scene& scene) const {
    if (kind_ == Kind::Object) return scene.Get(handle_);
    if (kind_ == Kind::Component)
        if (Component* c = scene.GetComponent(handle_)) return &c->GetObject();
    return nullptr;
}

Component* TweenTarget::GetComponent(const Scene& scene) const {
    return kind_ == Kind::Component ? scene.GetComponent(handle_) : nullptr;
}

}  // namespace engine
