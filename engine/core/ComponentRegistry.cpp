/*
 * Keeps factories by component name and creation orders by C++ type, and builds a component by
 * running the factory found under its name.
 */
#include "engine/core/ComponentRegistry.h"

namespace engine {

std::unordered_map<std::string, ComponentRegistry::Entry>& ComponentRegistry::Entries() {
    // Built on first use, so registration during static initialisation finds a ready table.
    static std::unordered_map<std::string, Entry> entries;
    return entries;
}

std::unordered_map<std::type_index, int>& ComponentRegistry::Orders() {
    static std::unordered_map<std::type_index, int> orders;
    return orders;
}

Component& ComponentRegistry::Create(std::string_view name, Object& object) {
    auto it = Entries().find(std::string(name));
    if (it == Entries().end())
        throw UnknownComponentError("unknown component type \"" + std::string(name) + "\" on object \"" +
                                    object.Name() + "\"");
    return it->second.factory(object);
}

int ComponentRegistry::CreationOrderOf(std::type_index type) {
    auto it = Orders().find(type);
    // An unlisted type gets 0, the same as Register's default.
    return it == Orders().end() ? 0 : it->second;
}

}  // namespace engine
