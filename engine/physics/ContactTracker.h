// Turns the collider pairs touching after each step into begin and end events, in handle order.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Handle.h"

namespace engine {

class Collider;
class Object;
class Scene;

// What the tracker needs to know about a collider from the world that owns it.
class ContactDirectory {
public:
    // The collider while it takes part in the world, else null.
    virtual Collider* LiveCollider(Handle collider) const = 0;
    // The object of the body that carries the collider, or null for a static collider.
    virtual Object* BodyObject(Handle collider) const = 0;

protected:
    ~ContactDirectory() = default;
};

class ContactTracker {
public:
    // Solid contacts keep touching until their points are this far apart, so a resting contact that
    // flickers around zero distance does not end and begin again.
    static constexpr float kSolidKeepDistance = 0.02f;

    ContactTracker(Scene& scene, const ContactDirectory& directory);

    // One observation of this step: a pair of colliders and the smallest distance between them.
    // Any order; the same pair may come several times (one per manifold or point).
    void AddSample(Handle a, Handle b, float distance, bool trigger);
    // Diffs this step's samples against the pairs touching so far, then reports ends, then begins.
    void Update();
    // The collider leaves the world: each partner that heard the begin hears the end now; the collider
    // itself hears nothing more.
    void RemoveCollider(Handle collider);

    bool Touching(Handle a, Handle b) const;
    size_t Count() const { return pairs_.size(); }

private:
    struct Pair {
        Handle a, b;  // a < b
        bool trigger = false;
        bool aHeard = false;  // which sides were told of the begin, so only they hear the end
        bool bHeard = false;
    };
    struct Sample {
        Handle a, b;
        float distance;
        bool trigger;
    };
    enum class Event { Enter, Exit };

    Pair* Find(Handle a, Handle b);
    // Tells every component of `self`'s object (and of its body's object) about `other`. Returns whether
    // the side was told at all.
    bool Deliver(Handle self, Handle other, bool trigger, Event event);
    bool Receivable(Handle collider) const;

    Scene& scene_;
    const ContactDirectory& directory_;
    std::vector<Pair> pairs_;  // sorted by (a, b)
    std::vector<Pair> next_;
    std::vector<Sample> samples_;
    std::vector<Pair> ended_;
    std::vector<Pair> begun_;
};

}  // namespace engine
