#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Object.h"
#include "tests/engine/nav/NavTestScene.h"

namespace {

using engine::NavMeshAgent;
using engine::NavPathStatus;
using engine::NavWorld;
using navtest::AddAgent;
using navtest::Steps;

class NavAgentTest : public ::testing::Test {
protected:
    // The geometry has to be in the scene before Build, which makes the mesh from it. Each test
    // gets a fresh scene, so boxes and agents added in one do not reach another.
    void SetUp() override {
        navtest::FloorWithWall(scene);
        scene.Service<NavWorld>().Build(engine::NavMeshSettings{});
    }
    engine::Scene scene;
};

TEST_F(NavAgentTest, WalksRoundTheWallToItsDestinationFacingWhereItGoes) {
    NavMeshAgent& agent = AddAgent(scene, {-6, 0, 0});
    ASSERT_TRUE(agent.IsOnNavMesh());
    ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
    engine::Transform& t = agent.GetTransform();
    float travelled = 0;
    glm::vec3 last = t.Position();
    bool turnedAside = false;
    // The loop ends within 0.3 of the goal or after 300 steps, which is 6 seconds; the distance is
    // checked again below to tell the two apart.
    for (int i = 0; i < 300 && glm::distance(t.Position(), glm::vec3(6, 0, 0)) > 0.3f; ++i) {
        Steps(scene, 1);
        travelled += glm::distance(last, t.Position());
        last = t.Position();
        // The wall reaches to 5 on both sides in z, so passing that value shows that the agent
        // went round an end.
        turnedAside = turnedAside || std::abs(t.Position().z) > 5.0f;
        // Never inside the wall.
        ASSERT_FALSE(std::abs(t.Position().x) < 2.0f && std::abs(t.Position().z) < 5.0f);
    }
    EXPECT_LT(glm::distance(t.Position(), glm::vec3(6, 0, 0)), 0.3f);
    EXPECT_TRUE(turnedAside);
    // The straight line from -6 to 6 is 12 long, and the detour must add more than 2 to it.
    EXPECT_GT(travelled, 12.0f + 2.0f);
    EXPECT_EQ(agent.PathStatus(), NavPathStatus::Complete);
    // Upright, and turned towards +x, the last leg's direction, at most 120 degrees a second.
    EXPECT_NEAR(glm::dot(t.Up(), glm::vec3(0, 1, 0)), 1.0f, 1e-4f);
    // The bound is loose because turning takes time: 0.3 allows a heading up to about 72 degrees
    // away from +x.
    EXPECT_GT(t.Forward().x, 0.3f);
}

TEST_F(NavAgentTest, MovesAtItsSpeed) {
    for (float speed : {3.0f, 5.0f}) {
        SCOPED_TRACE(speed);
        // The path along x = -8 is 16 long and clear of the wall. Even at speed 5 the 60 steps
        // cover about 6, so the agent does not slow down for its goal while it is measured.
        NavMeshAgent& agent = AddAgent(scene, {-8, 0, -8}, speed);
        agent.SetDestination({-8, 0, 8});
        Steps(scene, 10);  // up to speed
        const glm::vec3 before = agent.GetTransform().Position();
        Steps(scene, 50);  // one second
        // Over one second the distance equals the speed, with a tenth allowed either way: 2.7 to
        // 3.3 for a speed of 3.
        EXPECT_NEAR(glm::distance(before, agent.GetTransform().Position()), speed, 0.1f * speed);
        // The agent is removed at once, since the next one starts at the same place and would be
        // pushed by it.
        scene.DestroyImmediate(&agent.GetObject());
    }
}

TEST_F(NavAgentTest, StopsAtTheStoppingDistance) {
    NavMeshAgent& agent = AddAgent(scene, {-8, 0, -8});
    agent.SetStoppingDistance(3.0f);
    agent.SetDestination({-8, 0, 4});
    // 250 steps are 5 seconds, enough to cover the 9 units up to the stopping distance and come to
    // rest.
    Steps(scene, 250);
    const float d = glm::distance(agent.GetTransform().Position(), glm::vec3(-8, 0, 4));
    EXPECT_GT(d, 2.5f);
    EXPECT_LT(d, 3.2f);
}

TEST_F(NavAgentTest, SwitchedOffItLeavesTheObjectAloneAndTakesItsPlaceBack) {
    NavMeshAgent& agent = AddAgent(scene, {-8, 0, -8});
    engine::Transform& t = agent.GetTransform();
    t.SetEulerAngles({20, 0, 0});
    agent.SetUpdatePosition(false);
    agent.SetUpdateRotation(false);
    agent.SetUpdateUpAxis(false);
    agent.SetDestination({-8, 0, 8});
    Steps(scene, 50);
    // The simulation walked on; the object stayed where it was, tilted as it was.
    EXPECT_EQ(t.Position(), glm::vec3(-8, 0, -8));
    // From -8 the simulated position must have moved more than 3 units, which proves that the
    // agent was walking and not merely idle.
    EXPECT_GT(agent.NextPosition().z, -5.0f);
    EXPECT_NEAR(t.EulerAngles().x, 20.0f, 1e-3f);

    // Something else moves the object; driving again starts from there, not from the agent's old place.
    t.SetPosition({-8, 0, 0});
    // Switching updates back on copies the object's place into the simulation. Without that the
    // next step would pull the object back to where the agent had walked.
    agent.SetUpdatePosition(true);
    EXPECT_NEAR(glm::distance(agent.NextPosition(), glm::vec3(-8, 0, 0)), 0.0f, 0.05f);
    agent.SetUpdateUpAxis(true);
    Steps(scene, 1);
    EXPECT_LT(glm::distance(t.Position(), glm::vec3(-8, 0, 0)), 0.2f);
    // One step with the up axis switched on rights the 20 degree tilt, although rotation updates
    // are still off.
    EXPECT_NEAR(glm::dot(t.Up(), glm::vec3(0, 1, 0)), 1.0f, 1e-4f);
}

// With position updates off, a warp moves the simulated position and leaves the object where it
// is. With them on, the object follows within the call, before any step.
TEST_F(NavAgentTest, WarpSetsTheSimulatedPosition) {
    NavMeshAgent& agent = AddAgent(scene, {-8, 0, -8});
    agent.SetUpdatePosition(false);
    EXPECT_TRUE(agent.Warp({7, 0, 7}));
    EXPECT_NEAR(glm::distance(agent.NextPosition(), glm::vec3(7, 0, 7)), 0.0f, 0.05f);
    EXPECT_EQ(agent.GetTransform().Position(), glm::vec3(-8, 0, -8));
    agent.SetUpdatePosition(true);
    EXPECT_TRUE(agent.Warp({7, 0, -7}));
    EXPECT_NEAR(glm::distance(agent.GetTransform().Position(), glm::vec3(7, 0, -7)), 0.0f, 0.05f);
}

TEST_F(NavAgentTest, OffTheMeshItReportsSoAndMovesNothing) {
    NavMeshAgent& under = AddAgent(scene, {0, -10, 0});  // hidden under the floor
    EXPECT_FALSE(under.IsOnNavMesh());
    EXPECT_FALSE(under.SetDestination({5, 0, 5}));
    EXPECT_EQ(under.PathStatus(), NavPathStatus::Invalid);
    Steps(scene, 20);
    EXPECT_EQ(under.GetTransform().Position(), glm::vec3(0, -10, 0));

    // Raised back onto the floor, driving again finds the mesh.
    under.SetUpdatePosition(false);
    under.GetTransform().SetPosition({-8, 0, 8});
    under.SetUpdatePosition(true);
    EXPECT_TRUE(under.IsOnNavMesh());
}

TEST(NavAgentNoMesh, WithoutAnyMeshTheAgentDoesNothing) {
    engine::Scene scene;
    NavMeshAgent& agent = AddAgent(scene, {1, 2, 3});
    EXPECT_FALSE(agent.IsOnNavMesh());
    EXPECT_FALSE(agent.SetDestination({5, 0, 5}));
    // A warp needs a mesh as well: it reports failure and leaves the object where it is.
    EXPECT_FALSE(agent.Warp({0, 0, 0}));
    EXPECT_EQ(agent.PathStatus(), NavPathStatus::Invalid);
    Steps(scene, 10);
    EXPECT_EQ(agent.GetTransform().Position(), glm::vec3(1, 2, 3));

    // A mesh built later takes in the agents that were waiting for it.
    navtest::AddBox(scene, "Floor", {0, 1.5f, 0}, {20, 1, 20}, true);
    // The box is centred at 1.5 and 1 high, so its top is at y = 2, right under the waiting agent.
    // Build alone puts the agent on the mesh, with no call on the agent.
    scene.Service<NavWorld>().Build(engine::NavMeshSettings{});
    EXPECT_TRUE(agent.IsOnNavMesh());
    EXPECT_TRUE(agent.SetDestination({5, 2, 5}));
}

TEST_F(NavAgentTest, AnUnreachableDestinationGivesAPartialPath) {
    // The island spans x from 35 to 45, far from the floor, which ends at 10. The destination is
    // still accepted, and the status tells that the path does not reach it.
    navtest::AddBox(scene, "Island", {40, -0.5f, 0}, {10, 1, 10}, true);
    scene.Service<NavWorld>().Rebuild();
    NavMeshAgent& agent = AddAgent(scene, {-8, 0, 0});
    ASSERT_TRUE(agent.SetDestination({40, 0, 0}));
    Steps(scene, 5);
    EXPECT_EQ(agent.PathStatus(), NavPathStatus::Partial);
}

TEST_F(NavAgentTest, DisabledItLeavesTheCrowdAndComesBackWhereTheObjectIs) {
    NavMeshAgent& agent = AddAgent(scene, {-8, 0, -8});
    agent.SetEnabled(false);
    // Leaving the crowd takes effect within the call, without a step in between.
    EXPECT_FALSE(agent.IsOnNavMesh());
    agent.GetTransform().SetPosition({8, 0, 8});
    agent.SetEnabled(true);
    EXPECT_TRUE(agent.IsOnNavMesh());
    EXPECT_NEAR(glm::distance(agent.NextPosition(), glm::vec3(8, 0, 8)), 0.0f, 0.05f);
}

// Every agent chasing one point shares the search for it; a rebuilt mesh must be searched afresh.
TEST(NavAgentRebuild, ADestinationIsLookedUpAgainOnTheRebuiltMesh) {
    engine::Scene scene;
    engine::Object& floor = navtest::AddBox(scene, "Floor", {0, -0.5f, 0}, {20, 1, 20}, true);
    NavWorld& nav = scene.Service<NavWorld>();
    nav.Build(engine::NavMeshSettings{});
    NavMeshAgent& agent = AddAgent(scene, {-8, 0, -8});
    ASSERT_TRUE(agent.SetDestination({8, 0, 8}));
    floor.GetTransform().SetPosition({30, -0.5f, 0});
    nav.Rebuild();
    ASSERT_TRUE(agent.Warp({30, 0, 0}));
    EXPECT_FALSE(agent.SetDestination({8, 0, 8}));  // the floor is no longer under it
    EXPECT_TRUE(agent.SetDestination({38, 0, 8}));
}

// Ten walls across a floor, open at alternate ends, and posts along every lane between them: the way from
// the first lane to the last winds through many polygons, more than a path search covers in one step.
void WindingField(engine::Scene& scene) {
    navtest::AddBox(scene, "Floor", {0, -0.5f, 0}, {40, 1, 66}, true);
    for (int w = 0; w < 10; ++w)
        navtest::AddBox(scene, "Wall", {w % 2 == 0 ? -2.5f : 2.5f, 1, -27.0f + 6.0f * static_cast<float>(w)},
                        {35, 2, 1}, false);
    for (int lane = 0; lane < 11; ++lane)
        for (int k = 0; k < 8; ++k)
            navtest::AddBox(
                scene, "Post",
                {-15.75f + 4.5f * static_cast<float>(k), 1, -30.0f + 6.0f * static_cast<float>(lane)},
                {0.6f, 2, 0.6f}, false);
}

// A chased target is set as the destination every step; the search for a long path must still finish.
TEST(NavAgentWinding, AskedEveryStepItStillGetsItsWholePathAndFollowsIt) {
    engine::Scene scene;
    WindingField(scene);
    scene.Service<NavWorld>().Build(engine::NavMeshSettings{});
    NavMeshAgent& agent = AddAgent(scene, {-17, 0, -31});
    int pendingSteps = 0;
    for (int s = 0; s < 300; ++s) {
        ASSERT_TRUE(agent.SetDestination({-17, 0, 31.5f}));
        Steps(scene, 1);
        pendingSteps += agent.PathPending() ? 1 : 0;
    }
    EXPECT_LE(pendingSteps, 5);
    EXPECT_EQ(agent.PathStatus(), NavPathStatus::Complete);
    // Along the first lane towards its open end, not stuck against the wall nearest the destination.
    EXPECT_GT(agent.GetTransform().Position().x, 5.0f);
}

// Same start, same steps: the same positions to the last bit.
TEST(NavDeterminism, TwoRunsOfAChasingCrowdMatchExactly) {
    // Each run builds its own scene, mesh and agents, so nothing carries over from the first to
    // the second.
    auto run = [] {
        engine::Scene scene;
        navtest::FloorWithWall(scene);
        scene.Service<NavWorld>().Build(engine::NavMeshSettings{});
        std::vector<NavMeshAgent*> agents;
        for (int i = 0; i < 12; ++i)
            agents.push_back(&AddAgent(scene, {-8.0f + 0.3f * (i % 4), 0, -6.0f + 3.0f * (i / 4)}));
        std::vector<glm::vec3> out;
        for (int s = 0; s < 400; ++s) {
            // The goal moves 0.08 in z per step, from -6 to about 26, so the agents get a new
            // destination before each of the 400 steps.
            const glm::vec3 goal(7, 0, -6.0f + 0.08f * static_cast<float>(s));
            for (NavMeshAgent* a : agents) a->SetDestination(goal);
            Steps(scene, 1);
        }
        for (NavMeshAgent* a : agents) out.push_back(a->GetTransform().Position());
        return out;
    };
    const auto a = run(), b = run();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i], b[i]) << i;
        // Two runs in which nobody moved would match too; being past x = 2, the far side of the
        // wall, rules that out.
        EXPECT_GT(a[i].x, 2.0f) << i;  // every agent got round the wall
    }
}

}  // namespace
