// The scene's pool of tweens: it owns every tween record, advances them in creation order at the frame's
// tween stage, and finds them by id or target.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/tween/Ease.h"
#include "engine/tween/InplaceFunction.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenTarget.h"

namespace engine {

class TweenManager : public SceneService {
public:
    // What a record writes to.
    enum class Kind : uint8_t {
        Value,  // get / set through callables (floats, vectors, colours, counters)
        Alpha,  // the fourth channel of a colour through get / set, the others left as they are
        Move,   // world position
        MoveX,
        MoveY,
        MoveZ,
        LocalMove,
        LocalMoveX,
        LocalMoveY,
        LocalMoveZ,
        Scale,        // local scale
        Rotate,       // world rotation
        LocalRotate,  // local rotation
        Interval,     // time only
        Sequence,
    };

    // The setter's captures live inside the hot record: 40 bytes hold a lambda capturing a few pointers
    // or handles; bigger ones go to the heap, once, when the tween is made.
    using ValueGetter = InplaceFunction<glm::vec4(), 48>;
    using ValueSetter = InplaceFunction<void(const glm::vec4&), 40>;

    explicit TweenManager(Scene& scene);
    ~TweenManager() override;

    Scene& GetScene() const { return scene_; }
    // Which birth of a pool at this address this is, for the checks on handles (0 in release builds).
    uint32_t LifeSerial() const { return lifeSerial_; }

    // Grows the pool so that `count` tweens can exist at once without allocating.
    void Reserve(size_t count);
    // Advances every running tween by the frame's time; the scene calls it at its tween stage.
    void Update(float scaledDelta, float unscaledDelta);

    // --- creation (used by the functions of Tweens.h) ---
    Tween CreateValue(TweenTarget target, ValueGetter get, ValueSetter set, const glm::vec4& to,
                      float duration, Kind kind = Kind::Value);
    Tween CreateTransform(Kind kind, Transform& transform, const glm::vec4& to, float duration,
                          RotateMode mode = RotateMode::Fast);
    Tween CreateInterval(float duration);
    engine::Sequence CreateSequence();

    // --- control by id or target ---
    enum class Action : uint8_t { Kill, KillComplete, Complete, Rewind, Restart };
    int Apply(std::string_view id, Action action);
    int Apply(const TweenTarget& target, Action action);
    int ApplyAll(Action action);
    bool Has(std::string_view id) const;
    bool Has(const TweenTarget& target) const;
    int ActiveCount() const { return activeCount_; }
    // Slots in the pool, free or not.
    size_t PoolSize() const { return blocks_.size() * kBlockSize; }

    // --- used by the handles ---
    // The pool's slot layout is private to the tween module (TweenRecord.h).
    struct Record;
    struct Extra;
    struct Callback;
    struct SeqCallback;
    struct SeqItem;
    Record* Find(const TweenHandle& h);
    const Record* Find(const TweenHandle& h) const;
    Extra* FindExtra(const TweenHandle& h);
    void Act(const TweenHandle& h, Action action);
    void SetPaused(const TweenHandle& h, bool paused);
    void SetFrom(const TweenHandle& h, bool useValue, const glm::vec4& value);
    // Where a sequence puts a tween: after everything in it, at the start of the last placed tween, or at
    // a given time.
    enum class Placement : uint8_t { Append, Join, Insert };
    // Sequence building; false when either handle is stale or the tween cannot be placed.
    bool Place(const TweenHandle& sequence, const TweenHandle& tween, Placement placement, float atTime);
    void PlaceCallback(const TweenHandle& sequence, float atTime, TweenTarget owner, TweenCallback fn);
    void ShiftSequence(const TweenHandle& sequence, float seconds);
    void ExtendSequence(const TweenHandle& sequence, float seconds);

private:
    static constexpr size_t kBlockSize = 256;

    Record& At(uint32_t index) const;
    Extra& X(uint32_t index) const;
    uint32_t Allocate(Kind kind, TweenTarget target, float duration);
    void Release(uint32_t index);
    void Start(uint32_t index);
    void ApplyValue(uint32_t index, float eased);
    bool TargetAlive(const TweenTarget& t) const;
    // TargetAlive, skipping the look-up while the scene's structure has not changed since the last one.
    bool TargetStillAlive(Record& r) const;
    // Applies pass `pass` at `time` seconds into it; sequences move their children (events when forward).
    void ApplyAt(uint32_t index, int pass, double time, bool events);
    // Moves a record to `elapsed` seconds after its delay; going forward runs the pass ends and the
    // completion it crosses. Returns false once the record has ended.
    bool SetPosition(uint32_t index, double elapsed, bool events);
    void Advance(uint32_t index, double dt);
    // The frame walk's path for an endless value tween with no per-pass callback that steps into its next
    // pass: false when the general path must run instead.
    bool CrossIntoNextPass(uint32_t index, double elapsed);
    void MoveChild(uint32_t index, double localTime, bool forward);
    void ApplyTimeline(uint32_t index, double time, bool forward);
    void RewindChildren(uint32_t index);
    void Finish(uint32_t index);
    void End(uint32_t index);
    void RewindRecord(uint32_t index, bool play);
    void CompleteRecord(uint32_t index);
    void ActOn(uint32_t index, Action action);
    // Runs a callback unless its owner is gone; false if the record `index` (generation `gen`) ended.
    bool Run(const Callback& c, uint32_t index, uint32_t gen);
    double FullDuration(uint32_t index) const;
    bool Alive(uint32_t index, uint32_t gen) const;
    // Passes to run, -1 for ever; a tween of no length has one pass whatever its loops say.
    int PassCount(uint32_t index) const;
    // Inside a pass with nothing to run but the setter: sets the value at `elapsed` and returns true;
    // false when the general path must run instead (a pass end crossed, or no length).
    bool StepInsidePass(uint32_t index, Record& r, double elapsed);
    // Runs `action` on every top-level record that `match(index, record)` accepts, in creation order.
    template <class Match>
    int ApplyWhere(Action action, const Match& match);
    template <class Match>
    bool AnyWhere(const Match& match) const;
    void Compact();

    Scene& scene_;
    std::vector<std::unique_ptr<Record[]>> blocks_;
    std::vector<std::unique_ptr<Extra[]>> extras_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> order_;  // every record not yet recycled, in creation order
    int activeCount_ = 0;
    bool ended_ = false;  // some record ended since the last compaction
    int busy_ = 0;        // inside a walk or a callback: recycling waits
    uint32_t lifeSerial_ = 0;
};

}  // namespace engine
