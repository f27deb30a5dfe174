/*
 * Turns the distances sampled in a step into enter and exit callbacks on components. AddSample
 * collects, then Update sorts and merges the samples and walks them beside the sorted pairs_ to
 * find which pairs go on, end or begin, and Deliver makes the calls. A callback may lead back into
 * RemoveCollider, so the code works with handles and copied pairs and looks the live state up
 * again after each call. Pairs are stored with the lower handle first, which Find and the walk
 * rely on.
 */
#include "engine/physics/ContactTracker.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"

namespace engine {

namespace {
// Orders by a, then by b. The sort, the search in Find and the walk in Update must all use this
// one order.
bool KeyLess(Handle a1, Handle b1, Handle a2, Handle b2) {
    if (a1 != a2) return a1 < a2;
    return b1 < b2;
}
}  // namespace

ContactTracker::ContactTracker(Scene& scene, const ContactDirectory& directory)
    : scene_(scene), directory_(directory) {
    pairs_.reserve(64);
    next_.reserve(64);
    samples_.reserve(128);
    ended_.reserve(32);
    begun_.reserve(32);
}

void ContactTracker::AddSample(Handle a, Handle b, float distance, bool trigger) {
    if (a == b) return;
    // Makes (7, 3) and (3, 7) the same key, so that their samples merge.
    if (b < a) std::swap(a, b);
    samples_.push_back({a, b, distance, trigger});
}

// Takes the handles in either order. The pointer is good only until pairs_ changes, so it must not
// be kept across a callback.
ContactTracker::Pair* ContactTracker::Find(Handle a, Handle b) {
    if (b < a) std::swap(a, b);
    auto it = std::lower_bound(pairs_.begin(), pairs_.end(), a,
                               [b](const Pair& p, Handle key) { return KeyLess(p.a, p.b, key, b); });
    return it != pairs_.end() && it->a == a && it->b == b ? &*it : nullptr;
}

bool ContactTracker::Touching(Handle a, Handle b) const {
    return const_cast<ContactTracker*>(this)->Find(a, b) != nullptr;
}

void ContactTracker::Update() {
    std::sort(samples_.begin(), samples_.end(),
              [](const Sample& x, const Sample& y) { return KeyLess(x.a, x.b, y.a, y.b); });
    // Merge the samples of one pair, keeping the closest distance.
    size_t merged = 0;
    // Merges in place: the first merged entries are finished. Distances 0.01 and -0.02 for one
    // pair leave -0.02, and a single trigger sample makes the whole pair a trigger.
    for (size_t i = 0; i < samples_.size(); ++i) {
        if (merged > 0 && samples_[merged - 1].a == samples_[i].a &&
            samples_[merged - 1].b == samples_[i].b) {
            Sample& m = samples_[merged - 1];
            m.distance = std::min(m.distance, samples_[i].distance);
            m.trigger = m.trigger || samples_[i].trigger;
        } else {
            samples_[merged++] = samples_[i];
        }
    }
    samples_.resize(merged);

    next_.clear();
    ended_.clear();
    begun_.clear();
    size_t p = 0;
    for (const Sample& s : samples_) {
        // Old pairs that sort before this sample had no sample in this step, so they have ended.
        // With old pairs (1, 2) and (3, 4) and one sample for (3, 4), the first ends and the
        // second is known.
        while (p < pairs_.size() && KeyLess(pairs_[p].a, pairs_[p].b, s.a, s.b))
            ended_.push_back(pairs_[p++]);
        const bool known = p < pairs_.size() && pairs_[p].a == s.a && pairs_[p].b == s.b;
        // The old entry is carried over whole, so aHeard and bHeard last until the exit.
        if (known && pairs_[p].trigger == s.trigger) {
            // At a distance of 0.01 a touching solid pair goes on, while a trigger pair ends.
            const float keep = s.trigger ? 0.0f : kSolidKeepDistance;
            if (s.distance <= keep)
                next_.push_back(pairs_[p]);
            else
                ended_.push_back(pairs_[p]);
            ++p;
            continue;
        }
        if (known) ended_.push_back(pairs_[p++]);  // the trigger flag changed: a new kind of contact
        // A begin needs real contact: a solid pair at 0.01 that was not touching does not start.
        if (s.distance <= 0.0f) {
            Pair fresh{s.a, s.b, s.trigger, false, false};
            next_.push_back(fresh);
            begun_.push_back(fresh);
        }
    }
    while (p < pairs_.size()) ended_.push_back(pairs_[p++]);
    // Done before the first callback, so that Touching and RemoveCollider see this step's pairs
    // when a callback reaches them.
    pairs_.swap(next_);
    samples_.clear();

    // Ends first, so an object that leaves one volume and enters the next hears them in that order.
    for (const Pair& e : ended_) {
        if (e.aHeard) Deliver(e.a, e.b, e.trigger, Event::Exit);
        if (e.bHeard) Deliver(e.b, e.a, e.trigger, Event::Exit);
    }
    for (const Pair& b : begun_) {
        // A callback before this one may have ended the pair already (a collider disabled or destroyed).
        if (Find(b.a, b.b) == nullptr) continue;
        // Neither side hears a begin from an object that is on its way out.
        if (!Receivable(b.a) || !Receivable(b.b)) continue;
        // Mark the side as told before the call: if the callback ends the pair, this side hears the end.
        Find(b.a, b.b)->aHeard = true;
        Deliver(b.a, b.b, b.trigger, Event::Enter);
        // The callback may have changed pairs_, so the pair is searched for again. If the second
        // side is not told here, bHeard stays false and it hears no exit either.
        Pair* live = Find(b.a, b.b);
        if (live == nullptr || !Receivable(b.a) || !Receivable(b.b)) continue;
        live->bHeard = true;
        Deliver(b.b, b.a, b.trigger, Event::Enter);
    }
}

void ContactTracker::RemoveCollider(Handle collider) {
    // Local, because a callback below may remove another collider and enter this method again.
    std::vector<Pair> gone;
    for (size_t i = 0; i < pairs_.size();) {
        if (pairs_[i].a == collider || pairs_[i].b == collider) {
            gone.push_back(pairs_[i]);
            // Erasing in place keeps pairs_ sorted; filling the gap with the last pair would break
            // Find.
            pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    for (const Pair& g : gone) {
        const bool selfIsA = g.a == collider;
        const Handle partner = selfIsA ? g.b : g.a;
        // Deliver gives up when the directory no longer knows the other side, so the leaving
        // collider must still be live there during this call.
        if (selfIsA ? g.bHeard : g.aHeard) Deliver(partner, collider, g.trigger, Event::Exit);
    }
}

// Stricter than being live: a collider on an object being destroyed is told nothing, yet its
// partner can still hear an exit that names it.
bool ContactTracker::Receivable(Handle collider) const {
    const Collider* c = directory_.LiveCollider(collider);
    return c != nullptr && !c->GetObject().IsDestroying();
}

bool ContactTracker::Deliver(Handle self, Handle other, bool trigger, Event event) {
    if (!Receivable(self) || directory_.LiveCollider(other) == nullptr) return false;
    const uint32_t hook = trigger ? (event == Event::Enter ? kHookTriggerEnter : kHookTriggerExit)
                                  : (event == Event::Enter ? kHookCollisionEnter : kHookCollisionExit);
    Collider* selfCollider = directory_.LiveCollider(self);
    Handle receivers[2] = {selfCollider->GetObject().GetHandle(), {}};
    // The body's object is added only when it differs from the collider's own, or its components
    // would be told twice. An empty handle marks the unused slot.
    if (Object* bodyObject = directory_.BodyObject(self); bodyObject != nullptr)
        if (bodyObject->GetHandle() != receivers[0]) receivers[1] = bodyObject->GetHandle();

    for (Handle receiverHandle : receivers) {
        if (!receiverHandle) continue;
        const Object* start = scene_.Get(receiverHandle);
        if (start == nullptr) continue;
        // Components added by a callback wait for the next event.
        const size_t count = start->Components().size();
        for (size_t i = 0; i < count; ++i) {
            // Re-check everything: the previous callback may have destroyed or disabled either side.
            Object* receiver = scene_.Get(receiverHandle);
            if (receiver == nullptr || receiver->IsDestroying()) break;
            if (!Receivable(self)) return true;
            Collider* otherCollider = directory_.LiveCollider(other);
            if (otherCollider == nullptr) return true;
            // The count was taken before the callbacks, and the list may have become shorter
            // since.
            if (i >= receiver->Components().size()) break;
            Component* c = receiver->Components()[i].get();
            if ((c->Hooks() & hook) == 0 || !c->IsActiveAndEnabled()) continue;
            const Collision collision{&otherCollider->GetObject(), otherCollider};
            switch (hook) {
                case kHookTriggerEnter:
                    c->OnTriggerEnter(*otherCollider);
                    break;
                case kHookTriggerExit:
                    c->OnTriggerExit(*otherCollider);
                    break;
                case kHookCollisionEnter:
                    c->OnCollisionEnter(collision);
                    break;
                default:
                    c->OnCollisionExit(collision);
                    break;
            }
        }
    }
    return true;
}

}  // namespace engine
