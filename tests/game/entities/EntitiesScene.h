// A bare scene with physics for the entity tests: objects, colliders and bodies built by code, one
// physics step per frame.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/physics/ColliderShapes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

// gtest builds a new fixture object for each test, so objects, bodies and elapsed time never carry
// over from one test to the next.
class EntitiesScene : public ::testing::Test {
protected:
    engine::Scene scene;
    // Bound from scene's own service, so it must stay declared after scene: members are
    // initialised in declaration order.
    engine::PhysicsWorld& world = scene.Service<engine::PhysicsWorld>();

    float Step() const { return scene.GetTime().fixedDeltaTime; }
    // Passing the fixed step as the frame's delta is what keeps frames and physics steps one to
    // one; n of zero or less runs no frame.
    void Steps(int n = 1) {
        for (int i = 0; i < n; ++i) scene.Frame(Step());
    }
    engine::Object& Make(const std::string& name, glm::vec3 position, const std::string& tag = "Untagged") {
        engine::Object& o = scene.CreateObject(name);
        o.GetTransform().SetPosition(position);
        o.SetTag(tag);
        return o;
    }
    engine::BoxCollider& Box(engine::Object& o, glm::vec3 size, bool trigger = false) {
        auto& c = o.AddComponent<engine::BoxCollider>();
        c.SetSize(size);
        c.SetIsTrigger(trigger);
        return c;
    }
    engine::Rigidbody& Body(engine::Object& o, bool kinematic, bool gravity = true) {
        auto& b = o.AddComponent<engine::Rigidbody>();
        b.SetIsKinematic(kinematic);
        b.SetUseGravity(gravity);
        return b;
    }
    // Each call makes a new material, so recolouring one painted object leaves the others as they
    // were.
    engine::MeshRenderer& Painted(engine::Object& o, glm::vec4 color) {
        auto& r = o.AddComponent<engine::MeshRenderer>();
        auto m = std::make_shared<engine::Material>();
        m->SetColor("_Color", color);
        r.SetSharedMaterial(m);
        return r;
    }
};
