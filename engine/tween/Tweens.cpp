/*
 * Gives callers free functions over the scene's TweenManager: creators pack their goal into a vec4
 * and pick a Kind, while the Tweens functions translate each request into an Action. No tween
 * state is held here; the service found through Pool has it all. CounterValue and FormatCount
 * stand apart as pure helpers for counters, one turning an interpolated float into an int and the
 * other turning an int into text.
 */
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
// Reaches the scene through the transform's object, so creators that take a Transform need no
// scene argument.
TweenManager& Pool(Transform& t) {
    return t.GetObject().GetScene().Service<TweenManager>();
}
}  // namespace

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The work is done in double because
// INT_MAX has no exact float form; the nearest float is 2147483648, one too high. Clamping comes
// before the cast since converting an out-of-range value to int is undefined.
int CounterValue(float interpolated) {
    const double rounded = std::round(static_cast<double>(interpolated));
    if (rounded >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (rounded <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(rounded);
}

Tween TweenMove(Transform& t, const glm::vec3& to, float duration) {
    return Pool(t).CreateTransform(Kind::Move, t, glm::vec4(to, 0.0f), duration);
}
// A single-axis goal travels in x whichever axis is meant; the Kind alone tells the pool which one
// to move. The Y, Z and local variants follow the same layout.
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
// Spreads the one factor over three axes, so 2 becomes (2, 2, 2, 0) and shares the vector
// overload's Kind.
Tween TweenScale(Transform& t, float to, float duration) {
    return Pool(t).CreateTransform(Kind::Scale, t, glm::vec4(glm::vec3(to), 0.0f), duration);
}
Tween TweenScale(Transform& t, const glm::vec3& to, float duration) {
    return Pool(t).CreateTransform(Kind::Scale, t, glm::vec4(to, 0.0f), duration);
}
// The angles are passed on in degrees, unconverted. Only the two rotation creators forward a mode;
// the other transform creators leave it at its default.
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
    // Widened before taking the absolute value, because the magnitude of INT_MIN, 2147483648, does
    // not fit in an int.
    long long v = std::llabs(static_cast<long long>(value));
    // Digits come out lowest first. The body runs at least once so that 0 yields "0" instead of an
    // empty string.
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    std::string out;
    // The longest result, "-2,147,483,648", has 14 characters, so one reservation covers every
    // int.
    out.reserve(16);
    if (value < 0) out.push_back('-');
    for (int i = n - 1; i >= 0; --i) {
        out.push_back(digits[i]);
        // Here i is the number of digits still to write, and a comma goes in when that is a
        // non-zero multiple of three. For 1234567, commas follow the 1 (i = 6) and the 4 (i = 3);
        // i = 0 is excluded so none trails the last digit.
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
// Reads a count the pool keeps up to date, so no records are walked.
int ActiveCount(Scene& scene) {
    return Pool(scene).ActiveCount();
}
}  // namespace Tweens

}  // namespace engine
