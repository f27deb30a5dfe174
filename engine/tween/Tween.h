// Handles to running tweens and sequences, with the chainable settings every tween shares.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string_view>

#include "engine/tween/Ease.h"
#include "engine/tween/InplaceFunction.h"
#include "engine/tween/TweenTarget.h"

namespace engine {

class TweenManager;

// How a tween with several passes runs them: each pass from the start again, or every second pass back.
enum class LoopType : uint8_t { Restart, Yoyo };

// How a rotation tween reads its Euler angles: Fast takes the shortest turn to the final orientation (so
// -360 on one axis is no turn at all); FastBeyond360 moves the angles themselves, so -360 is a full turn.
enum class RotateMode : uint8_t { Fast, FastBeyond360 };

using TweenCallback = InplaceFunction<void()>;

// A tween or sequence as its creator sees it: a slot of the scene's tween pool and the generation the
// slot had. Once the tween ends the handle goes stale and every call on it does nothing, so keeping one
// around after its tween is always safe.
//
// Lifetime rule: a handle must not be used once its scene (and with it the pool) is destroyed; debug and
// sanitizer builds stop with a message when one is, instead of reading the freed pool.
class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle(TweenManager* manager, uint32_t index, uint32_t generation);

    // Still running (or waiting, or paused): not killed, not completed, target alive at the last update.
    bool IsActive() const;
    bool IsPlaying() const;
    // Passes finished so far.
    int CompletedLoops() const;
    // Seconds into the current pass (delay excluded).
    float Elapsed() const;
    // One pass; with includeLoops, every pass (-1 if it loops forever).
    float Duration(bool includeLoops = false) const;

    // Stops the tween where it is; with complete, first jumps it to its end and runs its completion.
    void Kill(bool complete = false) const;
    // Jumps to the end value of the last pass (of the current forward pass for endless loops), calls the
    // update and completion callbacks, and ends the tween.
    void Complete() const;
    // Back to the start values and the start of the delay, paused; Play resumes it.
    void Rewind() const;
    // Back to the start values and the start of the delay, playing.
    void Restart() const;
    void Pause() const;
    void Play() const;

    // The pool, or null for an empty handle.
    TweenManager* Manager() const;
    uint32_t Index() const { return index_; }
    uint32_t Generation() const { return generation_; }
    bool operator==(const TweenHandle& o) const {
        return manager_ == o.manager_ && index_ == o.index_ && generation_ == o.generation_;
    }

private:
    TweenManager* manager_ = nullptr;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
    uint32_t managerSerial_ = 0;  // checked builds: which birth of the pool at manager_
};

// The settings every tween and sequence shares; each returns the handle so calls chain:
//   engine::TweenScale(t, 1.15f, 1).SetEase(engine::Ease::InOutSine).SetLoops(-1, engine::LoopType::Yoyo);
// Settings are meant for the frame the tween is made in; the delay, easing and loops may still be changed
// later, the start values are read when the tween first runs (after its delay).
template <class Self>
class TweenSettings : public TweenHandle {
public:
    using TweenHandle::TweenHandle;

    Self& SetEase(Ease ease);
    // Seconds to wait before the first pass; counted once, not per pass; Restart waits again.
    Self& SetDelay(float seconds);
    // Number of passes (-1 for ever; 0 and 1 both mean one pass).
    Self& SetLoops(int count, LoopType type = LoopType::Restart);
    Self& SetId(std::string_view id);
    // The target used to find the tween by target (transform and component tweens set their own).
    Self& SetTarget(TweenTarget target);
    // True: runs on unscaled frame time, untouched by the time scale.
    Self& SetUpdate(bool unscaledTime);
    // Called after every update of the value.
    Self& OnUpdate(TweenCallback fn) { return OnUpdate(TweenTarget(), std::move(fn)); }
    // Called at the end of every pass, the last one included, after the pass's end value is applied.
    Self& OnStepComplete(TweenCallback fn) { return OnStepComplete(TweenTarget(), std::move(fn)); }
    // Called once when the last pass ends or the tween is completed.
    Self& OnComplete(TweenCallback fn) { return OnComplete(TweenTarget(), std::move(fn)); }
    // The same, with an owner: the callback is skipped once the owner is destroyed, so a lambda that
    // captures a component is never called after it.
    Self& OnUpdate(TweenTarget owner, TweenCallback fn);
    Self& OnStepComplete(TweenTarget owner, TweenCallback fn);
    Self& OnComplete(TweenTarget owner, TweenCallback fn);

private:
    Self& Me() { return static_cast<Self&>(*this); }
};

class Tween : public TweenSettings<Tween> {
public:
    using TweenSettings<Tween>::TweenSettings;

    // Turns the tween round: the value jumps at once to the end value given at creation and tweens back to
    // the value it had when From was called.
    Tween& From();
    // The value jumps at once to `from` and tweens from there to the end value given at creation. The
    // vector forms are for vector and colour tweens; a float tween takes the first component.
    Tween& From(float from);
    Tween& From(const glm::vec3& from);
    Tween& From(const glm::vec4& from);
    // The end value given at creation is added to the start value instead of replacing it.
    Tween& SetRelative(bool relative = true);
};

// A timeline of tweens, intervals and callbacks that runs as one tween. Tweens added to a sequence are
// driven by it alone: control them through the sequence.
class Sequence : public TweenSettings<Sequence> {
public:
    using TweenSettings<Sequence>::TweenSettings;

    // Places a tween (or sequence) after everything so far.
    Sequence& Append(const TweenHandle& tween);
    // Places a tween to start together with the last appended or joined one.
    Sequence& Join(const TweenHandle& tween);
    // Places a tween at a time from the sequence's start.
    Sequence& Insert(float atTime, const TweenHandle& tween);
    Sequence& AppendInterval(float seconds);
    // Shifts everything placed so far by `seconds`.
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(TweenCallback fn) { return AppendCallback(TweenTarget(), std::move(fn)); }
    Sequence& AppendCallback(TweenTarget owner, TweenCallback fn);
    Sequence& InsertCallback(float atTime, TweenCallback fn) {
        return InsertCallback(atTime, TweenTarget(), std::move(fn));
    }
    Sequence& InsertCallback(float atTime, TweenTarget owner, TweenCallback fn);
};

extern template class TweenSettings<Tween>;
extern template class TweenSettings<Sequence>;

}  // namespace engine
