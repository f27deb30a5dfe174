/*
 * Records where each tracked object stood at the start and end of the last physics step, and draws
 * it moved back along that motion. The constructor hooks BeginStep and EndStep into the scene's
 * step stages, which refresh the poses. Track and Untrack keep entries_ packed, with bySlot_ as
 * its index, and DrawMatrix combines an entry with the current world matrix.
 */
#include "engine/core/DrawPoses.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Object.h"

namespace engine {

DrawPoses::DrawPoses(Scene& scene) : scene_(scene) {
    scene_.OnStage(Stage::StepBegin, [this] { BeginStep(); });
    scene_.OnStage(Stage::StepEnd, [this] { EndStep(); });
}

void DrawPoses::Track(const Object& object) {
    if (Find(object) != nullptr) return;
    const Handle h = object.GetHandle();
    if (bySlot_.size() <= h.index) bySlot_.resize(h.index + 1, -1);
    Entry e;
    e.object = h;
    // Equal start and end poses mean no motion, so the object is drawn where it stands until a
    // step moves it.
    e.startPosition = e.endPosition = object.GetTransform().Position();
    e.startRotation = e.endRotation = object.GetTransform().Rotation();
    bySlot_[h.index] = static_cast<int>(entries_.size());
    entries_.push_back(e);
}

void DrawPoses::Untrack(const Object& object) {
    if (Find(object) == nullptr) return;
    const Handle h = object.GetHandle();
    const auto i = static_cast<size_t>(bySlot_[h.index]);
    bySlot_[h.index] = -1;
    // The last entry fills the gap and its index is updated: removing A from A, B, C leaves C, B.
    if (i + 1 != entries_.size()) {
        entries_[i] = entries_.back();
        bySlot_[entries_[i].object.index] = static_cast<int>(i);
    }
    entries_.pop_back();
}

const DrawPoses::Entry* DrawPoses::Find(const Object& object) const {
    const Handle h = object.GetHandle();
    if (h.index >= bySlot_.size() || bySlot_[h.index] < 0) return nullptr;
    const Entry& e = entries_[static_cast<size_t>(bySlot_[h.index])];
    // Slots are reused, so the generation must match too, or a new object would pass for the dead
    // one.
    return e.object == h ? &e : nullptr;
}

void DrawPoses::BeginStep() {
    // This step is not counted yet. With 7 steps done, both this and EndStep arrive at 8.
    const uint64_t step = scene_.GetTime().fixedStepCount + 1;
    for (Entry& e : entries_) {
        const Object* o = scene_.Get(e.object);
        if (o == nullptr) continue;
        e.startPosition = o->GetTransform().Position();
        e.startRotation = o->GetTransform().Rotation();
        e.startedStep = step;
    }
}

void DrawPoses::EndStep() {
    // The step counter has already moved on to count the step that ends here.
    const uint64_t step = scene_.GetTime().fixedStepCount;
    for (Entry& e : entries_) {
        const Object* o = scene_.Get(e.object);
        if (o == nullptr) continue;
        e.endPosition = o->GetTransform().Position();
        e.endRotation = o->GetTransform().Rotation();
        // Tracked during the step: it has made no motion of its own yet.
        if (e.startedStep != step) {
            e.startPosition = e.endPosition;
            e.startRotation = e.endRotation;
        }
    }
}

float DrawPoses::StepFraction() const {
    const Time& t = scene_.GetTime();
    if (t.fixedDeltaTime <= 0.0f) return 1.0f;
    return std::clamp(static_cast<float>(t.accumulator / t.fixedDeltaTime), 0.0f, 1.0f);
}

glm::mat4 DrawPoses::DrawMatrix(const Object& object) const {
    const glm::mat4 world = object.GetTransform().LocalToWorld();
    if (entries_.empty()) return world;
    const Transform* t = &object.GetTransform();
    const Entry* e = nullptr;
    // Starts at the object itself and climbs to its nearest tracked ancestor.
    for (; t != nullptr && e == nullptr; t = t->Parent()) e = Find(t->GetObject());
    if (e == nullptr) return world;
    const Object* tracked = scene_.Get(e->object);
    if (tracked == nullptr) return world;

    // With a quarter of a step built up this is 0.75, so three quarters of the last move are taken
    // back.
    const float behind = 1.0f - StepFraction();
    const glm::vec3 stepMove = e->endPosition - e->startPosition;
    // The world-space turn that takes the start rotation to the end rotation.
    const glm::quat stepTurn = e->endRotation * glm::inverse(e->startRotation);
    if (behind <= 0.0f || (stepMove == glm::vec3(0.0f) && stepTurn == glm::quat(1, 0, 0, 0))) return world;
    // Turned back about the tracked object's own position, then moved back.
    const glm::vec3 p = tracked->GetTransform().Position();
    const glm::quat back = glm::slerp(glm::quat(1, 0, 0, 0), glm::inverse(stepTurn), behind);
    // Applied from right to left: p goes to the origin, the turn is undone by its share, and the
    // result lands at p less its share of the move. Acting on the world matrix, it carries
    // children rigidly along.
    const glm::mat4 correction = glm::translate(glm::mat4(1.0f), p - behind * stepMove) *
                                 glm::mat4_cast(back) * glm::translate(glm::mat4(1.0f), -p);
    return correction * world;
}

}  // namespace engine
