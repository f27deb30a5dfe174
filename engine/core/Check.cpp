/*
 * Ends the process with a located message when a check fails, makes type names readable, and keeps
 * a table of live owners. OwnerBorn lists an address under a new serial, OwnerDied removes it, and
 * OwnerAlive accepts a handle only if its address is still listed with the same serial.
 */
#include "engine/core/Check.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>

namespace engine {

void CheckFailed(const std::string& what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: %s\n", file, line, what.c_str());
    std::fflush(stderr);
    std::abort();
}

std::string ReadableTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns malloc memory, so free must release it.
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

namespace {
// Owners live on the main thread only, like everything else of a scene.
std::unordered_map<const void*, uint32_t>& LiveOwners() {
    static std::unordered_map<const void*, uint32_t> owners;
    return owners;
}
uint32_t lastSerial = 0;
}  // namespace

uint32_t OwnerBorn(const void* owner) {
    if constexpr (!JL_CHECKS) return 0;
    // Serial 0 is skipped on wrap-around, since unchecked builds return it.
    lastSerial = lastSerial + 1 == 0 ? 1 : lastSerial + 1;
    LiveOwners()[owner] = lastSerial;
    return lastSerial;
}

void OwnerDied(const void* owner) {
    if constexpr (JL_CHECKS) LiveOwners().erase(owner);
}

bool OwnerAlive(const void* owner, uint32_t serial) {
    const auto it = LiveOwners().find(owner);
    return it != LiveOwners().end() && it->second == serial;
}

}  // namespace engine
