#include "engine/tween/Tweens.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"

namespace engine {

using Kind = TweenManager::Kind;
using Action = TweenManager::Action;

namespace {
TweenManager& Pool(Scene& scene) {
    return scene.Service<TweenManager>();
}
TweenManager& Pool(Transform& t) {
    return t.GetObject().GetScene().Service<TweenManager>();
}
}  // namespace

Tween TweenFloat(Scene& scene, TweenTarget owner, FloatGetter get, FloatSetter set, float to,
                 float duration) {
    TweenManager::ValueGetter g;
    if (get) g = [get = std::move(get)] { return glm::vec4(get(), 0.0f, 0.0f, 0.0f); };
    TweenManager::ValueSetter s;
    if (set) s = [set = std::move(set)](const glm::vec4& v) { set(v.x); };
    return Pool(scene).CreateValue(owner, std::move(g), std::move(s), glm::vec4(to, 0.0f, 0.0f, 0.0f),
                                   duration);
}

Tween TweenVec3(Scene& scene, TweenTarget owner, Vec3Getter get, Vec3Setter set, const glm::vec3& to,
                float duration) {
    TweenManager::ValueGetter g;
    if (get) g = [get = std::move(get)] { return glm::vec4(get(), 0.0f); };
    TweenManager::ValueSetter s;
    if (set) s = [set = std::move(set)](const glm::vec4& v) { set(glm::vec3(v)); };
    return Pool(scene).CreateValue(owner, std::move(g), std::move(s), glm::vec4(to, 0.0f), duration);
}

Tween TweenColor(Scene& scene, TweenTarget owner, ColorGetter get, ColorSetter set, const glm::vec4& to,
                 float duration) {
    return Pool(scene).CreateValue(owner, std::move(get), std::move(set), to, duration);
}

Tween TweenAlpha(Scene& scene, TweenTarget owner, ColorGetter get, ColorSetter set, float toAlpha,
                 float duration) {
    return Pool(scene).CreateValue(owner, std::move(get), std::move(set),
                                   glm::vec4(toAlpha, 0.0f, 0.0f, 0.0f), duration, Kind::Alpha);
}

Tween TweenCounter(Scene& scene, TweenTarget owner, int from, int to, float duration, IntSetter set) {
    TweenManager::ValueGetter g = [from] { return glm::vec4(static_cast<float>(from), 0.0f, 0.0f, 0.0f); };
    TweenManager::ValueSetter s;
    if (set) {
        // Only whole numbers that differ from the last one written reach the setter.
        s = [set = std::move(set), last = INT_MIN](const glm::vec4& v) mutable {
            const double rounded = std::round(static_cast<double>(v.x));
            const int n = rounded >= INT_MAX   ? INT_MAX
                          : rounded <= INT_MIN ? INT_MIN
                                               : static_cast<int>(rounded);
            if (n == last) return;
            last = n;
            set(n);
        };
    }
    return Pool(scene).CreateValue(owner, std::move(g), std::move(s),
                                   glm::vec4(static_cast<float>(to), 0.0f, 0.0f, 0.0f), duration);
}

Tween TweenMove(Transform& t, const glm::vec3& to, float duration) {
    return Pool(t).CreateTransform(Kind::Move, t, glm::vec4(to, 0.0f), duration);
}
Tween TweenMoveX(Transform& t, float to, float duration) {
    return Pool(t).CreateTransform(Kind::MoveX, t, glm::vec4(to, 0.0f, 0.0f, 0.0f), duration);
}
Tween TweenMoveY(Transform& t, float to, float duration) {
    return Pool(t).CreateTransform(Kind::MoveY, t, glm::vec4(to, 0.0f, 0.0f, 0.0f), duration);
}
Tween TweenMoveZ(Transform& t, float to, float duration) {
    return Pool(t).CreateTransform(Kind::MoveZ, t, glm::vec4(to, 0.0f, 0.0f, 0.0f), duration);
}
Tween TweenLocalMove(Transform& t, const glm::vec3& to, float duration) {
    return Pool(t).CreateTransform(Kind::LocalMove, t, glm::vec4(to, 0.0f), duration);
}
Tween TweenLocalMoveX(Transform& t, float to, float duration) {
    return Pool(t).CreateTransform(Kind::LocalMoveX, t, glm::vec4(to, 0.0f, 0.0f, 0.0f), duration);
}
Tween TweenLocalMoveY(Transform& t, float to, float duration) {
    return Pool(t).CreateTransform(Kind::LocalMoveY, t, glm::vec4(to, 0.0f, 0.0f, 0.0f), duration);
}
Tween TweenLocalMoveZ(Transform& t, float to, float duration) {
    return Pool(t).CreateTransform(Kind::LocalMoveZ, t, glm::vec4(to, 0.0f, 0.0f, 0.0f), duration);
}
Tween TweenScale(Transform& t, float to, float duration) {
    return Pool(t).CreateTransform(Kind::Scale, t, glm::vec4(glm::vec3(to), 0.0f), duration);
}
Tween TweenScale(Transform& t, const glm::vec3& to, float duration) {
    return Pool(t).CreateTransform(Kind::Scale, t, glm::vec4(to, 0.0f), duration);
}
Tween TweenRotate(Transform& t, const glm::vec3& euler, float duration, RotateMode mode) {
    return Pool(t).CreateTransform(Kind::Rotate, t, glm::vec4(euler, 0.0f), duration, mode);
}
Tween TweenLocalRotate(Transform& t, const glm::vec3& euler, float duration, RotateMode mode) {
    return Pool(t).CreateTransform(Kind::LocalRotate, t, glm::vec4(euler, 0.0f), duration, mode);
}

Tween TweenInterval(Scene& scene, float duration) {
    return Pool(scene).CreateInterval(duration);
}

Sequence MakeSequence(Scene& scene) {
    return Pool(scene).CreateSequence();
}

std::string FormatCount(int value, bool thousandsSeparators) {
    // Built by hand: the C++ locale machinery would make the separator depend on the device.
    char digits[16];
    int n = 0;
    long long v = std::llabs(static_cast<long long>(value));
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    std::string out;
    out.reserve(16);
    if (value < 0) out.push_back('-');
    for (int i = n - 1; i >= 0; --i) {
        out.push_back(digits[i]);
        if (thousandsSeparators && i > 0 && i % 3 == 0) out.push_back(',');
    }
    return out;
}

namespace Tweens {
int Kill(Scene& scene, std::string_view id, bool complete) {
    return Pool(scene).Apply(id, complete ? Action::KillComplete : Action::Kill);
}
int Kill(Scene& scene, TweenTarget target, bool complete) {
    return Pool(scene).Apply(target, complete ? Action::KillComplete : Action::Kill);
}
int Complete(Scene& scene, std::string_view id) {
    return Pool(scene).Apply(id, Action::Complete);
}
int Complete(Scene& scene, TweenTarget target) {
    return Pool(scene).Apply(target, Action::Complete);
}
int Rewind(Scene& scene, std::string_view id) {
    return Pool(scene).Apply(id, Action::Rewind);
}
int Rewind(Scene& scene, TweenTarget target) {
    return Pool(scene).Apply(target, Action::Rewind);
}
int Restart(Scene& scene, std::string_view id) {
    return Pool(scene).Apply(id, Action::Restart);
}
int Restart(Scene& scene, TweenTarget target) {
    return Pool(scene).Apply(target, Action::Restart);
}
int KillAll(Scene& scene, bool complete) {
    return Pool(scene).ApplyAll(complete ? Action::KillComplete : Action::Kill);
}
bool IsTweening(Scene& scene, std::string_view id) {
    return Pool(scene).Has(id);
}
bool IsTweening(Scene& scene, TweenTarget target) {
    return Pool(scene).Has(target);
}
int ActiveCount(Scene& scene) {
    return Pool(scene).ActiveCount();
}
}  // namespace Tweens

}  // namespace engine
