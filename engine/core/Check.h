// Checks of the engine's usage rules (handles used after their owner, an empty reference dereferenced)
// that debug and sanitizer builds make loudly, naming the type, and release builds skip.
#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>

#if defined(JL_CHECKED) || !defined(NDEBUG)
#define JL_CHECKS 1
#else
#define JL_CHECKS 0
#endif

namespace engine {

// Prints "<what>" with where the check sits and aborts.
[[noreturn]] void CheckFailed(const std::string& what, const char* file, int line);
// A type's readable name ("SceneManager", "engine::Rigidbody").
std::string ReadableTypeName(const std::type_info& type);

// Owners that handles point into (scenes, tween pools) say when they are born and when they die, so a
// checked build can tell a handle whose owner is gone from one whose owner lives. Each birth has its own
// serial, so an owner built later at the same address does not pass for the one that died. Unchecked
// builds keep no list: Born returns 0 and Alive is not asked.
uint32_t OwnerBorn(const void* owner);
void OwnerDied(const void* owner);
bool OwnerAlive(const void* owner, uint32_t serial);

}  // namespace engine

// Fails the check with `what` (any expression that makes a std::string) unless `cond` holds.
#define JL_CHECK(cond, what)                                              \
    do {                                                                  \
        if constexpr (JL_CHECKS) {                                        \
            if (!(cond)) ::engine::CheckFailed(what, __FILE__, __LINE__); \
        }                                                                 \
    } while (false)
