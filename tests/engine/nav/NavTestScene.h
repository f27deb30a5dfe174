// A small walkable field built by code: floors and obstacles as nav sources, agents stepped by frames.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/NavWorld.h"

namespace navtest {

inline engine::Object& AddBox(engine::Scene& scene, const char* name, glm::vec3 center, glm::vec3 size,
                              bool walkable) {
    engine::Object& o = scene.CreateObject(name);
    o.GetTransform().SetLocalPosition(center);
    o.GetTransform().SetLocalScale(size);
    o.AddComponent<engine::NavMeshSource>().SetWalkable(walkable);
    return o;
}

// A 20 x 20 floor whose top is at y = 0, with a 4 x 2 x 10 wall across the middle (along z).
inline void FloorWithWall(engine::Scene& scene) {
    AddBox(scene, "Floor", {0, -0.5f, 0}, {20, 1, 20}, true);
    AddBox(scene, "Wall", {0, 1, 0}, {4, 2, 10}, false);
}

inline engine::NavMeshAgent& AddAgent(engine::Scene& scene, glm::vec3 at, float speed = 5.0f) {
    engine::Object& o = scene.CreateObject("Agent");
    o.GetTransform().SetPosition(at);
    auto& agent = o.AddComponent<engine::NavMeshAgent>();
    agent.SetSpeed(speed);
    agent.SetAcceleration(100.0f);
    return agent;
}

// Runs whole physics steps (the fixed step is 0.02 s).
inline void Steps(engine::Scene& scene, int n) {
    for (int i = 0; i < n; ++i) scene.Frame(scene.GetTime().fixedDeltaTime);
}

}  // namespace navtest
