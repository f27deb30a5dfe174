// Making tweens: of floats, vectors and colours through a getter and setter, of transforms, counters and
// sequences; and controlling them by id or target. Every tween lives in its scene's TweenManager.
//
//   engine::TweenMoveY(ball, 15.0f, 0.3735f).SetEase(engine::Ease::OutCubic).SetLoops(-1,
//   engine::LoopType::Yoyo); engine::Tweens::Kill(scene, "popTextSeq");
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <string_view>

#include "engine/tween/InplaceFunction.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenTarget.h"

namespace engine {

class Scene;
class Transform;

using FloatGetter = InplaceFunction<float()>;
using FloatSetter = InplaceFunction<void(float)>;
using Vec3Getter = InplaceFunction<glm::vec3()>;
using Vec3Setter = InplaceFunction<void(const glm::vec3&)>;
using ColorGetter = InplaceFunction<glm::vec4()>;
using ColorSetter = InplaceFunction<void(const glm::vec4&)>;
using IntSetter = InplaceFunction<void(int)>;

// A value read and written through a getter and setter. `owner` is the target: when it is destroyed the
// tween ends silently; pass the component or object whose value it is (the component for a widget's fade,
// a material's colour, a source's volume). The start value is read by the getter when the tween starts.
Tween TweenFloat(Scene& scene, TweenTarget owner, FloatGetter get, FloatSetter set, float to, float duration);
Tween TweenVec3(Scene& scene, TweenTarget owner, Vec3Getter get, Vec3Setter set, const glm::vec3& to,
                float duration);
// A colour, all four channels (r, g, b, a).
Tween TweenColor(Scene& scene, TweenTarget owner, ColorGetter get, ColorSetter set, const glm::vec4& to,
                 float duration);
// Only the alpha of a colour: red, green and blue are read fresh at every step, so other code may change
// them while the fade runs.
Tween TweenAlpha(Scene& scene, TweenTarget owner, ColorGetter get, ColorSetter set, float toAlpha,
                 float duration);
// A whole-number counter from `from` to `to`: `set` gets each new whole number (rounded to nearest), only
// when it changes, and exactly `to` at the end. Use FormatCount to write it into a text.
Tween TweenCounter(Scene& scene, TweenTarget owner, int from, int to, float duration, IntSetter set);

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
