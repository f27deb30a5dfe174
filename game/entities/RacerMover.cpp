/*
 * Turns a heading into a velocity once per physics step. The step reads the drag, shows the pose,
 * judges from the velocity left by the last step whether the racer is stuck, then turns and writes
 * the new velocity. RaceManager sets the running, gliding and finished flags and reads the stuck
 * time and last road, while OnTriggerEnter passes touches the other way.
 */
#include "game/entities/RacerMover.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ColliderShapes.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/SceneManager.h"
#include "game/entities/Bot.h"
#include "game/entities/RaceManager.h"
#include "game/entities/Weapon.h"
#include "game/fx/CharAnimator.h"

void RacerMover::Load(const nlohmann::json& props) {
    if (auto it = props.find("player"); it != props.end()) {
        if (!it->is_boolean()) throw std::invalid_argument("RacerMover: \"player\" must be true or false");
        player = it->get<bool>();
    }
    if (auto it = props.find("speed"); it != props.end()) {
        if (!it->is_number() || it->get<float>() <= 0.0f)
            throw std::invalid_argument("RacerMover: \"speed\" must be a number above 0");
        speedFactor = it->get<float>();
    }
}

// Only the rigid body is required. The roads are gathered once, so a platform added later is
// unknown to OverRoad.
void RacerMover::Start() {
    body = GetComponent<engine::Rigidbody>();
    if (!body) throw std::runtime_error("the racer \"" + GetObject().Name() + "\" has no rigid body");
    bot = GetComponent<Bot>();
    if (auto* c = GetObject().GetComponentInChildren<CharAnimator>(true)) {
        c->SetUp(GetObject().GetComponentInChildren<engine::Animator>(true));
        character = c;
    }
    race = GetScene().FindObjectOfType<RaceManager>();
    if (engine::Object* s = GetScene().FindWithTag("SceneManager"))
        sceneManager = s->GetComponent<SceneManager>();
    for (engine::Object* o : GetScene().FindObjectsWithTag("Platform")) roads.emplace_back(o);
    for (engine::Object* o : GetScene().FindObjectsWithTag("Tower")) roads.emplace_back(o);
    ShowHeading();
}

engine::Transform& RacerMover::Model() const {
    engine::Transform* model = GetTransform().Find("Model");
    return model != nullptr ? *model : GetTransform();
}

float RacerMover::TurnTowards(float from, float to, float maxTurn) {
    // From 350 to 10: -340 + 540 = 200, less 180 gives +20, not -340. The added 540 keeps fmod's
    // input positive for headings in [0, 360), as fmod keeps the sign of its input.
    float delta = std::fmod(to - from + 540.0f, 360.0f) - 180.0f;  // the short way, in [-180, 180)
    if (delta > maxTurn) delta = maxTurn;
    if (delta < -maxTurn) delta = -maxTurn;
    // Adding 360 first handles a turn below zero: 2 - 5 becomes 357.
    return std::fmod(from + delta + 360.0f, 360.0f);
}

// A drag is measured between two calls, and the position (0, 0) marks that none is under way. The
// call that sees the press returns 0, as both positions are then the same.
float RacerMover::ReadDrag() {
    engine::Input& input = GetScene().Service<engine::Input>();
    if (input.GetMouseButtonDown(0)) touchPosition = input.MousePosition();
    if (input.GetMouseButtonUp(0)) {
        touchStartPosition = touchPosition = glm::vec2(0.0f);
        return 0.0f;
    }
    if (!input.GetMouseButton(0) || touchPosition == glm::vec2(0.0f)) return 0.0f;
    // Holding the button is enough to start the level; the pointer need not have moved.
    if (SceneManager* s = sceneManager.Get(); s != nullptr && s->state() == SceneState::MainMenu)
        s->StartGame();
    touchStartPosition = touchPosition;
    touchPosition = input.MousePosition();
    return touchPosition.x - touchStartPosition.x;
}

void RacerMover::FixedUpdate() {
    // Read before the running test, because the racer stands still in the menu and this drag is
    // what starts the level.
    const float drag = player ? ReadDrag() : 0.0f;
    engine::Rigidbody* rb = body.Get();
    if (rb == nullptr) return;
    glm::vec3 v = rb->Velocity();
    const float dt = GetScene().GetTime().fixedDeltaTime;
    ShowPose(v.y);
    if (!running || finished) {
        stuckTime = 0.0f;
        // The vertical speed is kept so that a waiting or finished racer still falls to the
        // ground.
        rb->SetVelocity({0.0f, v.y, 0.0f});
        return;
    }
    // The velocity set last step, as the simulation let it be: standing and slow while it should run means
    // stuck (sliding down a wall still gets somewhere).
    const bool stuck = glm::length(glm::vec2(v.x, v.z)) < 0.25f * RunSpeed && std::abs(v.y) < 1.0f;
    stuckTime = stuck ? stuckTime + dt : 0.0f;
    if (player) {
        // Dragging right turns right: towards -z while running down the course.
        heading = std::fmod(heading + drag * DegreesPerPixel + 360.0f, 360.0f);
    } else if (Bot* b = bot.Get(); b != nullptr && b->Rotation() != Bot::NoHeading) {
        // A bot without a heading leaves the racer on its present course.
        heading = TurnTowards(heading, b->Rotation(), TurnRate * dt);
    }
    const float radians = glm::radians(heading);
    const float speed = (gliding ? GlideSpeed : RunSpeed) * speedFactor;
    // Limits only sinking, so upward speed is untouched. Above a road the cap is off and the racer
    // falls at full speed.
    if (gliding && v.y < -GlideSinkSpeed && !OverRoad()) v.y = -GlideSinkSpeed;
    // Heading 0 runs along +z and 90 along +x, hence the sine for x and the cosine for z.
    rb->SetVelocity({std::sin(radians) * speed, v.y, std::cos(radians) * speed});
    ShowHeading();
}

// Treats each road's box as aligned with the world axes. Its top must be at or below the racer's
// position, however far down; roads without a box are skipped.
bool RacerMover::OverRoad() const {
    const glm::vec3 at = GetTransform().Position();
    for (const engine::ObjectRef& ref : roads) {
        const engine::Object* road = ref.Get();
        const auto* box = road != nullptr ? road->GetComponent<engine::BoxCollider>() : nullptr;
        if (box == nullptr) continue;
        const glm::vec3 c = road->GetTransform().TransformPoint(box->Center());
        const glm::vec3 half = box->Size() * road->GetTransform().LossyScale() * 0.5f;
        if (c.y + half.y <= at.y && std::abs(at.x - c.x) < half.x && std::abs(at.z - c.z) < half.z)
            return true;
    }
    return false;
}

// Remembers the pose shown, so the animator is called only on a change, with the old pose switched
// off first.
void RacerMover::ShowPose(float verticalSpeed) {
    CharAnimator* c = character.Get();
    if (c == nullptr) return;
    // The order matters: a finished racer cheers even if not running. A glide capped at 2.5 stays
    // above the -4 limit and keeps the running pose.
    const Animation want = finished                ? Animation::Win
                           : !running              ? Animation::Idle
                           : verticalSpeed < -4.0f ? Animation::Fall
                                                   : Animation::Move;
    if (static_cast<int>(want) == pose) return;
    if (pose >= 0) c->SetAnimation(static_cast<Animation>(pose), -1, false);
    c->SetAnimation(want, -1, true);
    pose = static_cast<int>(want);
}

void RacerMover::ShowHeading() {
    engine::Transform& model = Model();
    // Without a "Model" child, Model() gives the racer's own transform, which is not turned here.
    if (&model != &GetTransform()) model.SetLocalEulerAngles({0.0f, heading, 0.0f});
}

// Also clears the running flag, so the racer holds still until SetRunning is called. The speeds
// are zeroed so that a fall does not carry on from the new place.
void RacerMover::PlaceAt(const glm::vec3& position) {
    GetTransform().SetPosition(position);
    GetTransform().SetLocalScale(1.0f);
    if (engine::Rigidbody* rb = body.Get()) {
        rb->SetVelocity(glm::vec3(0.0f));
        rb->SetAngularVelocity(glm::vec3(0.0f));
    }
    heading = StartHeading;
    running = gliding = finished = false;
    stuckTime = 0.0f;
    lastRoad = engine::ObjectRef();
    ShowHeading();
}

// The road is noted even without a race manager. Finish and wing touches are passed on unfiltered;
// RaceManager decides which count.
void RacerMover::OnTriggerEnter(engine::Collider& other) {
    engine::Object& o = other.GetObject();
    if (o.CompareTag("Platform") || o.CompareTag("Tower")) lastRoad = &o;
    RaceManager* r = race.Get();
    if (r == nullptr) return;
    if (o.CompareTag("FinishLine")) r->OnFinishLine(*this);
    if (Weapon* wing = o.GetComponent<Weapon>()) r->OnWingReached(*this, *wing);
}
