/*
 * Builds navigation meshes from small scenes of boxes, then checks the paths and nearest points
 * found on them, as well as the settings that shape them. A scene is filled first, then its
 * NavWorld service bakes it with Build or Rebuild, and only then do the queries have a mesh to
 * read. Settings arrive either as a value passed to Build or as JSON properties of a
 * NavMeshSurface, which bakes as the scene loads.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/assets/ObjectFile.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/nav/NavMeshBuild.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/RegisterNavComponents.h"
#include "tests/engine/nav/NavTestScene.h"

namespace {

using engine::NavMeshSettings;
using engine::NavWorld;

// Sums the straight pieces between neighbouring corners. Starting at 1 makes an empty or
// single-corner path 0 without computing size() - 1, which would wrap round for an empty vector.
float PathLength(const std::vector<glm::vec3>& corners) {
    float len = 0;
    for (size_t i = 1; i < corners.size(); ++i) len += glm::distance(corners[i - 1], corners[i]);
    return len;
}

TEST(NavMesh, PathGoesAroundAnObstacleAndKeepsTheAgentsRadiusFromIt) {
    engine::Scene scene;
    navtest::FloorWithWall(scene);
    NavWorld& nav = scene.Service<NavWorld>();
    nav.Build(NavMeshSettings{});
    ASSERT_TRUE(nav.HasMesh());
    EXPECT_GT(nav.PolygonCount(), 0);

    std::vector<glm::vec3> corners;
    // Starts as the opposite of the expected answer, so the check passes only if FindPath writes
    // it.
    bool complete = false;
    const glm::vec3 from(-6, 0, 0), to(6, 0, 0);
    ASSERT_TRUE(nav.FindPath(from, to, corners, &complete));
    EXPECT_TRUE(complete);
    EXPECT_GE(corners.size(), 3u);  // at least one turn round a corner of the wall
    // The straight line is 12 long, so the limit is 14. Even a route touching the wall's bare
    // corners at (-2, 5) and (2, 5) takes about 6.4 + 4 + 6.4 = 16.8.
    EXPECT_GT(PathLength(corners), glm::distance(from, to) + 2.0f);
    // Every corner keeps clear of the wall's footprint grown by the agent's radius (minus a voxel).
    for (const glm::vec3& c : corners)
        EXPECT_FALSE(std::abs(c.x) < 2.0f + 0.2f && std::abs(c.z) < 5.0f + 0.2f) << c.x << ", " << c.z;

    // The wall's top is no floor, and nothing lies inside its volume.
    glm::vec3 onMesh;
    // The vertical extent of 0.5 takes in the wall's top at y = 2 but cannot reach the floor at y
    // = 0, so a hit could not come from the floor.
    EXPECT_FALSE(nav.SamplePosition({0, 2, 0}, {1.0f, 0.5f, 1.0f}, &onMesh));
    // Floors keep the radius from the field's outer edge too.
    ASSERT_TRUE(nav.SamplePosition({9.9f, 0, 9.9f}, {2, 2, 2}, &onMesh));
    // The limit is 9.81: the edge at 10, less a radius of 0.5, plus slack for the voxels. The
    // queried 9.9 would fail, so the point must have been pulled inwards.
    EXPECT_LE(onMesh.x, 10.0f - 0.5f + 0.31f);
}

TEST(NavMesh, RebuildFollowsTheMovedGeometry) {
    engine::Scene scene;
    navtest::FloorWithWall(scene);
    NavWorld& nav = scene.Service<NavWorld>();
    nav.Build(NavMeshSettings{});
    std::vector<glm::vec3> corners;
    ASSERT_TRUE(nav.FindPath({-6, 0, 0}, {6, 0, 0}, corners));
    ASSERT_GE(corners.size(), 3u);

    // The wall is 10 deep, so centred on z = 8 it starts at z = 3 and leaves the line along z = 0
    // free.
    scene.Find("Wall")->GetTransform().SetLocalPosition({0, 1, 8});  // moved out of the straight line
    nav.Rebuild();
    ASSERT_TRUE(nav.FindPath({-6, 0, 0}, {6, 0, 0}, corners));
    // Just the start and the end remain, with no turn between them.
    EXPECT_EQ(corners.size(), 2u);
    EXPECT_NEAR(PathLength(corners), 12.0f, 0.01f);
}

TEST(NavMesh, AnIslandIsReachedOnlyPartly) {
    engine::Scene scene;
    navtest::AddBox(scene, "A", {0, -0.5f, 0}, {10, 1, 10}, true);
    navtest::AddBox(scene, "B", {20, -0.5f, 0}, {10, 1, 10}, true);  // a 10-unit gap between the two
    NavWorld& nav = scene.Service<NavWorld>();
    nav.Build(NavMeshSettings{});
    std::vector<glm::vec3> corners;
    bool complete = true;
    // A partial path still counts as success, so a caller that must arrive has to look at the flag
    // as well.
    ASSERT_TRUE(nav.FindPath({0, 0, 0}, {20, 0, 0}, corners, &complete));
    EXPECT_FALSE(complete);
    // Floor A ends at x = 5, so the path stops on the near side of the gap.
    EXPECT_LT(corners.back().x, 5.0f);
}

TEST(NavMesh, NothingWalkableLeavesTheSceneWithoutAMesh) {
    engine::Scene scene;
    navtest::AddBox(scene, "Rock", {0, 1, 0}, {4, 2, 4}, false);  // only an obstacle
    NavWorld& nav = scene.Service<NavWorld>();
    EXPECT_NO_THROW(nav.Build(NavMeshSettings{}));
    EXPECT_FALSE(nav.HasMesh());
    std::vector<glm::vec3> corners;
    EXPECT_FALSE(nav.FindPath({0, 0, 0}, {1, 0, 0}, corners));

    // A floor too narrow for the agent's radius is nothing walkable either.
    navtest::AddBox(scene, "Plank", {0, -0.5f, 10}, {0.6f, 1, 10}, true);
    // A radius of 0.5 taken from both sides needs more than 1.0 of width, and the plank has 0.6.
    EXPECT_NO_THROW(nav.Rebuild());
    EXPECT_FALSE(nav.HasMesh());
}

TEST(NavMesh, BadSettingsAreRefusedNamingTheProperty) {
    struct Case {
        const char* json;
        const char* named;
    };
    const Case cases[] = {
        {R"({"cellSize": 0})", "cellSize"},
        {R"({"cellSize": -1})", "cellSize"},
        {R"({"agentRadius": 0})", "agentRadius"},
        {R"({"agentHeight": -2})", "agentHeight"},
        {R"({"agentClimb": -0.1})", "agentClimb"},
        {R"({"agentSlope": 90})", "agentSlope"},
        {R"({"agentSlope": "steep"})", "agentSlope"},
        {R"({"maxAgents": 0})", "maxAgents"},
        // sizes past what the build can count in cells, and a count past what an int holds
        {R"({"agentRadius": 39})", "agentRadius"},
        {R"({"agentHeight": 1e30})", "agentHeight"},
        {R"({"agentClimb": 26})", "agentClimb"},
        {R"({"maxAgents": 1e30})", "maxAgents"},
        {R"({"maxAgents": 2.5})", "maxAgents"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Only std::invalid_argument is caught. A JSON library type error, as "steep" could raise,
        // would escape and fail the test, so FromJson has to report wrong types in the same way as
        // bad ranges.
        try {
            NavMeshSettings::FromJson(nlohmann::json::parse(c.json));
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
    // maxAgents is left out here, so a property may be absent without being refused.
    const NavMeshSettings s = NavMeshSettings::FromJson(
        nlohmann::json::parse(R"({"cellSize": 0.25, "agentRadius": 0.7, "agentHeight": 1.8, "agentClimb": 0.4,
                                  "agentSlope": 30})"));
    EXPECT_FLOAT_EQ(s.cellSize, 0.25f);
    EXPECT_FLOAT_EQ(s.agentRadius, 0.7f);
    EXPECT_FLOAT_EQ(s.agentHeight, 1.8f);
    EXPECT_FLOAT_EQ(s.agentClimb, 0.4f);
    EXPECT_FLOAT_EQ(s.agentSlope, 30.0f);
}

TEST(NavMesh, ASceneFileWithBadSettingsNamesTheFile) {
    engine::RegisterNavComponents();
    // Parsing accepts the negative radius; the error comes from Load, which must still be able to
    // name the path given here.
    const auto objects = engine::ParseSceneFile(
        "Scenes/X.json",
        R"({"objects": [{"name": "Nav", "components": [{"type": "NavMeshSurface", "agentRadius": -1}]}]})");
    engine::Scene scene;
    EXPECT_THROW(scene.Load(objects.objects), std::invalid_argument);
    EXPECT_NE(scene.LoadFailure().find("Scenes/X.json"), std::string::npos) << scene.LoadFailure();
    EXPECT_NE(scene.LoadFailure().find("NavMeshSurface"), std::string::npos);
}

TEST(NavMesh, ASceneFileBuildsItsMeshWhenItLoads) {
    engine::RegisterNavComponents();
    const auto objects = engine::ParseSceneFile("Scenes/X.json", R"({"objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "scale": [20, 1, 20], "components": [{"type": "NavMeshSource"}]},
        {"name": "Nav", "components": [{"type": "NavMeshSurface", "cellSize": 0.25, "agentRadius": 1.0}]}]})");
    engine::Scene scene;
    // No Build call follows: loading the surface component has to bake the floor by itself.
    scene.Load(objects.objects);
    NavWorld& nav = scene.Service<NavWorld>();
    ASSERT_TRUE(nav.HasMesh());
    EXPECT_FLOAT_EQ(nav.Settings().agentRadius, 1.0f);
    glm::vec3 onMesh;
    ASSERT_TRUE(nav.SamplePosition({9.9f, 0, 0}, {2, 2, 2}, &onMesh));
    // The floor's edge is at 10, so a radius of 1.0 leaves 9, plus about one 0.25 cell. A radius
    // of 0.5 would allow points near 9.5 and fail.
    EXPECT_LE(onMesh.x, 9.0f + 0.26f);  // the larger radius of the file's settings
}

}  // namespace
