// Typed handles to objects and components that can outlive them.
//
// Lifetime rule: a reference may outlive what it names (it then reads as empty), but not its scene. Use
// references only while their scene exists; debug and sanitizer builds stop with the reference's type
// when one is read after its scene was destroyed, and when `->` or `*` is used on an empty one (test
// with `if (ref)` or `Get() != nullptr` where the object may be missing).
#pragma once

#include <string>
#include <typeinfo>

#include "engine/core/Check.h"
#include "engine/core/Handle.h"

namespace engine {

// What the checks say about a reference of the named type.
std::string RefMisuse(const char* kind, const std::type_info* type, const char* what);

// A reference to a scene object; Get() is null once the object is destroyed.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(Object* object);  // NOLINT: implicit from a live object, like a pointer
    Object* Get() const;
    Object* operator->() const {
        Object* o = Get();
        JL_CHECK(o != nullptr, RefMisuse("engine::ObjectRef", nullptr, "-> on an empty reference"));
        return o;
    }
    explicit operator bool() const { return Get() != nullptr; }
    Handle GetHandle() const { return handle_; }
    bool operator==(const ObjectRef& o) const { return scene_ == o.scene_ && handle_ == o.handle_; }

private:
    Scene* scene_ = nullptr;
    Handle handle_;
    uint32_t sceneSerial_ = 0;  // checked builds: which birth of the scene at scene_
};

// A reference to a component of type T; Get() is null once the component (or its object) is destroyed.
class ComponentRefBase {
public:
    ComponentRefBase() = default;
    explicit ComponentRefBase(Component* c);
    // `type` names the reference in the checks' messages.
    Component* GetBase(const std::type_info* type = nullptr) const;
    Handle GetHandle() const { return handle_; }
    bool operator==(const ComponentRefBase& o) const { return scene_ == o.scene_ && handle_ == o.handle_; }

private:
    Scene* scene_ = nullptr;
    Handle handle_;
    uint32_t sceneSerial_ = 0;
};

template <class T>
class Ref : public ComponentRefBase {
public:
    Ref() = default;
    Ref(T* c) : ComponentRefBase(c) {}  // NOLINT: implicit from a live component, like a pointer
    T* Get() const { return static_cast<T*>(GetBase(&typeid(T))); }
    T* operator->() const { return NotEmpty("->"); }
    T& operator*() const { return *NotEmpty("*"); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    T* NotEmpty(const char* op) const {
        T* c = Get();
        JL_CHECK(c != nullptr,
                 RefMisuse("engine::Ref", &typeid(T), (std::string(op) + " on an empty reference").c_str()));
        return c;
    }
};

}  // namespace engine
