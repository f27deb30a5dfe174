// The same scene stepped twice from scratch ends in the same state and hears the same events.
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "tests/engine/physics/PhysicsTestScene.h"

namespace physics_test {
namespace {

class PlayedScene : public PhysicsScene {
public:
    void TestBody() override {}
    const std::vector<std::string>& Log() const { return log; }
    // A floor, a pile of tumbling boxes and balls, and trigger boxes sliding down the track.
    uint64_t Play() {
        engine::SharedRandom().Seed(7);
        engine::Object& floor = Make("Floor", {0, -0.5f, 0});
        Box(floor, {60, 1, 60});
        Record(floor);
        for (int i = 0; i < 12; ++i) {
            engine::RandomGenerator& r = engine::SharedRandom();
            engine::Object& o = Make("Falling" + std::to_string(i),
                                     {r.Range(-3.0f, 3.0f), r.Range(1.0f, 8.0f), r.Range(-3.0f, 3.0f)});
            if (i % 2 == 0)
                Box(o, glm::vec3(r.Range(0.5f, 1.5f)));
            else
                Sphere(o, r.Range(0.3f, 0.8f));
            Body(o, false).SetAngularVelocity({r.Range(-3.0f, 3.0f), 0, r.Range(-3.0f, 3.0f)});
            Record(o);
        }
        for (int i = 0; i < 9; ++i) {
            engine::Object& ring =
                Make("Ring" + std::to_string(i), {20.0f + 6.0f * (i / 3), 1, -4.0f + 4.0f * (i % 3)});
            Box(ring, {1, 3, 3}, true);
            Body(ring, false, false).SetVelocity({-26.75f, 0, 0});
            Record(ring);
        }
        Step(300);
        return scene.StateHash();
    }
};

TEST(PhysicsDeterminism, SameSceneTwiceGivesTheSameHashAndEvents) {
    PlayedScene first, second;
    const uint64_t a = first.Play();
    const uint64_t b = second.Play();
    EXPECT_EQ(a, b);
    EXPECT_EQ(first.Log(), second.Log());
    EXPECT_GT(first.Log().size(), 20u);
}

}  // namespace
}  // namespace physics_test
