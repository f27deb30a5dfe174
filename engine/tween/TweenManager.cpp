/*
 * Runs tweens and sequences from a pool of reusable slots, which handles name by index and
 * generation. Once per frame Update walks the live tweens in the order they were made. Plain value
 * tweens take a short path, while the rest go through Advance and SetPosition, which apply a value
 * or move a sequence's children along its timeline. Start values are read when a tween first runs,
 * or earlier if From or a completion needs them. Callbacks may end or create tweens in the middle
 * of all this, so ending only marks a slot dead and raises its generation. Compact returns dead
 * slots to the pool once no walk or action is under way.
 */
#include "engine/tween/TweenManager.h"

#include "engine/tween/TweenRecord.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Check.h"
#include "engine/core/Object.h"
#include "engine/core/Report.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

// Frame times are floats summed into doubles; a pass end that the sums miss by rounding alone still counts.
constexpr double kTimeEpsilon = 1e-5;
// Shorter passes than this are treated as instant, so an endless loop of nothing cannot hang a frame.
constexpr float kMinDuration = 1e-6f;

glm::vec4 QuatToVec(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
// The glm::quat constructor takes w first while the vector keeps it last, so the two helpers must
// stay a matching pair or rotations come back scrambled.
glm::quat VecToQuat(const glm::vec4& v) {
    return glm::quat(v.w, v.x, v.y, v.z);
}

}  // namespace

// Takes the first block of slots at once, so the first tweens made do not have to grow the pool.
// The stage callback captures this, so the manager must stay at its address for as long as the
// scene can run that stage.
TweenManager::TweenManager(Scene& scene) : scene_(scene), lifeSerial_(OwnerBorn(this)) {
    Reserve(kBlockSize);
    scene_.OnStage(Stage::Tweens, [this] {
        const Time& t = scene_.GetTime();
        Update(t.deltaTime, t.unscaledDeltaTime);
    });
}

TweenManager::~TweenManager() {
    OwnerDied(this);
}

// Grows the pool by whole blocks until it holds at least count slots. Each block is its own
// allocation, so existing records and extras do not move, and references to them held across a
// callback stay good when that callback makes tweens.
void TweenManager::Reserve(size_t count) {
    while (PoolSize() < count) {
        const auto first = static_cast<uint32_t>(PoolSize());
        blocks_.push_back(std::make_unique<Record[]>(kBlockSize));
        extras_.push_back(std::make_unique<Extra[]>(kBlockSize));
        // The free list gets room for the whole pool, so giving a slot back in Release does not
        // allocate.
        free_.reserve(PoolSize());
        // Lowest slots are handed out first.
        for (size_t i = kBlockSize; i-- > 0;) free_.push_back(first + static_cast<uint32_t>(i));
    }
    // A slot returns to the free list only when Compact drops it from order_, so order_ holds a
    // slot at most once and this capacity is enough until the pool grows again.
    order_.reserve(PoolSize());
}

// Takes a slot, growing the pool if none is free, and puts it at the end of order_, which makes
// creation order the update order. A negative duration becomes 0, so the time code can rely on
// durations not being negative.
uint32_t TweenManager::Allocate(Kind kind, TweenTarget target, float duration) {
    if (free_.empty()) {
        Reserve(PoolSize() + kBlockSize);
    }
    const uint32_t index = free_.back();
    free_.pop_back();
    // A free slot holds a fresh record (Release made it one), so only what differs from the defaults is set.
    Record& r = At(index);
    r.kind = kind;
    r.live = true;
    r.duration = std::max(0.0f, duration);
    r.target = target;
    order_.push_back(index);
    ++activeCount_;
    return index;
}

// Wipes the slot but carries its generation over. End has raised it already, so handles to the
// ended tween still fail to match when the slot is used again.
void TweenManager::Release(uint32_t index) {
    Record& r = At(index);
    const uint32_t generation = r.generation;
    r = Record{};
    r.generation = generation;
    X(index).Recycle();
    free_.push_back(index);
}

// No target counts as alive, so intervals, sequences and tweens without a target are not ended for
// lack of one.
inline bool TweenManager::TargetAlive(const TweenTarget& t) const {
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

// Looks the target up again only if the scene's structure version has changed since the last
// successful look. A failed look is not remembered, so aliveAt stands for a version at which the
// target was found.
[[gnu::always_inline]] inline bool TweenManager::TargetStillAlive(Record& r) const {
    const auto version = static_cast<uint32_t>(scene_.StructureVersion());
    if (r.aliveAt == version) return true;
    if (!TargetAlive(r.target)) return false;
    r.aliveAt = version;
    return true;
}

// Gives -1 for an endless tween and otherwise at least 1: loops of 0 and 1 both give 1, and 3
// gives 3. A tween too short to measure has one pass whatever its loop setting, so it ends instead
// of looping for ever.
int TweenManager::PassCount(uint32_t index) const {
    if (At(index).duration < kMinDuration) return 1;
    const int loops = X(index).loops;
    return loops < 0 ? -1 : (loops == 0 ? 1 : loops);
}

// Turns a handle into its record, or null if the handle is empty, belongs to another manager or is
// stale. The live flag is needed besides the generation, because an ended slot already carries the
// generation of the next tween to use it.
TweenManager::Record* TweenManager::Find(const TweenHandle& h) {
    if (h.Manager() != this || h.Index() >= PoolSize()) return nullptr;
    Record& r = At(h.Index());
    return r.live && r.generation == h.Generation() ? &r : nullptr;
}

const TweenManager::Record* TweenManager::Find(const TweenHandle& h) const {
    return const_cast<TweenManager*>(this)->Find(h);
}

TweenManager::Extra* TweenManager::FindExtra(const TweenHandle& h) {
    return Find(h) != nullptr ? &X(h.Index()) : nullptr;
}

// For code inside the manager that noted index and generation before running a callback. The index
// is not range-checked, so it must come from the pool.
bool TweenManager::Alive(uint32_t index, uint32_t gen) const {
    const Record& r = At(index);
    return r.live && r.generation == gen;
}

// ---------------------------------------------------------------- creation

Tween TweenManager::CreateValue(TweenTarget target, ValueGetter get, ValueSetter set, const glm::vec4& to,
                                float duration, Kind kind) {
    const uint32_t i = Allocate(kind, target, duration);
    Record& r = At(i);
    X(i).get = std::move(get);
    // The setter sits in the main record because the frame walk calls it at each step. The getter
    // and the given end value are needed far less often and stay in the extra part.
    r.set = std::move(set);
    X(i).to = to;
    return Tween(this, i, r.generation);
}

Tween TweenManager::CreateTransform(Kind kind, Transform& transform, const glm::vec4& to, float duration,
                                    RotateMode mode) {
    const uint32_t i = Allocate(kind, TweenTarget(transform), duration);
    Record& r = At(i);
    X(i).to = to;
    r.rotateMode = mode;
    return Tween(this, i, r.generation);
}

Tween TweenManager::CreateInterval(float duration) {
    const uint32_t i = Allocate(Kind::Interval, TweenTarget(), duration);
    return Tween(this, i, At(i).generation);
}

engine::Sequence TweenManager::CreateSequence() {
    // A sequence starts with no length; placing tweens, callbacks and intervals makes it longer.
    const uint32_t i = Allocate(Kind::Sequence, TweenTarget(), 0.0f);
    return engine::Sequence(this, i, At(i).generation);
}

// ---------------------------------------------------------------- values

void TweenManager::Start(uint32_t index) {
    // Reads the current value as the start and works out the end, adding the two if the tween is
    // relative. With a start of 3 and a given value of 10, the end is 10, or 13 if relative.
    Record& r = At(index);
    Extra& x = X(index);
    // Set before the target is looked up, and left set by a rewind, so later runs reuse the values
    // read here.
    r.started = true;
    Transform* t = nullptr;
    // This range test needs the transform kinds to stay together in the enum, from Move to
    // LocalRotate.
    if (r.kind >= Kind::Move && r.kind <= Kind::LocalRotate) {
        Object* o = r.target.GetObject(scene_);
        if (o == nullptr) return;
        t = &o->GetTransform();
    }
    glm::vec4 from(0.0f);
    switch (r.kind) {
        case Kind::Value:
            if (x.get) from = x.get();
            break;
        case Kind::Alpha:
            // Alpha is kept in x, where ApplyValue expects the number of a one-component tween.
            if (x.get) from.x = x.get().w;
            break;
        case Kind::Move:
            from = glm::vec4(t->Position(), 0.0f);
            break;
        case Kind::MoveX:
        case Kind::MoveY:
        case Kind::MoveZ:
            // The distance from MoveX gives the axis, 0, 1 or 2, so the X, Y and Z kinds must stay
            // next to each other in that order. The local kinds and ApplyValue rely on the same
            // thing.
            from.x = t->Position()[static_cast<int>(r.kind) - static_cast<int>(Kind::MoveX)];
            break;
        case Kind::LocalMove:
            from = glm::vec4(t->LocalPosition(), 0.0f);
            break;
        case Kind::LocalMoveX:
        case Kind::LocalMoveY:
        case Kind::LocalMoveZ:
            from.x = t->LocalPosition()[static_cast<int>(r.kind) - static_cast<int>(Kind::LocalMoveX)];
            break;
        case Kind::Scale:
            from = glm::vec4(t->LocalScale(), 0.0f);
            break;
        case Kind::Rotate:
        case Kind::LocalRotate: {
            const glm::quat q = r.kind == Kind::Rotate ? t->Rotation() : t->LocalRotation();
            // Fast stores both ends as quaternions packed into vectors, which drops whole turns:
            // -360 degrees gives the orientation of 0. The other mode stores Euler angles, so
            // going from 0 to -360 passes -180 halfway. ApplyValue must read the ends by the same
            // mode.
            if (r.rotateMode == RotateMode::Fast) {
                r.from = QuatToVec(q);
                const glm::vec3 euler = r.relative ? EulerFromQuat(q) + glm::vec3(x.to) : glm::vec3(x.to);
                r.end = QuatToVec(QuatFromEuler(euler));
            } else {
                r.from = glm::vec4(EulerFromQuat(q), 0.0f);
                r.end = r.relative ? r.from + x.to : x.to;
            }
            return;
        }
        case Kind::Interval:
        case Kind::Sequence:
            return;
    }
    r.from = from;
    r.end = r.relative ? from + x.to : x.to;
}

// Writes the value for the eased share e to the setter or the transform. Going from 2 to 10 with e
// = 0.25 writes 4. Intervals and sequences have no value of their own.
void TweenManager::ApplyValue(uint32_t index, float e) {
    Record& r = At(index);
    if (r.kind == Kind::Interval || r.kind == Kind::Sequence) return;
    // The ends are written exactly as given, not as the sum the interpolation would round to.
    const glm::vec4 value = e >= 1.0f ? r.end : e <= 0.0f ? r.from : r.from + (r.end - r.from) * e;
    if (r.kind == Kind::Value) {
        if (r.set) r.set(value);
        return;
    }
    const float x = value.x;
    if (r.kind == Kind::Alpha) {
        if (!r.set) return;
        const Extra& ex = X(index);
        // The colour is read afresh and only its alpha replaced, so changes made to the other
        // channels while the tween runs are kept.
        glm::vec4 c = ex.get ? ex.get() : glm::vec4(0.0f);
        c.w = x;
        r.set(c);
        return;
    }
    Object* o = r.target.GetObject(scene_);
    if (o == nullptr) return;
    Transform& t = o->GetTransform();
    const glm::vec3 v = glm::vec3(value);
    switch (r.kind) {
        case Kind::Move:
            t.SetPosition(v);
            break;
        case Kind::MoveX:
        case Kind::MoveY:
        case Kind::MoveZ: {
            // Only one axis belongs to this tween. Reading the position again keeps the other two
            // as they are now, so an X tween and a Y tween can run on one object together.
            glm::vec3 p = t.Position();
            p[static_cast<int>(r.kind) - static_cast<int>(Kind::MoveX)] = x;
            t.SetPosition(p);
            break;
        }
        case Kind::LocalMove:
            t.SetLocalPosition(v);
            break;
        case Kind::LocalMoveX:
        case Kind::LocalMoveY:
        case Kind::LocalMoveZ: {
            glm::vec3 p = t.LocalPosition();
            p[static_cast<int>(r.kind) - static_cast<int>(Kind::LocalMoveX)] = x;
            t.SetLocalPosition(p);
            break;
        }
        case Kind::Scale:
            t.SetLocalScale(v);
            break;
        case Kind::Rotate:
        case Kind::LocalRotate: {
            glm::quat q;
            if (r.rotateMode == RotateMode::Fast) {
                // Back and elastic curves overshoot; extrapolate along the same great circle for them.
                q = glm::slerp(VecToQuat(r.from), VecToQuat(r.end), e);
            } else {
                // In this mode v already holds the interpolated Euler angles, so they only need
                // converting.
                q = QuatFromEuler(v);
            }
            if (r.kind == Kind::Rotate)
                t.SetRotation(q);
            else
                t.SetLocalRotation(q);
            break;
        }
        default:
            break;
    }
}

// ---------------------------------------------------------------- time

double TweenManager::FullDuration(uint32_t index) const {
    // The time of all passes without the delay, or -1 for an endless tween: three passes of 0.5 s
    // give 1.5.
    const Record& r = At(index);
    const int n = PassCount(index);
    return n < 0 ? -1.0 : static_cast<double>(r.duration) * n;
}

// Runs the callback if there is one and its owner still lives, then says whether the tween
// survived. On false the caller must stop working on the tween. Even if the callback ends its own
// tween, the slot that holds the callable is not wiped until Compact, so the callable is not
// destroyed while it runs.
bool TweenManager::Run(const Callback& c, uint32_t index, uint32_t gen) {
    if (c.fn && c.owner.Alive(scene_)) {
        ++busy_;
        c.fn();
        --busy_;
    }
    return Alive(index, gen);
}

// Shows the tween at a time within one pass. Yoyo runs odd passes backward: with a duration of 2,
// pass 1 at 0.5 s is eased at 0.75, and a sequence's timeline stands at 1.5.
void TweenManager::ApplyAt(uint32_t index, int pass, double time, bool events) {
    Record& r = At(index);
    const bool backward = r.loopType == LoopType::Yoyo && (pass % 2) == 1;
    if (r.kind == Kind::Sequence) {
        const double d = r.duration;
        const double tl = backward ? d - time : time;
        // A backward pass moves the timeline without events, so callbacks placed in the sequence
        // do not run on the way back.
        ApplyTimeline(index, tl, events && !backward);
        return;
    }
    float p = r.duration < kMinDuration ? 1.0f : static_cast<float>(time) / r.duration;
    p = std::clamp(p, 0.0f, 1.0f);
    ApplyValue(index, EaseValue(r.ease, backward ? 1.0f - p : p));
}

// Moves the tween to elapsed, counted over all passes without the delay. With events it plays
// forward and stops at each pass end on the way; without, it jumps. With passes of 1 s, going from
// 0.9 to 2.5 handles the ends at 1 and 2, then shows pass 2 at 0.5 s. False means the tween has
// ended and must not be used further.
bool TweenManager::SetPosition(uint32_t index, double elapsed, bool events) {
    Record& r = At(index);
    const uint32_t gen = r.generation;
    const int n = PassCount(index);
    const double d = r.duration;
    if (r.kind != Kind::Sequence && d < kMinDuration) {
        // An instant tween: straight to the end of its only pass.
        if (elapsed < 0.0 || !events) {
            ApplyAt(index, 0, elapsed <= 0.0 ? 0.0 : d, false);
            return true;
        }
    }
    // Time beyond the last pass is dropped: with three passes of 1 s, 3.2 becomes 3.
    if (n > 0) elapsed = std::min(elapsed, static_cast<double>(d) * n);
    elapsed = std::max(elapsed, 0.0);

    if (events && elapsed + kTimeEpsilon >= r.elapsed) {
        // Every pass end from the last one reached up to the new position.
        while (n < 0 || r.completedLoops < n) {
            const int next = r.completedLoops + 1;
            const double boundary = d < kMinDuration ? 0.0 : d * next;
            if (d >= kMinDuration && boundary > elapsed + kTimeEpsilon) break;
            ApplyAt(index, r.completedLoops, d, true);
            if (!Alive(index, gen) || !Run(X(index).onUpdate, index, gen)) return false;
            // Counted before the step callback, so that callback sees the pass it is called for as
            // finished.
            r.completedLoops = next;
            // A pass end accepted slightly early through the tolerance moves elapsed up to the
            // exact boundary, so the time left for the next pass does not come out negative.
            r.elapsed = std::max(r.elapsed, boundary);
            if (!Run(X(index).onStep, index, gen)) return false;
            if (n > 0 && r.completedLoops >= n) {
                // A child of a sequence is not ended here, since the sequence may loop and need it
                // again. It is marked done instead, which keeps its completion from running twice
                // in one pass.
                if (r.nested) {
                    if (!r.done) {
                        r.done = true;
                        if (!Run(X(index).onComplete, index, gen)) return false;
                    }
                } else {
                    Finish(index);
                    return false;
                }
                return true;
            }
            if (d < kMinDuration) break;  // endless loop of an instant tween: one pass per frame
            // A restarting sequence needs its children back at the start before the next pass.
            // Yoyo needs no such reset, because its next pass walks the timeline back.
            if (r.kind == Kind::Sequence && r.loopType == LoopType::Restart) RewindChildren(index);
        }
        r.elapsed = std::max(elapsed, r.elapsed);
        const double passStart = d * r.completedLoops;
        ApplyAt(index, r.completedLoops, std::clamp(r.elapsed - passStart, 0.0, d), true);
        return Alive(index, gen) && Run(X(index).onUpdate, index, gen);
    }

    // Jumps (backward, or without events): no callbacks but the update.
    int pass = d < kMinDuration ? 0 : static_cast<int>(std::floor(elapsed / d));
    // At the very end the division points one pass too far. With three passes of 1 s, 3 s gives
    // pass 3, which becomes pass 2 at its full 1 s.
    if (n > 0) pass = std::min(pass, n - 1);
    if (r.kind == Kind::Sequence && pass != r.completedLoops) RewindChildren(index);
    r.completedLoops = pass;
    r.elapsed = elapsed;
    // Moved back before its end, a child must be able to finish again when time next runs forward.
    if (n < 0 || elapsed < static_cast<double>(d) * n - kTimeEpsilon) r.done = false;
    ApplyAt(index, pass, std::clamp(elapsed - d * pass, 0.0, d), false);
    return Alive(index, gen);
}

// Forced inline: it is the body of the frame walk's hot loop, where a call costs a fifth of the time.
[[gnu::always_inline]] inline bool TweenManager::StepInsidePass(uint32_t index, Record& r, double elapsed) {
    // Handles a step that stays within the current pass and returns false for the rest. Nothing
    // has been changed when it returns false, so the caller can hand the same elapsed time to a
    // slower path.
    if (r.kind == Kind::Sequence || r.duration < kMinDuration) return false;
    const double passStart = static_cast<double>(r.duration) * r.completedLoops;
    // The tolerance matches the one in SetPosition, so both agree on whether a pass end has been
    // reached.
    if (elapsed + kTimeEpsilon >= passStart + r.duration) return false;
    r.elapsed = elapsed;
    const float p = static_cast<float>(elapsed - passStart) / r.duration;
    const bool backward = r.loopType == LoopType::Yoyo && (r.completedLoops & 1) != 0;
    const float e = EaseValue(r.ease, backward ? 1.0f - p : p);
    if (r.kind == Kind::Value) {
        // Value tweens take the curve as it is, overshoot included.
        if (r.set) r.set(r.from + (r.end - r.from) * e);
    } else {
        ApplyValue(index, e);
    }
    return true;
}

// The target is checked before the delay, so a tween still waiting also ends when its target goes.
void TweenManager::Advance(uint32_t index, double dt) {
    Record& r = At(index);
    if (!TargetAlive(r.target)) {
        End(index);  // the target is gone: the tween goes with it, quietly
        return;
    }
    if (!r.delayDone) {
        Extra& x = X(index);
        x.delayElapsed += static_cast<float>(dt);
        if (x.delayElapsed + kTimeEpsilon < x.delay) return;
        // Time beyond the delay goes into the first pass: with a delay of 0.5 and 0.52 s waited,
        // the tween begins 0.02 s in.
        dt = std::max(0.0, static_cast<double>(x.delayElapsed) - x.delay);
        r.delayDone = true;
    }
    if (!r.started) Start(index);
    const double elapsed = r.elapsed + dt;
    if (StepInsidePass(index, r, elapsed)) {
        if (r.hasUpdate) Run(X(index).onUpdate, index, r.generation);
        return;
    }
    SetPosition(index, elapsed, true);
}

// A short way over one pass end for endless tweens without update or step callbacks. With a
// duration of 1 and four passes done, 5.02 s shows the end of pass 4 and then pass 5 at 0.02 s. It
// returns false, with the position unchanged, if no end or more than one is crossed, and the
// caller falls back to Advance.
bool TweenManager::CrossIntoNextPass(uint32_t index, double elapsed) {
    Record& r = At(index);
    const double d = r.duration;
    const int next = r.completedLoops + 1;
    // Exactly one pass end crossed, as the general path would see it.
    if (d * next > elapsed + kTimeEpsilon || d * (next + 1) <= elapsed + kTimeEpsilon) return false;
    if (!TargetStillAlive(r)) return false;
    const uint32_t gen = r.generation;
    // What the general path does for it, without its callbacks (there are none): the end value of the
    // finished pass, then the new position in the next one.
    ApplyAt(index, r.completedLoops, d, true);
    // True here means there is nothing left to do: the setter ended the tween, so Advance must not
    // take it up again.
    if (!Alive(index, gen)) return true;
    r.completedLoops = next;
    r.elapsed = std::max(elapsed, std::max(r.elapsed, d * next));
    ApplyAt(index, next, std::clamp(r.elapsed - d * next, 0.0, d), true);
    return true;
}

// Moves a sequence's child, with localTime counted from where the child was placed and its delay
// still included. A child placed at 1 with a delay of 0.5 is at 0.5 of its own time when the
// sequence is at 2. A child whose target is gone ends alone, and the sequence goes on.
void TweenManager::MoveChild(uint32_t index, double localTime, bool forward) {
    Record& c = At(index);
    if (!c.live) return;
    if (!TargetAlive(c.target)) {
        End(index);
        return;
    }
    const float delay = X(index).delay;
    if (localTime + kTimeEpsilon < delay) {
        // Before the child's own start: back to its start values if it ran already.
        if (!forward && c.started) SetPosition(index, 0.0, false);
        return;
    }
    if (forward && c.done) return;  // finished in this pass: leaves the value to what comes after it
    if (!c.started) Start(index);
    SetPosition(index, std::max(0.0, localTime - delay), forward);
}

void TweenManager::ApplyTimeline(uint32_t index, double time, bool forward) {
    Extra& s = X(index);
    const uint32_t gen = At(index).generation;
    // Forward, children are moved in placement order and the callbacks passed on the way run in time
    // order; backward the children go in reverse, so the earliest placed one sets the value last.
    const size_t count = s.items.size();
    for (size_t k = 0; k < count; ++k) {
        const size_t i = forward ? k : count - 1 - k;
        // A copy, because a callback run by the child may place more tweens in this sequence and
        // move the list in memory.
        const SeqItem item = s.items[i];
        if (!Alive(item.index, item.generation)) continue;
        const double local = time - item.start;
        if (forward && local < -kTimeEpsilon && !At(item.index).started) continue;
        MoveChild(item.index, local, forward);
        if (!Alive(index, gen)) return;
    }
    if (!forward) {
        // Callbacks behind the new position run again when the timeline next moves forward past them.
        uint32_t k = 0;
        while (k < s.callbacks.size() && s.callbacks[k].time < time - kTimeEpsilon) ++k;
        s.nextCallback = k;
        return;
    }
    // Callbacks are kept in time order; each runs once per forward pass.
    while (s.nextCallback < s.callbacks.size() && s.callbacks[s.nextCallback].time <= time + kTimeEpsilon) {
        // The position moves on before the call, so a callback that leads back into this timeline
        // does not start itself again. One whose owner is gone is passed over in the same way.
        const SeqCallback& cb = s.callbacks[s.nextCallback++];
        if (cb.fn && cb.owner.Alive(scene_)) {
            ++busy_;
            cb.fn();
            --busy_;
            if (!Alive(index, gen)) return;
        }
    }
}

// Takes the children in reverse, so that with several on one property the earliest placed writes
// last. If A moves x from 0 to 5 and B from 5 to 10, B writes 5 first, then A writes 0, and x ends
// where the sequence began.
void TweenManager::RewindChildren(uint32_t index) {
    Extra& s = X(index);
    for (size_t k = s.items.size(); k-- > 0;) {
        const SeqItem item = s.items[k];
        if (!Alive(item.index, item.generation)) continue;
        Record& c = At(item.index);
        if (c.kind == Kind::Sequence) RewindChildren(item.index);
        if (c.started) SetPosition(item.index, 0.0, false);
        c.completedLoops = 0;
        c.elapsed = 0.0;
        c.done = false;
    }
    s.nextCallback = 0;
}

// Walks order_ by index, because a callback that makes tweens can make the list grow and move.
// Paused tweens are passed over, and so are nested ones, which their sequence moves.
void TweenManager::Update(float scaledDelta, float unscaledDelta) {
    ++busy_;
    const size_t n = order_.size();  // tweens made during the walk first run next frame
    for (size_t i = 0; i < n; ++i) {
        const uint32_t index = order_[i];
        Record& r = At(index);
        if (!r.live || r.nested || r.paused) continue;
        const double dt = r.unscaled ? unscaledDelta : scaledDelta;
        // Most frames of most value tweens: running, inside a pass, with nothing to run but the setter and
        // a target the scene has not touched since the last look. Everything else goes through Advance.
        if (r.kind == Kind::Value && r.delayDone && r.started && !r.hasUpdate && TargetStillAlive(r)) {
            const double elapsed = r.elapsed + dt;
            if (StepInsidePass(index, r, elapsed)) continue;
            if (r.endless && !r.hasStep && r.duration >= kMinDuration && CrossIntoNextPass(index, elapsed))
                continue;
        }
        Advance(index, dt);
    }
    --busy_;
    // An Update called from inside a callback leaves the dead slots alone, because the outer walk
    // still holds references to them.
    if (busy_ == 0 && ended_) Compact();
}

// ---------------------------------------------------------------- ending and control

void TweenManager::Finish(uint32_t index) {
    Record& r = At(index);
    const uint32_t gen = r.generation;
    r.done = true;  // a completion that completes its own tween again must not recurse
    // The completion may have ended the tween itself, in which case there is nothing left to end.
    if (Run(X(index).onComplete, index, gen)) End(index);
}

// Ends a tween without running callbacks, and a sequence together with its children. Handles go
// stale at once, but the slot stays in order_ until Compact. A second call does nothing.
void TweenManager::End(uint32_t index) {
    Record& r = At(index);
    if (!r.live) return;
    r.live = false;
    // Skips 0 when the counter wraps, as that is the generation of an empty handle.
    r.generation = r.generation + 1 == 0 ? 1 : r.generation + 1;
    --activeCount_;
    ended_ = true;
    if (r.kind == Kind::Sequence)
        for (const SeqItem& item : X(index).items)
            if (Alive(item.index, item.generation)) End(item.index);
}

// Closes the gaps in place and keeps the remaining tweens in order, so the update order does not
// change. It must not run while order_ is being walked or a record is in use.
void TweenManager::Compact() {
    size_t w = 0;
    for (const uint32_t index : order_) {
        Record& r = At(index);
        if (r.live)
            order_[w++] = index;
        else
            Release(index);
    }
    order_.resize(w);
    ended_ = false;
}

void TweenManager::RewindRecord(uint32_t index, bool play) {
    Record& r = At(index);
    if (r.kind == Kind::Sequence) {
        RewindChildren(index);
        r.completedLoops = 0;
        r.elapsed = 0.0;
    } else if (r.started) {
        SetPosition(index, 0.0, false);
    }
    // Applying the start value can run a setter that ends the tween, and an ended record must be
    // left as it is.
    if (!Alive(index, r.generation)) return;
    r.completedLoops = 0;
    r.elapsed = 0.0;
    // The delay is waited out again, but started stays set, so the start values read the first
    // time are used once more.
    X(index).delayElapsed = 0.0f;
    r.delayDone = false;
    r.done = false;
    r.paused = !play;
}

// A tween that has not run yet is started first, so completing it during its delay still has an
// end value to jump to.
void TweenManager::CompleteRecord(uint32_t index) {
    Record& r = At(index);
    const uint32_t gen = r.generation;
    if (!TargetAlive(r.target)) {
        End(index);
        return;
    }
    if (r.done) return;  // already completing
    if (!r.started) Start(index);
    r.delayDone = true;
    const int n = PassCount(index);
    if (r.kind == Kind::Sequence) {
        // Play the rest of the timeline through, so that what is placed in it still happens.
        ApplyTimeline(index, r.duration, true);
    } else {
        // Shows the end of the last pass, or of the first, forward pass if endless. A yoyo tween
        // of two passes finishes on a backward one, so it lands on its start value.
        ApplyAt(index, n < 0 ? 0 : n - 1, r.duration, false);
    }
    if (!Alive(index, gen) || !Run(X(index).onUpdate, index, gen)) return;
    if (n > 0) r.completedLoops = n;
    Finish(index);
}

void TweenManager::ActOn(uint32_t index, Action action) {
    switch (action) {
        case Action::Kill:
            End(index);
            break;
        case Action::KillComplete:
        case Action::Complete:
            CompleteRecord(index);
            break;
        case Action::Rewind:
            RewindRecord(index, false);
            break;
        case Action::Restart:
            RewindRecord(index, true);
            break;
    }
}

// Children of a sequence are refused, since the sequence controls them. A slot ended here waits
// for a later Update to be returned to the pool.
void TweenManager::Act(const TweenHandle& h, Action action) {
    Record* r = Find(h);
    if (r == nullptr || r->nested) return;
    ++busy_;
    ActOn(h.Index(), action);
    --busy_;
}

void TweenManager::SetPaused(const TweenHandle& h, bool paused) {
    if (Record* r = Find(h); r != nullptr && !r->nested) r->paused = paused;
}

// Acts on the matching tweens that are not inside a sequence and returns how many there were.
// Liveness is checked as each one's turn comes, so a tween ended by an earlier one's callback is
// neither acted on nor counted.
template <class Match>
int TweenManager::ApplyWhere(Action action, const Match& match) {
    int count = 0;
    ++busy_;
    const size_t n = order_.size();  // tweens that an action's callbacks make are left alone
    for (size_t i = 0; i < n; ++i) {
        const uint32_t index = order_[i];
        const Record& r = At(index);
        if (!r.live || r.nested || !match(index, r)) continue;
        ActOn(index, action);
        ++count;
    }
    --busy_;
    return count;
}

template <class Match>
bool TweenManager::AnyWhere(const Match& match) const {
    for (const uint32_t index : order_) {
        const Record& r = At(index);
        if (r.live && !r.nested && match(index, r)) return true;
    }
    return false;
}

int TweenManager::Apply(std::string_view id, Action action) {
    return ApplyWhere(action, [&](uint32_t index, const Record&) { return X(index).id == id; });
}

int TweenManager::Apply(const TweenTarget& target, Action action) {
    // Without this test an empty target would match the intervals, sequences and other tweens that
    // have none.
    if (target.Empty()) return 0;
    return ApplyWhere(action, [&](uint32_t, const Record& r) { return r.target == target; });
}

int TweenManager::ApplyAll(Action action) {
    return ApplyWhere(action, [](uint32_t, const Record&) { return true; });
}

bool TweenManager::Has(std::string_view id) const {
    return AnyWhere([&](uint32_t index, const Record&) { return X(index).id == id; });
}

bool TweenManager::Has(const TweenTarget& target) const {
    if (target.Empty()) return false;
    // A tween whose target was just destroyed stays in the list until its next update, so the
    // target is checked here as well.
    return AnyWhere([&](uint32_t, const Record& r) { return r.target == target && TargetAlive(r.target); });
}

// ---------------------------------------------------------------- from-tweens and sequences

void TweenManager::SetFrom(const TweenHandle& h, bool useValue, const glm::vec4& value) {
    // With a value of 3 now and 10 given at creation, From without a value swaps the ends and runs
    // from 10 to 3, while From(5) runs from 5 to 10. Both need the ends, so the tween is started
    // here, even before its delay.
    Record* r = Find(h);
    if (r == nullptr || r->kind == Kind::Sequence || r->kind == Kind::Interval) return;
    if (!TargetAlive(r->target)) return;
    if (!r->started) Start(h.Index());
    if (useValue) {
        glm::vec4 v = value;
        if ((r->kind == Kind::Rotate || r->kind == Kind::LocalRotate) && r->rotateMode == RotateMode::Fast)
            v = QuatToVec(QuatFromEuler(glm::vec3(value)));
        r->from = v;
    } else {
        std::swap(r->from, r->end);
    }
    ApplyValue(h.Index(), 0.0f);  // the jump happens now, not when the tween first runs
}

bool TweenManager::Place(const TweenHandle& sequence, const TweenHandle& tween, Placement placement,
                         float atTime) {
    // Puts a tween on the timeline and lengthens the sequence to cover it. Appending A of 1 s and
    // joining B of 2 s starts both at 0 and makes the sequence 2 s long, so the next append starts
    // at 2.
    Record* s = Find(sequence);
    Record* c = Find(tween);
    const char* why = s == nullptr || s->kind != Kind::Sequence ? "the sequence has ended"
                      : c == nullptr                            ? "the tween has ended, or is another scene's"
                      : s == c                                  ? "a sequence cannot hold itself"
                      : c->nested                               ? "the tween is in a sequence already"
                                                                : nullptr;
    if (why != nullptr) {
        ReportMisuse(std::string("sequence: cannot place a tween, ") + why + "; it is left out");
        return false;
    }
    Extra& cx = X(tween.Index());
    // Must come before FullDuration, which would give -1 for an endless tween and spoil the
    // sequence's length.
    if (cx.loops < 0) cx.loops = 1;  // an endless tween would never let the sequence end
    c->endless = false;
    // The delay is part of the room a child takes up, as MoveChild counts it from the child's
    // place: a delay of 0.5 and two passes of 1 s take 2.5 s.
    const double full = cx.delay + FullDuration(tween.Index());
    Extra& sx = X(sequence.Index());
    float start = 0.0f;
    switch (placement) {
        case Placement::Append:
            start = s->duration;
            break;
        case Placement::Join:
            start = sx.lastStart;
            break;
        case Placement::Insert:
            start = std::max(0.0f, atTime);
            break;
    }
    c->nested = true;
    c->paused = false;
    X(tween.Index()).parent = sequence.Index();
    sx.items.push_back({start, tween.Index(), tween.Generation()});
    sx.lastStart = start;
    s->duration = std::max(s->duration, static_cast<float>(start + full));
    return true;
}

void TweenManager::PlaceCallback(const TweenHandle& sequence, float atTime, TweenTarget owner,
                                 TweenCallback fn) {
    Record* s = Find(sequence);
    if (s == nullptr || s->kind != Kind::Sequence) return;
    // A negative time stands for the current end of the sequence.
    const float t = atTime < 0.0f ? s->duration : atTime;
    Extra& sx = X(sequence.Index());
    sx.callbacks.push_back({t, owner, std::move(fn)});
    // The sort is stable, so callbacks placed at the same time run in the order they were added.
    // ApplyTimeline relies on the list being in time order.
    std::stable_sort(sx.callbacks.begin(), sx.callbacks.end(),
                     [](const SeqCallback& a, const SeqCallback& b) { return a.time < b.time; });
    s->duration = std::max(s->duration, t);
}

void TweenManager::ShiftSequence(const TweenHandle& sequence, float seconds) {
    Record* s = Find(sequence);
    if (s == nullptr || s->kind != Kind::Sequence || seconds <= 0.0f) return;
    Extra& sx = X(sequence.Index());
    for (SeqItem& item : sx.items) item.start += seconds;
    for (SeqCallback& cb : sx.callbacks) cb.time += seconds;
    // Moves along with the tweens, so a later join still lines up with the last one placed.
    // Shifting a 1 s tween at 0 by 0.5 puts it at 0.5 in a sequence of 1.5 s.
    sx.lastStart += seconds;
    s->duration += seconds;
}

void TweenManager::ExtendSequence(const TweenHandle& sequence, float seconds) {
    Record* s = Find(sequence);
    if (s == nullptr || s->kind != Kind::Sequence || seconds <= 0.0f) return;
    // The gap is nothing but extra length: the next append starts after it, while a join still
    // goes with the last tween placed.
    s->duration += seconds;
}

}  // namespace engine
