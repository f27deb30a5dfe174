// A small scene for the physics tests: helpers to build bodies and colliders, one fixed step per frame,
// and a recorder component that logs every contact event with the step it arrived in.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/physics/ColliderShapes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace physics_test {

// Logs "<step> <own object> <event> <other object>", e.g. "17 Ball trigger+ Ring".
class Recorder : public engine::Component {
public:
    explicit Recorder(std::vector<std::string>& log) : log_(log) {}
    // Runs after the event is logged; tests use it to destroy or disable things inside a callback.
    std::function<void(const std::string& kind, engine::Object& other)> react;

    void OnTriggerEnter(engine::Collider& other) override { Log("trigger+", other.GetObject()); }
    void OnTriggerExit(engine::Collider& other) override { Log("trigger-", other.GetObject()); }
    void OnCollisionEnter(const engine::Collision& c) override { Log("collision+", *c.other); }
    void OnCollisionExit(const engine::Collision& c) override { Log("collision-", *c.other); }

private:
    void Log(const std::string& kind, engine::Object& other) {
        const auto step = GetScene().Service<engine::PhysicsWorld>().StepCount();
        log_.push_back(std::to_string(step) + " " + GetObject().Name() + " " + kind + " " + other.Name());
        if (react) react(kind, other);
    }
    std::vector<std::string>& log_;
};

// Moves its object by code every physics step, before the world steps.
class Mover : public engine::Component {
public:
    glm::vec3 velocity{0.0f};
    void FixedUpdate() override {
        engine::Transform& t = GetTransform();
        t.SetPosition(t.Position() + velocity * GetScene().GetTime().deltaTime);
    }
};

class PhysicsScene : public ::testing::Test {
protected:
    std::vector<std::string> log;  // before the scene: unloading it still reports ends to the recorders
    engine::Scene scene;
    engine::PhysicsWorld& world = scene.Service<engine::PhysicsWorld>();

    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) scene.Frame(scene.GetTime().fixedDeltaTime);
    }
    engine::Object& Make(const std::string& name, glm::vec3 position, engine::Transform* parent = nullptr) {
        engine::Object& o = scene.CreateObject(name, parent);
        if (parent != nullptr)
            o.GetTransform().SetLocalPosition(position);
        else
            o.GetTransform().SetPosition(position);
        return o;
    }
    engine::BoxCollider& Box(engine::Object& o, glm::vec3 size, bool trigger = false) {
        auto& c = o.AddComponent<engine::BoxCollider>();
        c.SetSize(size);
        c.SetIsTrigger(trigger);
        return c;
    }
    engine::SphereCollider& Sphere(engine::Object& o, float radius, bool trigger = false) {
        auto& c = o.AddComponent<engine::SphereCollider>();
        c.SetRadius(radius);
        c.SetIsTrigger(trigger);
        return c;
    }
    engine::Rigidbody& Body(engine::Object& o, bool kinematic, bool gravity = true) {
        auto& b = o.AddComponent<engine::Rigidbody>();
        b.SetIsKinematic(kinematic);
        b.SetUseGravity(gravity);
        return b;
    }
    Recorder& Record(engine::Object& o) { return o.AddComponent<Recorder>(log); }
    // The log lines that mention an object as the receiver.
    std::vector<std::string> LogOf(const std::string& name) const {
        std::vector<std::string> out;
        for (const auto& line : log)
            if (line.find(" " + name + " ") != std::string::npos &&
                line.find(" " + name + " ") == line.find(' '))
                out.push_back(line);
        return out;
    }
};

}  // namespace physics_test
