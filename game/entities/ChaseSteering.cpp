#include "game/entities/ChaseSteering.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/physics/ColliderShapes.h"
#include "engine/render/Camera.h"
#include "game/core/SceneManager.h"
#include "game/entities/Enemy.h"

namespace {

// The world box of an object's box collider, its rotation taken as it stands (the field's boxes are
// upright and square to the axes).
bool WorldBox(const engine::Object& o, glm::vec3& lo, glm::vec3& hi) {
    const auto* box = o.GetComponent<engine::BoxCollider>();
    if (box == nullptr) return false;
    const engine::Transform& t = o.GetTransform();
    const glm::vec3 half = box->Size() * t.LossyScale() * 0.5f;
    const glm::vec3 c = t.TransformPoint(box->Center());
    lo = c - glm::abs(half);
    hi = c + glm::abs(half);
    return true;
}

}  // namespace

void ChaseSteering::Start() {
    if (engine::Object* o = GetScene().FindWithTag("SceneManager")) session = o->GetComponent<SceneManager>();
    GetScene().ForEachObject([&](engine::Object& o) {
        Box b;
        if (!o.ActiveInHierarchy() || !WorldBox(o, b.min, b.max)) return;
        if (o.CompareTag("Platform"))
            floors_.push_back(b);
        else if (const auto* src = o.GetComponent<engine::NavMeshSource>();
                 src != nullptr && !src->Walkable())
            obstacles_.push_back(b);
    });
}

float ChaseSteering::Radius() const {
    return GetTransform().LocalScale().x * 0.5f;
}

void ChaseSteering::FixedUpdate() {
    ReadPointer();
    SceneManager* s = session.Get();
    if (s == nullptr) return;
    if (s->state() == SceneState::InGame) Move(GetScene().GetTime().deltaTime);
    // A new level puts the ball back on the floor.
    if (s->state() == SceneState::MainMenu) {
        falling_ = false;
        fallSpeed_ = 0.0f;
    }
}

void ChaseSteering::ReadPointer() {
    engine::Input& input = GetScene().Service<engine::Input>();
    const double now = GetScene().GetTime().time;
    SceneManager* s = session.Get();
    if (input.GetMouseButtonDown(0)) {
        pressed_ = current_ = input.MousePosition();
        pressedAt_ = now;
        held_ = true;
        moved_ = false;
        // The touch that starts a level is no tap on an enemy.
        pressedInGame_ = s != nullptr && s->state() == SceneState::InGame;
    }
    if (held_) {
        current_ = input.MousePosition();
        if (glm::distance(current_, pressed_) >= TapPixels) moved_ = true;
    }
    if (input.GetMouseButtonUp(0)) {
        const bool tap = held_ && pressedInGame_ && !moved_ && now - pressedAt_ <= TapSeconds;
        held_ = false;
        if (tap && s != nullptr && s->state() == SceneState::InGame)
            if (Enemy* e = EnemyAt(input.MousePosition())) e->OnHit(TapEnergy);
        return;
    }
    // The first drag step of a level starts it; the session ignores it until the menu is up.
    if (input.GetMouseButton(0) && held_ && s != nullptr && s->state() == SceneState::MainMenu)
        s->StartGame();
}

Enemy* ChaseSteering::EnemyAt(glm::vec2 screen) const {
    const engine::Camera* cam = engine::Camera::Main(GetScene());
    if (cam == nullptr) return nullptr;
    Enemy* best = nullptr;
    float bestDist = TapReachPixels;
    GetScene().ForEachObject([&](engine::Object& o) {
        auto* e = o.GetComponent<Enemy>();
        if (e == nullptr || !o.ActiveInHierarchy() || e->state() == EnemyState::Disabled) return;
        // Aimed at the body's middle, a little above the feet.
        const glm::vec3 p = cam->WorldToScreenPoint(o.GetTransform().Position() + glm::vec3(0, 0.9f, 0));
        if (p.z <= 0.0f) return;
        const float d = glm::distance(glm::vec2(p), screen);
        if (d < bestDist) {
            bestDist = d;
            best = e;
        }
    });
    return best;
}

bool ChaseSteering::Supported(const glm::vec3& p, float* top) const {
    const float r = Radius();
    for (const Box& b : floors_)
        if (p.x >= b.min.x && p.x <= b.max.x && p.z >= b.min.z && p.z <= b.max.z &&
            p.y - r >= b.max.y - 0.3f) {
            *top = b.max.y;
            return true;
        }
    return false;
}

void ChaseSteering::PushOutOfObstacles(glm::vec3& p) const {
    const float r = Radius();
    for (const Box& b : obstacles_) {
        if (p.y - r >= b.max.y) continue;
        // The nearest point of the footprint to the ball's centre; inside the radius, push out along it.
        const glm::vec2 c(std::clamp(p.x, b.min.x, b.max.x), std::clamp(p.z, b.min.z, b.max.z));
        glm::vec2 away(p.x - c.x, p.z - c.y);
        const float d = glm::length(away);
        if (d >= r) continue;
        if (d < 1e-5f) {  // the centre is inside: out through the nearest side
            const float dx0 = p.x - b.min.x, dx1 = b.max.x - p.x, dz0 = p.z - b.min.z, dz1 = b.max.z - p.z;
            const float m = std::min({dx0, dx1, dz0, dz1});
            if (m == dx0)
                p.x = b.min.x - r;
            else if (m == dx1)
                p.x = b.max.x + r;
            else if (m == dz0)
                p.z = b.min.z - r;
            else
                p.z = b.max.z + r;
            continue;
        }
        away *= (r - d) / d;
        p.x += away.x;
        p.z += away.y;
    }
}

void ChaseSteering::Move(float dt) {
    engine::Transform& t = GetTransform();
    glm::vec3 p = t.Position();
    const glm::vec3 start = p;
    if (!falling_ && held_) {
        const glm::vec2 drag = current_ - pressed_;
        const float len = glm::length(drag);
        const float amount = std::clamp((len - DeadPixels) / (FullPixels - DeadPixels), 0.0f, 1.0f);
        if (amount > 0.0f) {
            // Screen right and up as seen by the camera, laid flat on the field.
            glm::vec3 right(1, 0, 0), ahead(0, 0, 1);
            if (const engine::Camera* cam = engine::Camera::Main(GetScene())) {
                const glm::vec3 f = cam->GetTransform().Forward();
                if (f.x * f.x + f.z * f.z > 1e-6f) {
                    ahead = glm::normalize(glm::vec3(f.x, 0, f.z));
                    right = glm::vec3(ahead.z, 0, -ahead.x);
                }
            }
            const glm::vec3 dir = glm::normalize(right * drag.x + ahead * drag.y);
            p += dir * (MaxSpeed * amount * dt);
        }
        PushOutOfObstacles(p);
    }
    float top = 0.0f;
    if (!falling_ && Supported(p, &top)) {
        p.y = top + Radius();
        fallSpeed_ = 0.0f;
    } else {
        // Off the edge: the ball drops and cannot climb back onto a floor it has fallen below.
        falling_ = true;
        fallSpeed_ += Gravity * dt;
        p.y -= fallSpeed_ * dt;
    }
    t.SetPosition(p);
    // Rolls as far as it went: about the axis across its way.
    const glm::vec3 moved(p.x - start.x, 0.0f, p.z - start.z);
    const float dist = glm::length(moved);
    if (dist > 1e-5f) {
        const glm::vec3 axis = glm::normalize(glm::vec3(moved.z, 0.0f, -moved.x));
        t.SetRotation(glm::angleAxis(dist / Radius(), axis) * t.Rotation());
    }
    if (p.y < FallDeathY)
        if (SceneManager* s = session.Get()) s->Die();
}
