/*
 * Steers a bot by keeping a heading towards one target at a time; nothing here moves the object.
 * Each physics step a wing in the list takes precedence, and otherwise the current goal is
 * followed or a new one is searched for. The trigger callbacks feed that choice: entering a wing
 * lists it, while touching a platform or tower marks it and clears the goal, which leads to a new
 * search. Marked roads stay excluded until ResetRoute. Targets are held as handles and checked for
 * destruction when they are used.
 */
#include "game/entities/Bot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "game/entities/Weapon.h"

namespace {
std::vector<engine::ObjectRef> Refs(const std::vector<engine::Object*>& objects) {
    return {objects.begin(), objects.end()};
}

// Anything carrying a Weapon counts as a wing, whatever its tag or name.
bool IsWing(const engine::Object& o) {
    return o.GetComponent<Weapon>() != nullptr;
}
}  // namespace

void Bot::Start() {
    SetUp();
}

// Replaces the lists rather than adding to them, so it can be run again; objects that join the
// course later are not considered until then.
void Bot::SetUp() {
    engine::Scene& scene = GetScene();
    platforms = Refs(scene.FindObjectsWithTag("Platform"));
    towers = Refs(scene.FindObjectsWithTag("Tower"));
    finishLine = scene.FindWithTag("FinishLine");
}

void Bot::ResetRoute() {
    targetWings.clear();
    markedRoads.clear();
    nextPlatform = engine::ObjectRef();
    // NoHeading lies far more than DeadBand from every value in [0, 360), so the first aim is
    // taken whatever its direction.
    rotation = NoHeading;
}

float Bot::Heading(const glm::vec3& from, const glm::vec3& to) {
    const float degrees = std::atan2(to.x - from.x, to.z - from.z) * 57.29578f;
    // atan2 gives -180 to 180, so a full turn is added before the remainder is taken: a target
    // straight along -x gives -90, then 270. Height plays no part.
    return std::fmod(degrees + 360.0f, 360.0f);
}

float Bot::GetDirection(const engine::Object& target) const {
    return Heading(GetTransform().Position(), target.GetTransform().Position());
}

float Bot::Turned(float rotation, float heading) {
    // Plain numbers: 359 and 1 are 358 apart, so that turn is taken.
    return std::abs(heading - rotation) > DeadBand ? heading : rotation;
}

void Bot::SetRotation(float heading) {
    rotation = Turned(rotation, heading);
}

void Bot::FixedUpdate() {
    // The goal is left alone while a wing is chased, so the bot returns to it once the list is
    // empty.
    if (CheckForWings()) return;
    CheckForPlatforms();
}

bool Bot::CheckForWings() {
    // A wing destroyed while listed is no wing: it is dropped before the bot aims.
    std::erase_if(targetWings, [](const engine::ObjectRef& w) { return !w; });
    if (targetWings.empty()) return false;
    SetRotation(GetDirection(*targetWings.front().Get()));
    return true;
}

// Matches by handle and also requires the marked object to be alive, so the mark of a destroyed
// road matches nothing.
bool Bot::IsMarked(const engine::Object& road) const {
    const engine::Handle h = road.GetHandle();
    return std::any_of(markedRoads.begin(), markedRoads.end(),
                       [h](const engine::ObjectRef& r) { return r.GetHandle() == h && r; });
}

bool Bot::Qualifies(const engine::Object& candidate, float ownFinishDistance) const {
    if (IsMarked(candidate) || candidate.Name() == "StartPlatform") return false;
    const glm::vec3 p = candidate.GetTransform().Position();
    // A bot at height 50 accepts only candidates at height 30 or lower.
    if (p.y > GetTransform().Position().y - MinDrop) return false;
    const engine::Object* finish = finishLine.Get();
    if (finish == nullptr) return false;
    // The candidate must be no farther from the finish than the bot is. Without a finish line
    // nothing qualifies.
    return glm::distance(p, finish->GetTransform().Position()) <= ownFinishDistance;
}

// `best` goes in as the distance to beat and comes out as the distance of the choice, so a second
// scan or the finish test can carry on from it.
bool Bot::Scan(const std::vector<engine::ObjectRef>& list, float ownFinishDistance, float& best) {
    bool chose = false;
    const glm::vec3 own = GetTransform().Position();
    for (const engine::ObjectRef& ref : list) {
        const engine::Object* candidate = ref.Get();
        if (candidate == nullptr || !Qualifies(*candidate, ownFinishDistance)) continue;
        const float d = glm::distance(candidate->GetTransform().Position(), own);
        if (d < best) {  // ties keep the earlier candidate
            nextPlatform = ref;
            best = d;
            chose = true;
        }
    }
    return chose;
}

void Bot::CheckForPlatforms() {
    engine::Object* finish = finishLine.Get();
    // A goal that has been destroyed counts as no goal.
    if (engine::Object* goal = nextPlatform.Get()) {
        // Platforms and towers are aimed at afresh each step; the finish line keeps the heading
        // set when it was chosen.
        if (!(nextPlatform == finishLine)) SetRotation(GetDirection(*goal));
        return;
    }
    nextPlatform = engine::ObjectRef();
    const bool platformsFirst = engine::SharedRandom().Range(0, 10) < 4;
    const auto& first = platformsFirst ? platforms : towers;
    const auto& second = platformsFirst ? towers : platforms;

    const glm::vec3 own = GetTransform().Position();
    const float ownFinishDistance =
        finish != nullptr ? glm::distance(own, finish->GetTransform().Position()) : SearchRange;
    float best = SearchRange;
    // The second list is read only if the first offered nothing, so a nearer tower loses to a
    // farther platform when platforms go first.
    if (!Scan(first, ownFinishDistance, best)) Scan(second, ownFinishDistance, best);
    // The finish wins only when nearer than the choice: at 60 it beats a platform at 80. With no
    // choice, best is still SearchRange.
    if (finish != nullptr && ownFinishDistance < best) nextPlatform = finishLine;
    if (engine::Object* goal = nextPlatform.Get()) SetRotation(GetDirection(*goal));
}

void Bot::OnTriggerEnter(engine::Collider& other) {
    engine::Object& o = other.GetObject();
    // One entry is added per enter and one removed per exit, so a wing entered twice must be left
    // twice.
    if (IsWing(o)) targetWings.emplace_back(&o);
    if ((o.CompareTag("Platform") || o.CompareTag("Tower")) && !IsMarked(o)) {
        markedRoads.emplace_back(&o);
        // Any newly touched road clears the goal, even if it was not the goal; touching a marked
        // one again changes nothing.
        nextPlatform = engine::ObjectRef();
    }
}

void Bot::OnTriggerExit(engine::Collider& other) {
    engine::Object& o = other.GetObject();
    if (!IsWing(o)) return;
    const engine::Handle h = o.GetHandle();
    const auto it = std::find_if(targetWings.begin(), targetWings.end(),
                                 [h](const engine::ObjectRef& w) { return w.GetHandle() == h; });
    // The wing may already be gone from the list, for instance after ResetRoute.
    if (it != targetWings.end()) targetWings.erase(it);
}

std::vector<engine::Object*> Bot::TargetWings() const {
    std::vector<engine::Object*> out;
    for (const auto& w : targetWings)
        if (engine::Object* o = w.Get()) out.push_back(o);
    return out;
}

std::vector<engine::Object*> Bot::MarkedRoads() const {
    std::vector<engine::Object*> out;
    for (const auto& r : markedRoads)
        if (engine::Object* o = r.Get()) out.push_back(o);
    return out;
}
