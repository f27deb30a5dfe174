#include <gtest/gtest.h>

#include <iterator>
#include <utility>
#include <vector>

#include "engine/nav/NavDebugOverlay.h"
#include "engine/nav/NavMeshBuild.h"
#include "tests/engine/nav/NavTestScene.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace engine::test {
namespace {

class NavDebugOverlayTest : public OffscreenScene {};

// Shown, the nav mesh tints the floor where agents can walk, see-through over it, and leaves the wall's top
// alone; hidden, it draws nothing.
TEST_F(NavDebugOverlayTest, ShownItTintsWhereAgentsCanWalkAndNothingElse) {
    AddNavDebugOverlay();
    navtest::FloorWithWall(scene_);
    NavWorld& nav = scene_.Service<NavWorld>();
    nav.Build(NavMeshSettings{});
    // the floor and the wall as they are seen: grey
    for (const auto& [centre, size] : {std::pair{glm::vec3(0, -0.5f, 0), glm::vec3(20, 1, 20)},
                                       std::pair{glm::vec3(0, 1, 0), glm::vec3(4, 2, 10)}}) {
        MeshRenderer& box = Add("Box", "Unlit", centre, 1.0f);
        box.GetTransform().SetLocalScale(size);
        box.GetMaterial().SetColor("_Color", {0.5f, 0.5f, 0.5f, 1});
    }
    camera_->GetTransform().SetPosition({0, 18, -12});
    camera_->GetTransform().SetEulerAngles({55, 0, 0});
    auto at = [&](glm::vec3 world) {
        const glm::vec3 s = camera_->WorldToScreenPoint(world);
        return Pixel(static_cast<int>(s.x), static_cast<int>(s.y));
    };
    // where agents can walk, on either side of the wall, and where they cannot: the wall's top (seen over a
    // walkable part of the floor, which it hides), the floor's rim an agent's radius wide, and beyond the
    // floor
    const struct {
        glm::vec3 at;
        bool walkable;
    } probes[] = {
        {{-6, 0, 1.3f}, true}, {{6, 0, -4}, true},      {{-3, 0, 8}, true},
        {{0, 2, 4.5f}, false}, {{-3, 0, 9.85f}, false}, {{0, 0, 10.5f}, false},
    };
    std::vector<glm::u8vec4> hidden;
    RenderFrame();
    for (const auto& p : probes) {
        hidden.push_back(at(p.at));
        if (p.walkable) EXPECT_PIXEL_NEAR(hidden.back(), glm::ivec3(128), 1);  // hidden, it tints nothing
    }
    nav.SetShowDebug(true);
    RenderFrame();
    const glm::vec4 tint(0.1f, 0.6f, 1.0f, 0.35f);
    for (size_t i = 0; i < std::size(probes); ++i) {
        SCOPED_TRACE(i);
        const glm::vec4 bare(glm::vec3(hidden[i]) / 255.0f, 1);
        EXPECT_PIXEL_NEAR(at(probes[i].at), Bytes(probes[i].walkable ? glm::mix(bare, tint, tint.a) : bare),
                          2);
    }
}

}  // namespace
}  // namespace engine::test
