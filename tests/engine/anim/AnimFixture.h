// A small rig for animator tests: a root with an arm and a hand, and clips that move them by
// easy-to-check amounts.
#pragma once

#include <memory>
#include <string>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"

namespace animtest {

// A clip of `duration` seconds that holds the arm at x = `armX` (two equal keys, linear).
inline engine::AnimationClip HoldClip(std::string name, float duration, float armX) {
    engine::AnimationClip clip;
    clip.name = std::move(name);
    engine::AnimationChannel c;
    c.target = "Arm";
    c.path = engine::ChannelPath::Translation;
    c.times = {0.0f, duration};
    c.values = {{armX, 0, 0, 0}, {armX, 0, 0, 0}};
    clip.channels.push_back(c);
    clip.UpdateDuration();
    return clip;
}

// "Idle" 0.25 s at x 0, "Walk" 1 s at x 10, "Jump" 1 s moving x from 0 to 4, "Bend" turns the hand.
inline std::shared_ptr<engine::AnimationClipSet> Clips() {
    auto set = std::make_shared<engine::AnimationClipSet>();
    set->clips.push_back(HoldClip("Idle", 0.25f, 0.0f));
    set->clips.push_back(HoldClip("Walk", 1.0f, 10.0f));
    engine::AnimationClip jump = HoldClip("Jump", 1.0f, 0.0f);
    jump.channels[0].values[1] = {4, 0, 0, 0};
    set->clips.push_back(jump);
    engine::AnimationClip bend;
    bend.name = "Bend";
    engine::AnimationChannel c;
    c.target = "Arm/Hand";
    c.path = engine::ChannelPath::Rotation;
    c.times = {0.0f, 1.0f};
    const glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    c.values = {{0, 0, 0, 1}, {turned.x, turned.y, turned.z, turned.w}};
    bend.channels.push_back(c);
    bend.UpdateDuration();
    set->clips.push_back(bend);
    return set;
}

inline const char* const kController = R"({
  "clips": "Test/Clips",
  "parameters": [
    {"name": "Walking", "type": "bool"},
    {"name": "Jump", "type": "trigger"},
    {"name": "Speed", "type": "float", "default": 0.5},
    {"name": "Level", "type": "int", "default": 3}
  ],
  "states": [
    {"name": "Idle", "clip": "Idle"},
    {"name": "Walk", "clip": "Walk"},
    {"name": "Jump", "clip": "Jump", "loop": false}
  ],
  "transitions": [
    {"from": "Idle", "to": "Walk", "duration": 0.5, "conditions": [{"parameter": "Walking", "mode": "true"}]},
    {"from": "Walk", "to": "Idle", "duration": 0.5, "conditions": [{"parameter": "Walking", "mode": "false"}]},
    {"from": "*", "to": "Jump", "conditions": [{"parameter": "Jump", "mode": "trigger"}]},
    {"from": "Jump", "to": "Idle", "exitTime": true}
  ],
  "events": [{"clip": "Idle", "time": 0.125, "function": "Hit"}]
})";

inline std::shared_ptr<engine::AnimatorController> Controller(const std::string& text = kController) {
    auto clips = Clips();
    return engine::AnimatorController::Parse("Test/Controller.json", text,
                                             [clips](std::string_view) { return clips; });
}

}  // namespace animtest
