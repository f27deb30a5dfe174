/*
 * References hold a scene pointer, a handle and the scene's life serial, and look the target up
 * again on each read, so they give null once the scene no longer resolves the handle.
 */
#include "engine/core/Ref.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace engine {

std::string RefMisuse(const char* kind, const std::type_info* type, const char* what) {
    std::string s(kind);
    if (type != nullptr) {
        s.append(1, '<').append(ReadableTypeName(*type)).append(1, '>');
    }
    s.append(": ").append(what);
    return s;
}

ObjectRef::ObjectRef(Object* object) {
    // A null object leaves scene_ null, which Get answers with null before any check.
    if (object == nullptr) return;
    scene_ = &object->GetScene();
    handle_ = object->GetHandle();
    sceneSerial_ = scene_->LifeSerial();
}

Object* ObjectRef::Get() const {
    if (scene_ == nullptr) return nullptr;
    // Must come before scene_ is dereferenced; the serial tells a new scene at the same address
    // from the one referred to.
    JL_CHECK(OwnerAlive(scene_, sceneSerial_),
             RefMisuse("engine::ObjectRef", nullptr, "read after its scene was destroyed"));
    return scene_->Get(handle_);
}

ComponentRefBase::ComponentRefBase(Component* c) {
    if (c == nullptr) return;
    scene_ = &c->GetScene();
    handle_ = c->GetHandle();
    sceneSerial_ = scene_->LifeSerial();
}

Component* ComponentRefBase::GetBase([[maybe_unused]] const std::type_info* type) const {
    if (scene_ == nullptr) return nullptr;
    JL_CHECK(OwnerAlive(scene_, sceneSerial_),
             RefMisuse("engine::Ref", type, "read after its scene was destroyed"));
    return scene_->GetComponent(handle_);
}

}  // namespace engine
