// Transforms: the Euler convention, world and local poses under parents, re-parenting, look-at.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/Scene.h"

namespace {

using engine::QuatFromEuler;

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, eps)))
        << a.x << " " << a.y << " " << a.z << " vs " << b.x << " " << b.y << " " << b.z;
}

TEST(TransformTest, EulerAnglesTurnAboutZThenXThenY) {
    struct Case {
        glm::vec3 euler;
        glm::vec3 in, out;
    };
    const Case cases[] = {
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},   // yaw: forward turns to +x
        {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},  // pitch: forward tips down
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},   // roll: right turns to up
        // z first, then x, then y: right -> up (z) -> forward (x) -> +x (y); up -> left -> left -> forward
        {{90, 90, 90}, {1, 0, 0}, {1, 0, 0}},
        {{90, 90, 90}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        ExpectNear(QuatFromEuler(c.euler) * c.in, c.out);
    }
    // Read back in [0, 360).
    for (const glm::vec3 e : {glm::vec3(10, 20, 30), glm::vec3(350, 200, 5), glm::vec3(-30, -90, 0)}) {
        const glm::vec3 back = engine::EulerFromQuat(QuatFromEuler(e));
        ExpectNear(QuatFromEuler(back) * glm::vec3(1, 2, 3), QuatFromEuler(e) * glm::vec3(1, 2, 3));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
}

TEST(TransformTest, ChildrenFollowTheirParentAndReparentingKeepsTheWorldPoseOrNot) {
    engine::Scene scene;
    auto& parent = scene.CreateObject("parent").GetTransform();
    parent.SetPosition({10, 0, 0});
    parent.SetEulerAngles({0, 90, 0});
    parent.SetLocalScale(2.0f);
    auto& child = scene.CreateObject("child").GetTransform();
    child.SetPosition({0, 0, 1});

    child.SetParent(&parent, true);
    ExpectNear(child.Position(), {0, 0, 1});
    // Seen from the turned parent of twice the size: half a unit to its left, five behind it.
    ExpectNear(child.LocalPosition(), {-0.5f, 0, -5});
    EXPECT_EQ(parent.GetChild(0), &child);
    EXPECT_EQ(parent.Find("child"), &child);
    EXPECT_TRUE(child.IsChildOf(parent));

    parent.SetPosition({20, 0, 0});
    ExpectNear(child.Position(), {10, 0, 1});
    ExpectNear(parent.InverseTransformPoint(child.Position()), child.LocalPosition());
    ExpectNear(parent.TransformPoint(child.LocalPosition()), child.Position());

    child.SetParent(nullptr, false);
    ExpectNear(child.Position(), child.LocalPosition());
    EXPECT_EQ(parent.ChildCount(), 0u);
    EXPECT_EQ(parent.GetChild(0), nullptr);
}

TEST(TransformTest, LookAtPointsForwardAtTheTarget) {
    engine::Scene scene;
    auto& t = scene.CreateObject("eye").GetTransform();
    t.SetPosition({1, 2, 3});
    for (const glm::vec3 target : {glm::vec3(1, 2, 10), glm::vec3(-5, 2, 3), glm::vec3(4, -1, 0)}) {
        t.LookAt(target);
        ExpectNear(t.Forward(), glm::normalize(target - t.Position()));
        EXPECT_NEAR(t.Right().y, 0.0f, 1e-5f);  // stays level
    }
}

}  // namespace
