// The clocks of a scene: scaled and unscaled frame time, the fixed physics step and its accumulator.
#pragma once

#include <cstdint>

namespace engine {

struct Time {
    // Seconds of the current frame, scaled; inside a physics step it reads as the step length.
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    // Seconds since the scene started, scaled and unscaled (the unscaled clock is the frame clock the app
    // feeds in, so headless runs and tests script it too).
    double time = 0.0;
    double unscaledTime = 0.0;
    // Game time at the latest physics step: a whole number of steps, whatever the frames were. Inside a
    // step `time` reads as this, so what a step schedules does not depend on how frames fell.
    double fixedTime = 0.0;
    float timeScale = 1.0f;
    // The physics step length, a project setting.
    float fixedDeltaTime = 0.02f;
    // The longest frame the simulation accepts; longer frames are cut so physics cannot spiral.
    float maximumDeltaTime = 1.0f / 3.0f;
    // Scaled time not yet consumed by physics steps.
    double accumulator = 0.0;
    uint64_t frameCount = 0;
    uint64_t fixedStepCount = 0;
    bool inFixedStep = false;
};

// How many fixed steps a frame of `scaledDelta` seconds is due, updating the accumulator.
int DueFixedSteps(Time& t, double scaledDelta);

}  // namespace engine
