// The frame loop, object lifetime, timers and routines.
//
// One frame, in order:
//   1. Input stage (this frame's pointer and key flags).
//   2. First activations of components created since the last frame.
//   3. The physics steps that are due (scaled, capped frame time into the accumulator); each step runs
//      the step-begin stage, first activations, every-physics-step callbacks, the physics stage, deferred
//      destruction, then the step-end stage (where input drops the edges the step has seen). Inside a step
//      deltaTime reads as the step length.
//   4. Every-frame callbacks.
//   5. Timers by name, then routines that are due.
//   6. Tweens stage, then the animation stage (animators pose their joints).
//   7. Late-frame callbacks, then the camera stage.
//   8. Timed destructions that are due, then deferred destruction; the frame-end stage (audio).
#include "engine/core/Scene.h"

#include "engine/core/Check.h"
#include "engine/core/Report.h"

#include <algorithm>
#include <cstring>

#include "engine/core/ComponentRegistry.h"

namespace engine {

namespace {
constexpr double kTimeEpsilon = 1e-9;
// Timer firings one frame may run; past it the frame moves on and says so.
constexpr int kMaxTimerRounds = 100000;

void HashBytes(uint64_t& h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001B3ull;
    }
}
void HashFloats(uint64_t& h, const float* f, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        float v = f[i] == 0.0f ? 0.0f : f[i];  // -0 and +0 hash alike
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        HashBytes(h, &bits, 4);
    }
}
}  // namespace

Scene::Scene() : lifeSerial_(OwnerBorn(this)) {}

Scene::~Scene() {
    Clear();
    for (auto& list : stages_) list.clear();
    while (!services_.empty()) services_.pop_back();  // reverse order of creation
    OwnerDied(this);  // only now: components and services may use references until they are gone
}

// ---------------------------------------------------------------- objects

Object& Scene::CreateObject(std::string name, Transform* parent) {
    auto owned = std::make_unique<Object>(*this, std::move(name));
    Object& o = *owned;
    o.handle_ = objects_.Insert(&o);
    o.serial_ = ++creationSeq_;
    if (owned_.size() <= o.handle_.index) owned_.resize(o.handle_.index + 1);
    owned_[o.handle_.index] = std::move(owned);
    ++objectCount_;
    if (parent != nullptr) o.transform_.SetParent(parent, false);
    return o;
}

Object& Scene::Build(const ObjectDesc& desc, Transform* parent, std::vector<Component*>* created) {
    Object& o = CreateObject(desc.name, parent);
    o.tag_ = desc.tag;
    o.activeSelf_ = desc.active;
    Transform& t = o.transform_;
    t.SetLocalPosition(desc.position);
    t.SetLocalEulerAngles(desc.euler);
    t.SetLocalScale(desc.scale);
    for (const ComponentDesc& cd : desc.components) {
        try {
            Component& c = ComponentRegistry::Create(cd.type, o);
            c.Load(cd.props);
            created->push_back(&c);
        } catch (...) {
            // The error goes on as it is; the scene keeps where it happened, for the message.
            const std::string where = desc.source.empty() ? std::string() : desc.source + ": ";
            loadFailure_ = where + "component \"" + cd.type + "\" on object \"" + desc.name + "\"";
            throw;
        }
    }
    for (const ObjectDesc& child : desc.children) Build(child, &t, created);
    return o;
}

void Scene::Load(const std::vector<ObjectDesc>& roots) {
    loadFailure_.clear();
    std::vector<Component*> created;
    ++loadDepth_;
    std::vector<Handle> built;
    try {
        for (const ObjectDesc& d : roots) built.push_back(Build(d, nullptr, &created).GetHandle());
    } catch (...) {
        --loadDepth_;
        for (Handle h : built)
            if (Object* o = Get(h)) DestroyTree(*o);
        throw;
    }
    --loadDepth_;
    AwakeCreated(created);
}

void Scene::AwakeCreated(std::vector<Component*>& created) {
    // Creation order per type first, file order within a type; handles, since an Awake may destroy.
    std::stable_sort(created.begin(), created.end(),
                     [](const Component* a, const Component* b) { return a->typeOrder_ < b->typeOrder_; });
    std::vector<Handle> order;
    order.reserve(created.size());
    for (Component* c : created) order.push_back(c->GetHandle());
    for (Handle h : order)
        if (Component* c = GetComponent(h); c != nullptr && c->GetObject().ActiveInHierarchy())
            AwakeComponent(*c);
}

Object& Scene::Instantiate(const ObjectDesc& desc, const glm::vec3& position, const glm::quat& rotation,
                           Transform* parent) {
    std::vector<Component*> created;
    ++loadDepth_;
    Object* root = nullptr;
    const uint64_t lastSerial = creationSeq_;
    loadFailure_.clear();
    try {
        root = &Build(desc, parent, &created);
    } catch (...) {
        --loadDepth_;
        // Take the half-built tree out again: nothing of a failed instance stays in the scene.
        for (size_t i = 0; i < objects_.Capacity(); ++i)
            if (Object* o = objects_.At(i); o != nullptr && o->serial_ > lastSerial) DestroyTree(*o);
        throw;
    }
    --loadDepth_;
    root->transform_.SetPosition(position);
    root->transform_.SetRotation(rotation);
    AwakeCreated(created);
    return *root;
}

Object& Scene::Instantiate(const ObjectDesc& desc, Transform* parent) {
    const glm::vec3 pos = parent != nullptr ? parent->TransformPoint(desc.position) : desc.position;
    const glm::quat rot =
        parent != nullptr ? parent->Rotation() * QuatFromEuler(desc.euler) : QuatFromEuler(desc.euler);
    return Instantiate(desc, pos, rot, parent);
}

void Scene::RegisterComponent(Component& c, uint32_t hooks, std::type_index type) {
    c.hooks_ = hooks;
    c.typeOrder_ = ComponentRegistry::CreationOrderOf(type);
    c.handle_ = components_.Insert(&c);
    NoteStructureChanged();
    if (hooks & kHookUpdate) update_.items.push_back(c.handle_);
    if (hooks & kHookLateUpdate) lateUpdate_.items.push_back(c.handle_);
    if (hooks & kHookFixedUpdate) fixedUpdate_.items.push_back(c.handle_);
    // Inside a file load the components are awoken together once all exist.
    if (!Loading() && c.GetObject().ActiveInHierarchy()) AwakeComponent(c);
}

void Scene::AwakeComponent(Component& c) {
    if (c.awoken_ || c.destroyed_) return;
    c.awoken_ = true;
    const Handle h = c.GetHandle();
    if (c.hooks_ & kHookAwake) c.Awake();
    Component* live = GetComponent(h);
    if (live == nullptr || live->destroyed_) return;
    if (live->IsActiveAndEnabled()) {
        live->wasActive_ = true;
        if (live->hooks_ & kHookEnable) live->OnEnable();
    }
    pendingStart_.push_back(h);
}

void Scene::FlushStarts() {
    if (pendingStart_.empty()) return;
    startKeep_.clear();
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        const Handle h = pendingStart_[i];
        Component* c = GetComponent(h);
        if (c == nullptr || c->destroyed_ || c->started_) continue;
        if (!c->IsActiveAndEnabled()) {
            startKeep_.push_back(h);
            continue;
        }
        c->started_ = true;
        if (c->hooks_ & kHookStart) c->Start();
    }
    pendingStart_.swap(startKeep_);
}

void Scene::OnActivityChanged(Object& root) {
    if (Loading() || clearing_) return;
    UpdateActivity(root);
}

void Scene::UpdateActivity(Object& object) {
    const Handle self = object.GetHandle();
    const bool active = object.ActiveInHierarchy();
    // Index loops: callbacks may add components or children.
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component* c = object.components_[i].get();
        if (c->destroyed_) continue;
        if (!c->awoken_) {
            if (active) AwakeComponent(*c);
            continue;
        }
        const bool now = c->IsActiveAndEnabled();
        if (now == c->wasActive_) continue;
        c->wasActive_ = now;
        if (now && (c->hooks_ & kHookEnable)) c->OnEnable();
        if (!now && (c->hooks_ & kHookDisable)) c->OnDisable();
        if (Get(self) == nullptr) return;
    }
    for (size_t i = 0; i < object.transform_.ChildCount(); ++i)
        UpdateActivity(object.transform_.GetChild(i)->GetObject());
}

void Scene::OnComponentEnabledChanged(Component& c) {
    if (Loading() || !c.awoken_ || c.destroyed_) return;
    const bool now = c.IsActiveAndEnabled();
    if (now == c.wasActive_) return;
    c.wasActive_ = now;
    if (now && (c.hooks_ & kHookEnable)) c.OnEnable();
    if (!now && (c.hooks_ & kHookDisable)) c.OnDisable();
}

// ---------------------------------------------------------------- destruction

void Scene::Destroy(Object* object, float delay) {
    if (object == nullptr || object->destroying_) return;
    if (delay > 0.0f) {
        timedDestroys_.push_back({object->GetHandle(), time_.time + delay});
        return;
    }
    object->destroying_ = true;
    destroyQueue_.push_back(object->GetHandle());
}

void Scene::Destroy(Component* component) {
    if (component == nullptr || component->destroyed_) return;
    componentDestroyQueue_.push_back(component->GetHandle());
}

void Scene::DestroyImmediate(Object* object) {
    if (object != nullptr) DestroyTree(*object);
}

void Scene::DestroyComponentNow(Component& c) {
    // A callback below may destroy the component's object again, or the component itself.
    if (c.destroyed_ || c.ending_) return;
    c.ending_ = true;
    const Handle h = c.GetHandle();
    if (c.awoken_) {
        if (c.wasActive_ && (c.hooks_ & kHookDisable)) c.OnDisable();
        c.wasActive_ = false;
        if (c.hooks_ & kHookDestroy) c.OnDestroy();
    }
    c.destroyed_ = true;
    components_.Erase(h);
    NoteStructureChanged();
    update_.dirty = lateUpdate_.dirty = fixedUpdate_.dirty = true;
}

void Scene::DestroyTree(Object& object) {
    // An object already being torn down is finished by the call that started it.
    if (object.tearingDown_) return;
    // Collect the subtree first: callbacks below may re-parent or create objects.
    std::vector<Handle> subtree;
    std::vector<Object*> stack{&object};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (o->tearingDown_) continue;  // an outer teardown owns it
        o->tearingDown_ = true;
        subtree.push_back(o->GetHandle());
        for (size_t i = o->transform_.ChildCount(); i-- > 0;)
            stack.push_back(&o->transform_.GetChild(i)->GetObject());
    }
    for (Handle h : subtree) {
        Object* o = Get(h);
        if (o == nullptr) continue;
        o->destroying_ = true;
        for (size_t i = 0; i < o->components_.size(); ++i) DestroyComponentNow(*o->components_[i]);
    }
    // Free children before parents so no transform points at a freed parent.
    for (size_t i = subtree.size(); i-- > 0;) {
        Object* o = Get(subtree[i]);
        if (o == nullptr) continue;
        // What is left under it was added by the callbacks (it goes with its parent) or belongs to an
        // outer teardown (it is let go, and that teardown frees it).
        while (o->transform_.ChildCount() > 0) {
            Object& child = o->transform_.GetChild(0)->GetObject();
            if (child.tearingDown_) {
                o->transform_.children_.erase(o->transform_.children_.begin());
                child.transform_.parent_ = nullptr;
            } else {
                DestroyTree(child);
            }
        }
        if (Transform* p = o->transform_.Parent()) {
            auto& siblings = p->children_;
            siblings.erase(std::find(siblings.begin(), siblings.end(), &o->transform_));
            o->transform_.parent_ = nullptr;
        }
        const Handle h = o->GetHandle();
        objects_.Erase(h);
        --objectCount_;
        owned_[h.index].reset();
    }
    NoteStructureChanged();
}

void Scene::FlushDestroyed() {
    for (size_t i = 0; i < componentDestroyQueue_.size(); ++i) {
        Component* c = GetComponent(componentDestroyQueue_[i]);
        if (c == nullptr) continue;
        const Handle owner = c->GetObject().GetHandle();
        DestroyComponentNow(*c);
        // Its on-destruction callback may have taken the whole object with it.
        Object* o = Get(owner);
        if (o == nullptr) continue;
        auto& list = o->components_;
        for (size_t k = 0; k < list.size(); ++k) {
            if (list[k].get() == c) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(k));
                break;
            }
        }
    }
    componentDestroyQueue_.clear();
    // Index loop: an on-destruction callback may destroy further objects.
    for (size_t i = 0; i < destroyQueue_.size(); ++i)
        if (Object* o = Get(destroyQueue_[i])) DestroyTree(*o);
    destroyQueue_.clear();
    Compact(update_);
    Compact(lateUpdate_);
    Compact(fixedUpdate_);
}

void Scene::Compact(DispatchList& list) {
    if (!list.dirty) return;
    list.dirty = false;
    auto& v = list.items;
    v.erase(std::remove_if(v.begin(), v.end(), [this](Handle h) { return GetComponent(h) == nullptr; }),
            v.end());
}

void Scene::Clear() {
    clearing_ = true;
    routines_.clear();
    timers_.clear();
    timedDestroys_.clear();
    for (size_t i = 0; i < objects_.Capacity(); ++i) {
        Object* o = objects_.At(i);
        if (o != nullptr && o->transform_.Parent() == nullptr) DestroyTree(*o);
    }
    // Anything created by the callbacks above goes as well.
    for (size_t i = 0; i < objects_.Capacity(); ++i)
        if (Object* o = objects_.At(i)) DestroyTree(*o);
    destroyQueue_.clear();
    componentDestroyQueue_.clear();
    pendingStart_.clear();
    routines_.clear();
    timers_.clear();
    Compact(update_);
    Compact(lateUpdate_);
    Compact(fixedUpdate_);
    clearing_ = false;
}

// ---------------------------------------------------------------- queries

// Lookups answer in creation order, never in slot order: which slot an object took depends on which
// objects were freed before it, so "the first" by slot could be a newer object than another match.
template <class Match>
Object* Scene::FirstCreated(const Match& match) const {
    Object* first = nullptr;
    for (size_t i = 0; i < objects_.Capacity(); ++i)
        if (Object* o = objects_.At(i); o != nullptr && (first == nullptr || o->serial_ < first->serial_) &&
                                        o->ActiveInHierarchy() && match(*o))
            first = o;
    return first;
}

Object* Scene::FindWithTag(std::string_view tag) const {
    return FirstCreated([tag](const Object& o) { return o.tag_ == tag; });
}

std::vector<Object*> Scene::FindObjectsWithTag(std::string_view tag) const {
    std::vector<Object*> out;
    for (size_t i = 0; i < objects_.Capacity(); ++i)
        if (Object* o = objects_.At(i); o != nullptr && o->tag_ == tag && o->ActiveInHierarchy())
            out.push_back(o);
    std::sort(out.begin(), out.end(),
              [](const Object* a, const Object* b) { return a->serial_ < b->serial_; });
    return out;
}

Object* Scene::Find(std::string_view name) const {
    return FirstCreated([name](const Object& o) { return o.name_ == name; });
}

std::vector<Object*> Scene::Objects() const {
    std::vector<Object*> out;
    out.reserve(objectCount_);
    for (size_t i = 0; i < objects_.Capacity(); ++i)
        if (Object* o = objects_.At(i)) out.push_back(o);
    return out;
}

uint64_t Scene::StateHash() const {
    // In creation order: which slot an object took depends on when others were freed, and timed
    // destruction runs at frame ends, so slot order would differ between frame rates.
    std::vector<const Object*> live;
    live.reserve(objectCount_);
    for (size_t i = 0; i < objects_.Capacity(); ++i)
        if (const Object* o = objects_.At(i)) live.push_back(o);
    std::sort(live.begin(), live.end(),
              [](const Object* a, const Object* b) { return a->serial_ < b->serial_; });
    uint64_t h = 0xCBF29CE484222325ull;
    for (const Object* o : live) {
        HashBytes(h, o->name_.data(), o->name_.size());
        const unsigned char active = o->ActiveInHierarchy() ? 1 : 0;
        HashBytes(h, &active, 1);
        const glm::vec3 p = o->transform_.Position();
        const glm::quat q = o->transform_.Rotation();
        const glm::vec3 s = o->transform_.LossyScale();
        const float values[10] = {p.x, p.y, p.z, q.w, q.x, q.y, q.z, s.x, s.y, s.z};
        HashFloats(h, values, 10);
    }
    return h;
}

// ---------------------------------------------------------------- the frame

void Scene::OnStage(Stage stage, std::function<void()> fn) {
    stages_[static_cast<int>(stage)].push_back(std::move(fn));
}

void Scene::RunStage(Stage s) {
    auto& list = stages_[static_cast<int>(s)];
    for (size_t i = 0; i < list.size(); ++i) list[i]();
}

void Scene::Dispatch(Hook hook) {
    DispatchList& list = hook == kHookUpdate ? update_ : hook == kHookLateUpdate ? lateUpdate_ : fixedUpdate_;
    const size_t n = list.items.size();  // components added during the walk wait for the next one
    for (size_t i = 0; i < n; ++i) {
        Component* c = GetComponent(list.items[i]);
        if (c == nullptr) {
            list.dirty = true;
            continue;
        }
        if (!c->started_ || !c->IsActiveAndEnabled()) continue;
        switch (hook) {
            case kHookUpdate:
                c->Update();
                break;
            case kHookLateUpdate:
                c->LateUpdate();
                break;
            default:
                c->FixedUpdate();
                break;
        }
    }
}

void Scene::Frame(float unscaledDelta) {
    Time& t = time_;
    t.unscaledDeltaTime = unscaledDelta;
    t.unscaledTime += unscaledDelta;
    ++t.frameCount;
    const float scaled = std::min(unscaledDelta, t.maximumDeltaTime) * t.timeScale;
    t.time += scaled;

    RunStage(Stage::Input);
    FlushStarts();

    const double frameTime = t.time;
    const int steps = DueFixedSteps(t, scaled);
    for (int i = 0; i < steps; ++i) {
        t.inFixedStep = true;
        t.deltaTime = t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        t.time = t.fixedTime;
        RunStage(Stage::StepBegin);
        FlushStarts();
        Dispatch(kHookFixedUpdate);
        RunStage(Stage::PhysicsStep);
        FlushDestroyed();
        ++t.fixedStepCount;
        RunStage(Stage::StepEnd);
    }
    t.inFixedStep = false;
    t.time = frameTime;
    t.deltaTime = scaled;

    FlushStarts();
    Dispatch(kHookUpdate);
    RunTimers();
    RunRoutines();
    RunStage(Stage::Tweens);
    RunStage(Stage::Animation);
    Dispatch(kHookLateUpdate);
    RunStage(Stage::Camera);

    for (size_t i = 0; i < timedDestroys_.size();) {
        if (timedDestroys_[i].due <= t.time + kTimeEpsilon) {
            if (Object* o = Get(timedDestroys_[i].object)) Destroy(o);
            timedDestroys_[i] = timedDestroys_.back();
            timedDestroys_.pop_back();
        } else {
            ++i;
        }
    }
    FlushDestroyed();
    RunStage(Stage::FrameEnd);
}

// ---------------------------------------------------------------- timers and routines

void Scene::AddTimer(Component& owner, std::string name, float delay, float period, bool repeating) {
    timers_.push_back({owner.GetHandle(), std::move(name), time_.time + std::max(0.0f, delay), period,
                       repeating, timerSeq_++});
}

void Scene::CancelTimers(const Component& owner, std::string_view name, bool all) {
    for (TimerRec& r : timers_)
        if (r.owner == owner.GetHandle() && (all || r.name == name)) r.owner = {};
}

bool Scene::HasTimer(const Component& owner, std::string_view name) const {
    for (const TimerRec& r : timers_)
        if (r.owner == owner.GetHandle() && r.name == name) return true;
    return false;
}

void Scene::RunTimers() {
    if (timers_.empty()) return;
    const double now = time_.time + kTimeEpsilon;
    // Fire the earliest due timer first (creation order on ties); a timer may fire more than once in a
    // long frame. Cancelled or orphaned timers are dropped afterwards.
    for (int round = 0;; ++round) {
        size_t best = timers_.size();
        for (size_t i = 0; i < timers_.size(); ++i) {
            const TimerRec& r = timers_[i];
            if (!r.owner || r.due > now) continue;
            if (best == timers_.size() || r.due < timers_[best].due ||
                (r.due == timers_[best].due && r.seq < timers_[best].seq))
                best = i;
        }
        if (best == timers_.size()) break;
        if (round == kMaxTimerRounds) {
            // A period far shorter than the frame, or timers that keep adding due timers.
            ReportMisuse("timers: " + std::to_string(kMaxTimerRounds) +
                         " firings in one frame; the rest wait for the next frame");
            break;
        }
        TimerRec& r = timers_[best];
        Component* c = GetComponent(r.owner);
        const uint64_t seq = r.seq;
        if (c == nullptr || c->destroyed_) {
            r.owner = {};
            continue;
        }
        if (!c->HasMethod(r.name)) {
            ReportMisuse("timer \"" + r.name + "\" on object \"" + c->GetObject().Name() +
                         "\": no operation of that name is registered; the timer is dropped");
            r.owner = {};
            continue;
        }
        if (r.repeating && r.period > 0.0f) {
            r.due += r.period;
        } else if (r.repeating) {
            r.due = time_.time + time_.fixedDeltaTime;  // a zero period repeats at most once per frame
        } else {
            r.owner = {};
        }
        if (c->GetObject().ActiveInHierarchy()) {
            const std::string name = timers_[best].name;  // the list may grow during the call
            c->CallMethod(name);
        }
        (void)seq;
    }
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const TimerRec& r) { return !r.owner; }),
                  timers_.end());
}

void Scene::AddRoutine(Component& owner, Routine routine) {
    if (!routine.Valid()) return;
    routine.Resume();
    if (routine.Done()) return;
    RoutineRec rec{owner.GetHandle(), std::move(routine), 0.0, false, false, time_.frameCount};
    const RoutineWait& w = rec.routine.Wait();
    rec.realtime = w.kind == RoutineWait::Kind::Realtime;
    rec.nextFrame = w.kind == RoutineWait::Kind::NextFrame;
    rec.due = (rec.realtime ? time_.unscaledTime : time_.time) + w.seconds;
    routines_.push_back(std::move(rec));
}

void Scene::RunRoutines() {
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineRec& r = routines_[i];
        if (!r.routine.Valid()) continue;
        Component* c = GetComponent(r.owner);
        if (c == nullptr || c->destroyed_) {
            r.routine.Reset();
            continue;
        }
        if (!c->GetObject().ActiveInHierarchy()) continue;  // paused while its object is inactive
        bool due;
        if (r.nextFrame)
            due = r.startedFrame != time_.frameCount;
        else
            due = (r.realtime ? time_.unscaledTime : time_.time) + kTimeEpsilon >= r.due;
        if (!due) continue;
        Routine routine = std::move(r.routine);  // the list may grow while it runs
        routine.Resume();
        RoutineRec& back = routines_[i];
        if (routine.Done()) continue;
        const RoutineWait& w = routine.Wait();
        back.realtime = w.kind == RoutineWait::Kind::Realtime;
        back.nextFrame = w.kind == RoutineWait::Kind::NextFrame;
        back.startedFrame = time_.frameCount;
        back.due = (back.realtime ? time_.unscaledTime : time_.time) + w.seconds;
        back.routine = std::move(routine);
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const RoutineRec& r) { return !r.routine.Valid(); }),
                    routines_.end());
}

}  // namespace engine
