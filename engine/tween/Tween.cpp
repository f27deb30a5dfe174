/*
 * Implements the handles through which callers steer pooled tweens and sequences. A handle owns no
 * tween state: a call gets the pool from Manager(), then looks up the record by handle or passes
 * the request on to the pool. When the lookup finds nothing, queries return false or zero and
 * setters do nothing, so a handle may outlast its tween, though not its pool. Settings are split
 * between a Record and an Extra, and the setters return the handle itself so that calls can be
 * chained.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Check.h"
#include "engine/core/Report.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenRecord.h"

namespace engine {

using Action = TweenManager::Action;

// ---------------------------------------------------------------- TweenHandle

TweenHandle::TweenHandle(TweenManager* manager, uint32_t index, uint32_t generation)
    : manager_(manager),
      index_(index),
      generation_(generation),
      managerSerial_(manager != nullptr ? manager->LifeSerial() : 0) {}

TweenManager* TweenHandle::Manager() const {
    // An empty handle passes and yields null, which callers test for. Otherwise the serial saved
    // at construction is checked along with the pointer, since an address alone cannot tell a
    // destroyed pool from a later one in the same place.
    JL_CHECK(manager_ == nullptr || OwnerAlive(manager_, managerSerial_),
             "engine::TweenHandle: used after its scene's tween pool was destroyed");
    return manager_;
}

bool TweenHandle::IsActive() const {
    return Manager() != nullptr && Manager()->Find(*this) != nullptr;
}
// Only the paused flag counts, so a tween still waiting out its delay is reported as playing.
bool TweenHandle::IsPlaying() const {
    const auto* r = Manager() != nullptr ? Manager()->Find(*this) : nullptr;
    return r != nullptr && !r->paused;
}
int TweenHandle::CompletedLoops() const {
    const auto* r = Manager() != nullptr ? Manager()->Find(*this) : nullptr;
    return r != nullptr ? r->completedLoops : 0;
}
float TweenHandle::Elapsed() const {
    const auto* r = Manager() != nullptr ? Manager()->Find(*this) : nullptr;
    if (r == nullptr) return 0.0f;
    // Time within the current loop: 2.5 s elapsed at 1 s per loop with 2 loops completed gives
    // 0.5. The subtraction is done in double and narrowed last, so a long-running tween keeps its
    // fraction.
    return static_cast<float>(r->elapsed - static_cast<double>(r->duration) * r->completedLoops);
}
float TweenHandle::Duration(bool includeLoops) const {
    const auto* r = Manager() != nullptr ? Manager()->Find(*this) : nullptr;
    if (r == nullptr) return 0.0f;
    if (!includeLoops) return r->duration;
    // Relies on every live Record having an Extra, as the setters below do too. Three loops of 2 s
    // give 6, endless gives -1, and the delay is not counted.
    const int loops = Manager()->FindExtra(*this)->loops;
    return loops < 0 ? -1.0f : r->duration * static_cast<float>(loops == 0 ? 1 : loops);
}
void TweenHandle::Kill(bool complete) const {
    if (TweenManager* pool = Manager()) pool->Act(*this, complete ? Action::KillComplete : Action::Kill);
}
void TweenHandle::Complete() const {
    if (TweenManager* pool = Manager()) pool->Act(*this, Action::Complete);
}
void TweenHandle::Rewind() const {
    if (TweenManager* pool = Manager()) pool->Act(*this, Action::Rewind);
}
void TweenHandle::Restart() const {
    if (TweenManager* pool = Manager()) pool->Act(*this, Action::Restart);
}
void TweenHandle::Pause() const {
    if (TweenManager* pool = Manager()) pool->SetPaused(*this, true);
}
void TweenHandle::Play() const {
    if (TweenManager* pool = Manager()) pool->SetPaused(*this, false);
}

// ---------------------------------------------------------------- TweenSettings

namespace {
// Gives null for an empty handle as well as for one whose tween is not found, so the setters need
// a single test.
TweenManager::Record* Rec(const TweenHandle& h) {
    return h.Manager() != nullptr ? h.Manager()->Find(h) : nullptr;
}
TweenManager::Extra* Ext(const TweenHandle& h) {
    return h.Manager() != nullptr ? h.Manager()->FindExtra(h) : nullptr;
}
}  // namespace

template <class Self>
Self& TweenSettings<Self>::SetEase(Ease ease) {
    if (auto* r = Rec(*this)) r->ease = ease;
    return Me();
}
template <class Self>
Self& TweenSettings<Self>::SetDelay(float seconds) {
    if (auto* r = Rec(*this)) {
        auto* x = Ext(*this);
        x->delay = seconds > 0.0f ? seconds : 0.0f;
        // Reopens the wait only if the new delay exceeds what has already been waited, with a
        // small tolerance for rounding. After 0.5 s of waiting, a delay of 2 clears delayDone,
        // while 0.3 leaves it as it was.
        if (x->delayElapsed + 1e-5f < x->delay) r->delayDone = false;
    }
    return Me();
}
template <class Self>
Self& TweenSettings<Self>::SetLoops(int count, LoopType type) {
    if (auto* r = Rec(*this)) {
        auto* x = Ext(*this);
        // Any negative count is stored as -1, and 0 becomes 1.
        x->loops = count < 0 ? -1 : (count == 0 ? 1 : count);
        // A sequence needs children of finite length, so an endless one plays once instead. This
        // must come before `endless` is set, because that flag mirrors the final count.
        if (r->nested && x->loops < 0) x->loops = 1;
        r->endless = x->loops < 0;
        r->loopType = type;
    }
    return Me();
}
template <class Self>
Self& TweenSettings<Self>::SetId(std::string_view id) {
    if (auto* x = Ext(*this)) x->id.assign(id.data(), id.size());
    return Me();
}
template <class Self>
Self& TweenSettings<Self>::SetTarget(TweenTarget target) {
    if (auto* r = Rec(*this)) {
        // Transform tweens write through their target, so theirs stays.
        if (r->kind == TweenManager::Kind::Value || r->kind == TweenManager::Kind::Interval ||
            r->kind == TweenManager::Kind::Sequence)
            r->target = target;
    }
    return Me();
}
template <class Self>
Self& TweenSettings<Self>::SetUpdate(bool unscaledTime) {
    if (auto* r = Rec(*this)) r->unscaled = unscaledTime;
    return Me();
}
template <class Self>
Self& TweenSettings<Self>::OnUpdate(TweenTarget owner, TweenCallback fn) {
    if (auto* r = Rec(*this)) {
        // The flag is taken before fn is moved away; in the other order it could read false with a
        // callback set. Passing an empty fn clears it. OnStepComplete follows the same order.
        r->hasUpdate = static_cast<bool>(fn);
        Ext(*this)->onUpdate = {owner, std::move(fn)};
    }
    return Me();
}
template <class Self>
Self& TweenSettings<Self>::OnStepComplete(TweenTarget owner, TweenCallback fn) {
    if (auto* r = Rec(*this)) {
        r->hasStep = static_cast<bool>(fn);
        Ext(*this)->onStep = {owner, std::move(fn)};
    }
    return Me();
}
template <class Self>
Self& TweenSettings<Self>::OnComplete(TweenTarget owner, TweenCallback fn) {
    if (auto* x = Ext(*this)) x->onComplete = {owner, std::move(fn)};
    return Me();
}

// The setter bodies exist only in this source file, so these lines provide the code other files
// link against. A further handle type built on TweenSettings needs its own line here.
template class TweenSettings<Tween>;
template class TweenSettings<Sequence>;

// ---------------------------------------------------------------- Tween

Tween& Tween::From() {
    if (TweenManager* pool = Manager()) pool->SetFrom(*this, false, glm::vec4(0.0f));
    return *this;
}
Tween& Tween::From(float from) {
    if (TweenManager* pool = Manager())
        pool->SetFrom(*this, true, glm::vec4(from));  // a float counts for every axis
    return *this;
}
Tween& Tween::From(const glm::vec3& from) {
    if (TweenManager* pool = Manager()) pool->SetFrom(*this, true, glm::vec4(from, 0.0f));
    return *this;
}
Tween& Tween::From(const glm::vec4& from) {
    if (TweenManager* pool = Manager()) pool->SetFrom(*this, true, from);
    return *this;
}
Tween& Tween::SetRelative(bool relative) {
    // Has no effect once the tween has started.
    if (auto* r = Rec(*this); r != nullptr && !r->started) r->relative = relative;
    return *this;
}

// ---------------------------------------------------------------- Sequence

namespace {
void PlaceIn(const Sequence& sequence, const TweenHandle& tween, TweenManager::Placement placement,
             float atTime) {
    // The sequence's pool does the placing, whatever pool the tween's handle names. An empty
    // sequence handle has no pool to report the problem, so it is reported here; the interval and
    // callback methods below ignore an empty handle silently.
    if (TweenManager* pool = sequence.Manager())
        pool->Place(sequence, tween, placement, atTime);  // says itself why it could not
    else
        ReportMisuse("sequence: cannot place a tween in an empty sequence handle; it is left out");
}
}  // namespace

Sequence& Sequence::Append(const TweenHandle& tween) {
    PlaceIn(*this, tween, TweenManager::Placement::Append, 0.0f);
    return *this;
}
Sequence& Sequence::Join(const TweenHandle& tween) {
    PlaceIn(*this, tween, TweenManager::Placement::Join, 0.0f);
    return *this;
}
Sequence& Sequence::Insert(float atTime, const TweenHandle& tween) {
    PlaceIn(*this, tween, TweenManager::Placement::Insert, atTime);
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    if (TweenManager* pool = Manager()) pool->ExtendSequence(*this, seconds);
    return *this;
}
Sequence& Sequence::PrependInterval(float seconds) {
    if (TweenManager* pool = Manager()) pool->ShiftSequence(*this, seconds);
    return *this;
}
Sequence& Sequence::AppendCallback(TweenTarget owner, TweenCallback fn) {
    // The negative time stands for "at the end" rather than a position.
    if (TweenManager* pool = Manager()) pool->PlaceCallback(*this, -1.0f, owner, std::move(fn));
    return *this;
}
Sequence& Sequence::InsertCallback(float atTime, TweenTarget owner, TweenCallback fn) {
    // Clamped so that a caller's negative time, say -2, means the start and is not mistaken for
    // the append marker used by AppendCallback.
    if (TweenManager* pool = Manager())
        pool->PlaceCallback(*this, atTime < 0.0f ? 0.0f : atTime, owner, std::move(fn));
    return *this;
}

}  // namespace engine
