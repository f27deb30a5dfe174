// The route finder of a computer racer: every physics step it picks a goal down the course (a wing in
// reach, the nearest platform or tower well below it, or the finish line) and keeps a heading towards it.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class Bot : public engine::Component {
public:
    // The heading before the first goal is aimed at.
    static constexpr float NoHeading = -1000.0f;
    // A search starts from this distance: a goal must be nearer.
    static constexpr float SearchRange = 100000.0f;
    // A platform or tower must lie at least this much lower than the bot.
    static constexpr float MinDrop = 20.0f;
    // Heading changes up to this many degrees are ignored.
    static constexpr float DeadBand = 2.0f;

    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // Finds the course: every platform, every tower and the finish line.
    void SetUp();
    // Forgets the route (wings in reach, touched roads, goal, heading) for a new race on the same course.
    void ResetRoute();

    // The heading in degrees in [0, 360) from the bot to `target`: 0 along +z, 90 along +x.
    float GetDirection(const engine::Object& target) const;
    static float Heading(const glm::vec3& from, const glm::vec3& to);
    // The heading kept after aiming at `heading`: changes of at most DeadBand degrees are ignored.
    static float Turned(float rotation, float heading);

    float Rotation() const { return rotation; }
    engine::Object* NextPlatform() const { return nextPlatform.Get(); }
    engine::Object* FinishLine() const { return finishLine.Get(); }
    std::vector<engine::Object*> TargetWings() const;
    std::vector<engine::Object*> MarkedRoads() const;

private:
    void SetRotation(float heading);
    bool CheckForWings();
    void CheckForPlatforms();
    // Whether `candidate` may be the next goal, and its distance from the bot if so.
    bool Qualifies(const engine::Object& candidate, float ownFinishDistance) const;
    bool IsMarked(const engine::Object& road) const;
    // Scans one list; true when it chose a goal.
    bool Scan(const std::vector<engine::ObjectRef>& list, float ownFinishDistance, float& best);

    std::vector<engine::ObjectRef> platforms;
    std::vector<engine::ObjectRef> towers;
    engine::ObjectRef finishLine;
    std::vector<engine::ObjectRef> targetWings;
    std::vector<engine::ObjectRef> markedRoads;
    engine::ObjectRef nextPlatform;
    float rotation = NoHeading;
};
