// Making tweens: of floats, vectors and colours through a getter and setter, of transforms, counters and
// sequences; and controlling them by id or target. Every tween lives in its scene's TweenManager.
//
//   engine::TweenMoveY(ball, 15.0f, 0.3735f).SetEase(engine::Ease::OutCubic).SetLoops(-1,
//   engine::LoopType::Yoyo); engine::Tweens::Kill(scene, "popTextSeq");
#pragma once

#include <climits>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/core/Scene.h"
#include "engine/tween/InplaceFunction.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenTarget.h"

namespace engine {

class Scene;
class Transform;

// Getter and setter types for code that keeps them; the creators below take any callable.
using FloatGetter = InplaceFunction<float()>;
using FloatSetter = InplaceFunction<void(float)>;
using Vec3Getter = InplaceFunction<glm::vec3()>;
using Vec3Setter = InplaceFunction<void(const glm::vec3&)>;
using ColorGetter = InplaceFunction<glm::vec4()>;
using ColorSetter = InplaceFunction<void(const glm::vec4&)>;
using IntSetter = InplaceFunction<void(int)>;

namespace tween_detail {
template <class F>
bool IsEmpty(const F& f) {
    if constexpr (std::is_null_pointer_v<F>) {
        return true;
    } else if constexpr (requires { f == nullptr; }) {
        return f == nullptr;
    } else {
        return false;
    }
}
// Wraps a callable so the pool sees one signature; the callable itself is stored inside the wrapper,
// so a lambda capturing a pointer or two needs no heap.
template <class F, class Wrap>
auto Wrapped(F&& f, Wrap wrap) {
    using Fn = std::invoke_result_t<Wrap, std::decay_t<F>>;
    if constexpr (std::is_null_pointer_v<std::decay_t<F>>) {
        return Fn{};
    } else {
        if (IsEmpty(f)) return Fn{};
        return wrap(std::forward<F>(f));
    }
}
// A colour read and written whole; `kind` says whether all of it is tweened or only its alpha.
template <class Get, class Set>
Tween ColorTween(Scene& scene, TweenTarget owner, Get&& get, Set&& set, const glm::vec4& to, float duration,
                 TweenManager::Kind kind) {
    using M = TweenManager;
    return scene.Service<M>().CreateValue(
        owner,
        Wrapped(
            std::forward<Get>(get),
            [](auto g) -> M::ValueGetter { return [g = std::move(g)]() mutable { return glm::vec4(g()); }; }),
        Wrapped(std::forward<Set>(set),
                [](auto f) -> M::ValueSetter {
                    return [f = std::move(f)](const glm::vec4& v) mutable { f(v); };
                }),
        to, duration, kind);
}
}  // namespace tween_detail

// A value read and written through a getter and setter. `owner` is the target: when it is destroyed the
// tween ends silently; pass the component or object whose value it is (the component for a widget's fade,
// a material's colour, a source's volume). The start value is read by the getter when the tween starts
// (a null getter starts from zero).
template <class Get, class Set>
Tween TweenFloat(Scene& scene, TweenTarget owner, Get&& get, Set&& set, float to, float duration) {
    using M = TweenManager;
    return scene.Service<M>().CreateValue(
        owner,
        tween_detail::Wrapped(std::forward<Get>(get),
                              [](auto g) -> M::ValueGetter {
                                  return [g = std::move(g)]() mutable {
                                      return glm::vec4(g(), 0.0f, 0.0f, 0.0f);
                                  };
                              }),
        tween_detail::Wrapped(std::forward<Set>(set),
                              [](auto f) -> M::ValueSetter {
                                  return [f = std::move(f)](const glm::vec4& v) mutable { f(v.x); };
                              }),
        glm::vec4(to, 0.0f, 0.0f, 0.0f), duration);
}
template <class Get, class Set>
Tween TweenVec3(Scene& scene, TweenTarget owner, Get&& get, Set&& set, const glm::vec3& to, float duration) {
    using M = TweenManager;
    return scene.Service<M>().CreateValue(
        owner,
        tween_detail::Wrapped(std::forward<Get>(get),
                              [](auto g) -> M::ValueGetter {
                                  return [g = std::move(g)]() mutable { return glm::vec4(g(), 0.0f); };
                              }),
        tween_detail::Wrapped(std::forward<Set>(set),
                              [](auto f) -> M::ValueSetter {
                                  return [f = std::move(f)](const glm::vec4& v) mutable { f(glm::vec3(v)); };
                              }),
        glm::vec4(to, 0.0f), duration);
}
// A colour, all four channels (r, g, b, a).
template <class Get, class Set>
Tween TweenColor(Scene& scene, TweenTarget owner, Get&& get, Set&& set, const glm::vec4& to, float duration) {
    return tween_detail::ColorTween(scene, owner, std::forward<Get>(get), std::forward<Set>(set), to,
                                    duration, TweenManager::Kind::Value);
}
// Only the alpha of a colour: red, green and blue are read fresh at every step, so other code may change
// them while the fade runs.
template <class Get, class Set>
Tween TweenAlpha(Scene& scene, TweenTarget owner, Get&& get, Set&& set, float toAlpha, float duration) {
    return tween_detail::ColorTween(scene, owner, std::forward<Get>(get), std::forward<Set>(set),
                                    glm::vec4(toAlpha, 0.0f, 0.0f, 0.0f), duration,
                                    TweenManager::Kind::Alpha);
}

// The whole number a counter shows for an interpolated value: rounded to nearest, held in int's range.
int CounterValue(float interpolated);

// A whole-number counter from `from` to `to`: `set` gets each new whole number (rounded to nearest), only
// when it changes, and exactly `to` at the end. Use FormatCount to write it into a text.
template <class Set>
Tween TweenCounter(Scene& scene, TweenTarget owner, int from, int to, float duration, Set&& set) {
    using M = TweenManager;
    M::ValueGetter g = [from] { return glm::vec4(static_cast<float>(from), 0.0f, 0.0f, 0.0f); };
    return scene.Service<M>().CreateValue(
        owner, std::move(g),
        tween_detail::Wrapped(std::forward<Set>(set),
                              [](auto f) -> M::ValueSetter {
                                  return [f = std::move(f), last = INT_MIN](const glm::vec4& v) mutable {
                                      const int n = CounterValue(v.x);
                                      if (n == last) return;
                                      last = n;
                                      f(n);
                                  };
                              }),
        glm::vec4(static_cast<float>(to), 0.0f, 0.0f, 0.0f), duration);
}

// Transform tweens; the target is the transform's object.
Tween TweenMove(Transform& t, const glm::vec3& to, float duration);  // world position
Tween TweenMoveX(Transform& t, float to, float duration);            // one world axis, the others free
Tween TweenMoveY(Transform& t, float to, float duration);
Tween TweenMoveZ(Transform& t, float to, float duration);
Tween TweenLocalMove(Transform& t, const glm::vec3& to, float duration);
Tween TweenLocalMoveX(Transform& t, float to, float duration);
Tween TweenLocalMoveY(Transform& t, float to, float duration);
Tween TweenLocalMoveZ(Transform& t, float to, float duration);
// Local scale: the same value on all three axes, or a vector.
Tween TweenScale(Transform& t, float to, float duration);
Tween TweenScale(Transform& t, const glm::vec3& to, float duration);
// World (TweenRotate) or local rotation to Euler angles in degrees, engine convention.
Tween TweenRotate(Transform& t, const glm::vec3& euler, float duration, RotateMode mode = RotateMode::Fast);
Tween TweenLocalRotate(Transform& t, const glm::vec3& euler, float duration,
                       RotateMode mode = RotateMode::Fast);

// A tween of nothing that only counts time, for delays that should die with an owner or be killed by id.
Tween TweenInterval(Scene& scene, float duration);

// An empty sequence; fill it in the same frame.
Sequence MakeSequence(Scene& scene);

// A whole number as decimal text: 1234567 as "1234567", or with thousands separators as "1,234,567".
std::string FormatCount(int value, bool thousandsSeparators);

// Control by id or by target over the scene's running tweens (tweens inside a sequence answer through
// their sequence). Each returns how many tweens it acted on.
namespace Tweens {
int Kill(Scene& scene, std::string_view id, bool complete = false);
int Kill(Scene& scene, TweenTarget target, bool complete = false);
int Complete(Scene& scene, std::string_view id);
int Complete(Scene& scene, TweenTarget target);
int Rewind(Scene& scene, std::string_view id);
int Rewind(Scene& scene, TweenTarget target);
int Restart(Scene& scene, std::string_view id);
int Restart(Scene& scene, TweenTarget target);
int KillAll(Scene& scene, bool complete = false);
bool IsTweening(Scene& scene, std::string_view id);
bool IsTweening(Scene& scene, TweenTarget target);
// Running tweens and sequences of the scene, nested ones included.
int ActiveCount(Scene& scene);
}  // namespace Tweens

}  // namespace engine
