// The colour-blind assist on screen: with it on, every ring, tube half and the ball carry their colour's
// shape; turned off again, the picture is exactly the plain one. The state of the level never changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "tests/game/core/GameFixture.h"

namespace {

// Compares pictures of one scene pixel by pixel: frames read back from the same target are laid
// over each other, and only the part around a given object is counted.
class ColourAssistTest : public GameFixture {
protected:
    std::vector<uint8_t> Render(engine::Renderer& renderer, engine::RenderTarget& target) {
        target.Bind();
        renderer.Render(*scene);
        return target.ReadPixels();
    }

    // Pixels that differ clearly between two frames inside the square the object covers on screen.
    int ChangedPixelsOver(engine::Object& o, const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                          int width, int height) {
        // The frames must come from this camera with the object where it is now, since the square
        // is worked out from present positions. Both buffers must hold width × height pixels of
        // four bytes.
        const engine::Camera* cam = engine::Camera::Main(*scene);
        const glm::mat4 world = o.GetTransform().LocalToWorld();
        // The columns of the world matrix carry the scale of each axis, parents included; the
        // largest one makes the square cover a stretched object too.
        const float scale = std::max({glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])),
                                      glm::length(glm::vec3(world[2]))});
        const glm::vec3 centre(world[3]);
        const glm::vec3 c = cam->WorldToScreenPoint(centre);
        const glm::vec3 edge = cam->WorldToScreenPoint(centre + glm::vec3(0, 0.5f * scale, 0));
        // Half the scale is projected to get a radius in pixels, and two more pixels leave room
        // for rounding.
        const int reach = static_cast<int>(glm::length(glm::vec2(edge - c))) + 2;
        int changed = 0;
        // The bounds are clamped to the picture, so an object partly off screen is counted for its
        // visible part and nothing outside the buffers is read.
        for (int y = std::max(0, static_cast<int>(c.y) - reach);
             y < std::min(height, static_cast<int>(c.y) + reach); ++y)
            for (int x = std::max(0, static_cast<int>(c.x) - reach);
                 x < std::min(width, static_cast<int>(c.x) + reach); ++x) {
                const size_t i =
                    (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
                // Bytes are widened to int before the subtraction, so a darker pixel does not wrap
                // round. Alpha is left out; differences of 20 in each channel add up to 60 and do
                // not count yet.
                const int d =
                    std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]);
                if (d > 60) ++changed;
            }
        return changed;
    }
};

TEST_F(ColourAssistTest, ShapesShowOnARingATubeHalfAndTheBallOnlyWhileTheAssistIsOn) {
    engine::WindowOptions wo;
    wo.offscreen = true;
    // Declared before the target and the renderer, so it is destroyed after them and they never
    // outlive the window they draw with.
    engine::Window window(wo);
    Launch();
    StartLevel();
    // play until a tube and a row of rings are on their way, near enough to show their shapes
    engine::Object* ring = nullptr;
    engine::Object* tube = nullptr;
    const float ballX = Ball().GetTransform().Position().x;
    RunUntil(
        [&] {
            RecordTubes();
            Autopilot();
            // Cleared on each check, so that both objects come from the same frame and neither
            // pointer is left over from an entity that has since gone.
            ring = tube = nullptr;
            for (engine::Object* e : session->Entities()) {
                const float x = e->GetTransform().Position().x;
                if (x < ballX + 25.0f || x > ballX + 90.0f) continue;
                if (e->CompareTag("Ring") && ring == nullptr) ring = e;
                // Any named entity without the ring tag is taken for a tube.
                if (e->Name() != "" && !e->CompareTag("Ring") && tube == nullptr) tube = e;
            }
            return ring != nullptr && tube != nullptr;
        },
        30.0f);
    // Stops the test here if the time ran out, because both pointers are followed next.
    ASSERT_TRUE(ring && tube);
    engine::Object& circle = ring->GetTransform().Find("Circle")->GetObject();
    std::vector<engine::Object*> halves;
    for (engine::Transform* t : tube->GetTransform().Children())
        if (t->GetObject().GetComponent<engine::MeshRenderer>() != nullptr) halves.push_back(&t->GetObject());
    ASSERT_EQ(halves.size(), 2u);

    const engine::Screen& screen = scene->Service<engine::Screen>();
    engine::RenderTarget target(screen.Width(), screen.Height());
    engine::Renderer renderer;
    // No frame runs between the three renders, so the assist is the only thing that can change the
    // picture or this hash.
    const uint64_t hash = scene->StateHash();
    const std::vector<uint8_t> plain = Render(renderer, target);
    session->SetColourAssist(true);
    const std::vector<uint8_t> assisted = Render(renderer, target);
    session->SetColourAssist(false);
    // Compared byte for byte, without the tolerance used for counting changed pixels.
    EXPECT_TRUE(Render(renderer, target) == plain) << "off again, the look is the plain one";
    EXPECT_EQ(scene->StateHash(), hash);

    const struct {
        const char* what;
        engine::Object* object;
    } parts[] = {{"a ring", &circle},
                 {"a tube half", halves[0]},
                 {"the other tube half", halves[1]},
                 {"the ball", &Ball()}};
    for (const auto& p : parts) {
        SCOPED_TRACE(p.what);
        EXPECT_GE(ChangedPixelsOver(*p.object, plain, assisted, target.Width(), target.Height()), 20);
    }

    // objects sent after the assist was turned on carry their shapes from the start
    session->SetColourAssist(true);
    // Keeps the handle, not the pointer, so the comparison stays valid even if that entity is
    // destroyed while the game runs on.
    const engine::Handle newest = session->Entities().back()->GetHandle();
    RunUntil(
        [&] {
            Autopilot();
            return session->Entities().back()->GetHandle() != newest;
        },
        5.0f);
    engine::Object* fresh = session->Entities().back();
    // Looks at the material instead of pixels, so the new object need not be near or on screen
    // yet. Floor rings are exempt from carrying a shape.
    for (auto* r : fresh->GetComponentsInChildren<engine::MeshRenderer>())
        if (r->GetObject().Name() != "FloorRing") {
            EXPECT_EQ(r->GetMaterial(0).GetFloat("_Pattern"), 1.0f) << r->GetObject().Name();
        }
}

}  // namespace
