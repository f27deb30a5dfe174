// Particle systems from their properties: one-shot effects that remove themselves, counts that are refused.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Scene.h"
#include "engine/render/ParticleSystem.h"

namespace {

using engine::ParticleSystem;

// A burst of 10 over a 1 s run with particles living 0.5 s: done 1 s after it starts.
nlohmann::json OneShot() {
    // The burst fires at 0 and its particles are dead by 0.5 s, so it is the 1 s duration that
    // decides when the effect is over.
    return {{"loop", false},
            {"rate", 0},
            {"duration", 1.0},
            {"startLifetime", 0.5},
            {"bursts", {{{"time", 0}, {"count", 10}}}}};
}

TEST(ParticleSystemTest, AOneShotEffectSetToDestroyRemovesItselfOnceItsLastParticleDies) {
    struct Case {
        const char* what;
        nlohmann::json extra;
        bool gone;
    };
    const Case cases[] = {
        {"destroy", {{"stopAction", "destroy"}}, true},
        {"no stop action", nlohmann::json::object(), false},
        {"destroy, but looping", {{"stopAction", "destroy"}, {"loop", true}}, false},
        {"destroy, never played", {{"stopAction", "destroy"}, {"playOnAwake", false}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Scene scene;
        engine::Object& o = scene.CreateObject("puff");
        nlohmann::json props = OneShot();
        // update() overwrites keys already present, which is how the looping case turns OneShot's
        // "loop" back to true.
        props.update(c.extra);
        o.AddComponent<ParticleSystem>().Load(props);
        // A handle can be asked about after the object is gone, when Get() returns null; the
        // reference o could not.
        const engine::Handle h = o.GetHandle();
        // Fifty frames end before the 1 s run does, so no case may have lost its object yet.
        for (int i = 0; i < 50; ++i) scene.Frame(1.0f / 60.0f);  // 0.83 s: particles still alive
        ASSERT_NE(scene.Get(h), nullptr);
        for (int i = 0; i < 60; ++i) scene.Frame(1.0f / 60.0f);  // 1.83 s
        EXPECT_EQ(scene.Get(h) == nullptr, c.gone);
    }
}

TEST(ParticleSystemTest, CountsBeyondWhatCanBeAllocatedAreRefused) {
    // In turn: too large for an integer count, negative, a burst too big to allocate, and a stop
    // action that is not known.
    const nlohmann::json bad[] = {
        {{"maxParticles", 1e30}},
        {{"maxParticles", -1}},
        {{"bursts", {{{"time", 0}, {"count", 2e9}}}}},
        {{"stopAction", "explode"}},
    };
    for (const nlohmann::json& props : bad) {
        SCOPED_TRACE(props.dump());
        ParticleSystem ps;
        EXPECT_THROW(ps.Load(props), std::invalid_argument);
    }
    ParticleSystem ps;
    // The limit itself is accepted, and a burst may leave out its time.
    ps.Load({{"maxParticles", ParticleSystem::kMaxParticleCount}, {"bursts", {{{"count", 5}}}}});
    EXPECT_EQ(ps.maxParticles, ParticleSystem::kMaxParticleCount);
    EXPECT_EQ(ps.bursts.at(0).count, 5);
}

TEST(ParticleSystemTest, AnAbsurdRateFillsTheSystemOrEmitsNothingButNeverOverflows) {
    struct Case {
        float rate;
        size_t particles;
    };
    // 1e30 per second owes more particles in one frame than an int holds
    const Case cases[] = {{1e30f, 50}, {-1e30f, 0}, {600.0f, 10}};
    // At 600 per second, one frame of 1/60 s owes 10 particles. 1e30 is held to the maxParticles
    // of 50, and a negative rate gives none. The 5 s lifetime means none has died before the
    // count.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        engine::Scene scene;
        auto& ps = scene.CreateObject("spray").AddComponent<ParticleSystem>();
        ps.Load({{"rate", c.rate}, {"maxParticles", 50}, {"startLifetime", 5}});
        scene.Frame(1.0f / 60.0f);
        EXPECT_EQ(ps.ParticleCount(), c.particles);
    }
}

}  // namespace
