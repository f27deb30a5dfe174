// The scene's pool of tweens: it owns every tween record, advances them in creation order at the frame's
// tween stage, and finds them by id or target.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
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
    struct Record;
    struct Extra;
    Record* Find(const TweenHandle& h);
    const Record* Find(const TweenHandle& h) const;
    Extra* FindExtra(const TweenHandle& h);
    void Act(const TweenHandle& h, Action action);
    void SetPaused(const TweenHandle& h, bool paused);
    void SetFrom(const TweenHandle& h, bool useValue, const glm::vec4& value);
    // Sequence building; false when either handle is stale or the tween cannot be placed.
    bool Place(const TweenHandle& sequence, const TweenHandle& tween, int mode, float atTime);
    void PlaceCallback(const TweenHandle& sequence, float atTime, TweenTarget owner, TweenCallback fn);
    void ShiftSequence(const TweenHandle& sequence, float seconds);
    void ExtendSequence(const TweenHandle& sequence, float seconds);

    struct Callback {
        TweenTarget owner;
        TweenCallback fn;
    };
    struct SeqCallback {
        float time = 0.0f;
        TweenTarget owner;
        TweenCallback fn;
    };
    struct SeqItem {
        float start = 0.0f;
        uint32_t index = 0;
        uint32_t generation = 0;
    };

    // One tween (or sequence), in two parts kept in parallel arrays: what the frame walk reads for every
    // tween (one dense 128-byte record, the setter's captures included), and the rest. Both sit in fixed
    // blocks that never move, so a record stays put while callbacks create further tweens; a slot is
    // recycled only after the frame walk, so a callback may end its own tween safely.
    struct alignas(64) Record {
        ValueSetter set;
        double elapsed = 0.0;  // seconds since the delay ended, every pass included
        glm::vec4 from{0.0f};
        glm::vec4 end{0.0f};  // the end value in use
        TweenTarget target;
        float duration = 0.0f;
        int completedLoops = 0;
        Kind kind = Kind::Value;
        Ease ease = kDefaultEase;
        LoopType loopType = LoopType::Restart;
        RotateMode rotateMode = RotateMode::Fast;
        bool live : 1 = false;  // created and not yet ended
        bool paused : 1 = false;
        bool started : 1 = false;  // start values read
        bool relative : 1 = false;
        bool unscaled : 1 = false;
        bool nested : 1 = false;     // driven by a sequence, not by the frame walk
        bool delayDone : 1 = false;  // top level only
        bool done : 1 = false;       // completing (top level), or finished in the sequence's pass (nested)
        bool hasUpdate : 1 = false;  // an update callback is set
        bool hasStep : 1 = false;    // a pass-end callback is set
        bool endless : 1 = false;    // loops for ever
        uint32_t generation = 1;
        float invDuration = 0.0f;  // 1 / duration, for the walk's fast path
        // The scene's structure version (its low 32 bits) when the target was last seen alive: while the
        // scene has not changed since, the target cannot have gone and the walk need not look it up.
        uint32_t aliveAt = 0;
    };
    static_assert(sizeof(Record) <= 128, "the hot record is meant to stay within two cache lines");
    struct Extra {
        glm::vec4 to{0.0f};  // the end value as given (before relative)
        int loops = 1;       // -1: for ever
        float delay = 0.0f;
        float delayElapsed = 0.0f;
        uint32_t parent = kNoParent;  // the sequence driving it
        ValueGetter get;
        Callback onUpdate, onStep, onComplete;
        std::string id;
        // Sequences only.
        std::vector<SeqItem> items;
        std::vector<SeqCallback> callbacks;
        float lastStart = 0.0f;     // where the last appended or joined tween starts
        double seqTime = -1.0;      // timeline position last applied in the current pass; -1: none yet
        uint32_t nextCallback = 0;  // the first callback not yet run in the current pass
    };
    static constexpr uint32_t kNoParent = 0xffffffffu;
    static constexpr size_t kBlockSize = 256;

private:
    Record& At(uint32_t index) const { return blocks_[index / kBlockSize][index % kBlockSize]; }
    Extra& X(uint32_t index) const { return extras_[index / kBlockSize][index % kBlockSize]; }
    uint32_t Allocate(Kind kind, TweenTarget target, float duration);
    void Release(Record& r, uint32_t index);
    void Start(uint32_t index);
    void ApplyValue(uint32_t index, float eased);
    // Inline: the frame walk asks it for every tween.
    bool TargetAlive(const TweenTarget& t) const {
        switch (t.GetKind()) {
            case TweenTarget::Kind::None:
                return true;
            case TweenTarget::Kind::Object:
                return scene_.Get(t.GetHandle()) != nullptr;
            case TweenTarget::Kind::Component:
                return scene_.GetComponent(t.GetHandle()) != nullptr;
        }
        return false;
    }
    bool TargetStillAlive(Record& r) const {
        const auto version = static_cast<uint32_t>(scene_.StructureVersion());
        if (r.aliveAt == version) return true;
        if (!TargetAlive(r.target)) return false;
        r.aliveAt = version;
        return true;
    }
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
    int PassCount(uint32_t index) const {
        if (At(index).duration < 1e-6f) return 1;
        const int loops = X(index).loops;
        return loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    }
    void Compact();

    Scene& scene_;
    std::vector<std::unique_ptr<Record[]>> blocks_;
    std::vector<std::unique_ptr<Extra[]>> extras_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> order_;  // every record not yet recycled, in creation order
    int activeCount_ = 0;
    bool ended_ = false;  // some record ended since the last compaction
    int busy_ = 0;        // inside a walk or a callback: recycling waits
};

}  // namespace engine
