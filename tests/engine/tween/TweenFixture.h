// A scene run by scripted frames, for tween tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

namespace engine {

// A component that owns a plain value, as game components own theirs.
class ValueHolder : public Component {
public:
    float value = 0.0f;
};

class TweenFixture : public ::testing::Test {
protected:
    Scene scene;

    // Runs frames of `dt` seconds until `seconds` have gone by.
    void Run(float seconds, float dt = 1.0f / 60.0f) {
        const int frames = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < frames; ++i) scene.Frame(dt);
    }
    ValueHolder& Holder() { return scene.CreateObject("holder").AddComponent<ValueHolder>(); }
    // A linear float tween of h.value to `to` over `duration`.
    Tween Linear(ValueHolder& h, float to, float duration) {
        return TweenFloat(
                   scene, &h, [&h] { return h.value; }, [&h](float v) { h.value = v; }, to, duration)
            .SetEase(Ease::Linear);
    }
};

}  // namespace engine
