// Typed handles to objects and components that can outlive them.
#pragma once

#include "engine/core/Handle.h"

namespace engine {

// A reference to a scene object; Get() is null once the object is destroyed.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(Object* object);  // NOLINT: implicit from a live object, like a pointer
    Object* Get() const;
    Object* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    Handle GetHandle() const { return handle_; }
    bool operator==(const ObjectRef& o) const { return scene_ == o.scene_ && handle_ == o.handle_; }

private:
    Scene* scene_ = nullptr;
    Handle handle_;
};

// A reference to a component of type T; Get() is null once the component (or its object) is destroyed.
class ComponentRefBase {
public:
    ComponentRefBase() = default;
    explicit ComponentRefBase(Component* c);
    Component* GetBase() const;
    Handle GetHandle() const { return handle_; }
    bool operator==(const ComponentRefBase& o) const { return scene_ == o.scene_ && handle_ == o.handle_; }

private:
    Scene* scene_ = nullptr;
    Handle handle_;
};

template <class T>
class Ref : public ComponentRefBase {
public:
    Ref() = default;
    Ref(T* c) : ComponentRefBase(c) {}  // NOLINT: implicit from a live component, like a pointer
    T* Get() const { return static_cast<T*>(GetBase()); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return GetBase() != nullptr; }
};

}  // namespace engine
