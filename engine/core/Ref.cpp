#include "engine/core/Ref.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace engine {

ObjectRef::ObjectRef(Object* object) {
    if (object == nullptr) return;
    scene_ = &object->GetScene();
    handle_ = object->GetHandle();
}

Object* ObjectRef::Get() const {
    return scene_ == nullptr ? nullptr : scene_->Get(handle_);
}

ComponentRefBase::ComponentRefBase(Component* c) {
    if (c == nullptr) return;
    scene_ = &c->GetScene();
    handle_ = c->GetHandle();
}

Component* ComponentRefBase::GetBase() const {
    return scene_ == nullptr ? nullptr : scene_->GetComponent(handle_);
}

}  // namespace engine
