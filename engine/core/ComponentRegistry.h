// Builds components by type name, and holds each type's creation order.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "engine/core/Object.h"

namespace engine {

// Raised when a file names a component type that nobody registered.
class UnknownComponentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ComponentRegistry {
public:
    using Factory = std::function<Component&(Object&)>;

    // Registers T under `name`; a lower creationOrder is created (awoken) first when a file is loaded.
    template <class T>
    static void Register(const std::string& name, int creationOrder = 0) {
        Entry e;
        e.factory = [](Object& o) -> Component& { return o.AddComponent<T>(); };
        e.order = creationOrder;
        Entries()[name] = std::move(e);
        Orders()[std::type_index(typeid(T))] = creationOrder;
    }
    // Sets the creation order of a type without a factory (components added by code).
    template <class T>
    static void SetCreationOrder(int order) {
        Orders()[std::type_index(typeid(T))] = order;
    }
    static bool Has(std::string_view name) { return Entries().count(std::string(name)) != 0; }
    // Throws UnknownComponentError for a name nobody registered.
    static Component& Create(std::string_view name, Object& object);
    static int CreationOrderOf(std::type_index type);

private:
    struct Entry {
        Factory factory;
        int order = 0;
    };
    static std::unordered_map<std::string, Entry>& Entries();
    static std::unordered_map<std::type_index, int>& Orders();
};

}  // namespace engine
