#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/physics/ColliderShapes.h"
#include "engine/render/Deformer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/ResourceLoader.h"
#include "game/fx/AudioManager.h"
#include "game/player/BallController.h"
#include "game/player/BallShadow.h"
#include "game/player/CharCollecter.h"
#include "tests/game/core/GameFixture.h"

namespace {

using JellyBall = GameFixture;

std::vector<engine::Object*> Splats(engine::Scene& scene) {
    std::vector<engine::Object*> out;
    for (engine::Object* o : scene.Objects())
        if (o->Name() == "SplatCloner(Clone)") out.push_back(o);
    return out;
}

TEST_F(JellyBall, LeavesOneSplatPerBounceInTheBallsColourAndSize) {
    Launch();  // its first frame starts the bounce
    const double start = scene->GetTime().time - kFrame;
    RunFor(0.3735f + 0.05f);
    EXPECT_TRUE(Splats(*scene).empty());  // the first pass ends at the top
    RunUntil([this] { return !Splats(*scene).empty(); }, 0.5f);
    // The second pass ends at the bottom, 0.747 s in.
    EXPECT_NEAR(scene->GetTime().time - start, 0.747, 1.5 * kFrame);
    auto splats = Splats(*scene);
    ASSERT_EQ(splats.size(), 1u);
    engine::Object& splat = *splats[0];
    EXPECT_NEAR(splat.GetTransform().Position().x, 38.15f, 0.5f);
    EXPECT_FLOAT_EQ(splat.GetTransform().Position().z, Ball().GetTransform().Position().z);
    EXPECT_FLOAT_EQ(splat.GetTransform().Position().y, 3.6f);
    EXPECT_EQ(splat.GetTransform().LocalScale(), glm::vec3(1.5f));
    auto& rotate = splat.GetTransform().Find("Rotate")->GetObject();
    auto* renderer = rotate.GetComponent<engine::MeshRenderer>();
    EXPECT_TRUE(renderer->Enabled());
    const glm::vec4 ballColor =
        Ball().GetComponent<engine::MeshRenderer>()->SharedMaterial(0)->GetColor("_Color");
    EXPECT_EQ(renderer->SharedMaterial(0)->GetColor("_FlatRimColor"), ballColor);
    // Its blob sounds at a pitch drawn between 0.4 and 0.6.
    const engine::AudioSource* sfx =
        scene->FindWithTag("AudioManager")->GetComponent<Managers::AudioManager>()->SoundEffectSource();
    EXPECT_TRUE(sfx->IsPlaying());
    EXPECT_GE(sfx->Pitch(), 0.4f);
    EXPECT_LE(sfx->Pitch(), 0.6f);

    // It slides to x = -2 over 1.494 s and is gone; by then one more splat per bounce has come.
    const engine::ObjectRef first(&splat);
    RunFor(1.494f + kFrame);
    EXPECT_FALSE(first);
    EXPECT_EQ(Splats(*scene).size(), 2u);
    // The cloner itself never moves nor shows.
    engine::Object* cloner = scene->Find("SplatCloner");
    ASSERT_NE(cloner, nullptr);
    EXPECT_FALSE(
        cloner->GetTransform().Find("Rotate")->GetObject().GetComponent<engine::MeshRenderer>()->Enabled());
}

TEST_F(JellyBall, TheSquashFollowsTheBounceThroughTheirEasings) {
    Launch();
    auto* squash = Ball()
                       .GetTransform()
                       .Find("Squash and Stretch")
                       ->GetObject()
                       .GetComponent<engine::SquashStretchDeformer>();
    constexpr float low = 3.24f, high = BallController::JumpHeight;
    int lowFrames = 0;
    for (int i = 0; i < 100; ++i) {
        Frames(1);
        SCOPED_TRACE("frame " + std::to_string(i));
        // The height eases out cubically, the squash out quartically, over the same pass: read the pass's
        // progress back from the height and the squash must match it.
        const float h = (Ball().GetTransform().Position().y - low) / (high - low);
        ASSERT_GE(h, -1e-4f);
        ASSERT_LE(h, 1.0f + 1e-4f);
        const float phase = 1.0f - std::cbrt(std::max(0.0f, 1.0f - h));
        const float expected =
            BallController::SquashMin +
            (BallController::SquashMax - BallController::SquashMin) * (1.0f - std::pow(1.0f - phase, 4.0f));
        EXPECT_NEAR(squash->Factor(), expected, 0.01f);
        if (h < 0.15f) {
            ++lowFrames;
            EXPECT_LT(squash->Factor(), BallController::SquashMin + 0.12f) << "flat whenever it is low";
        }
    }
    EXPECT_GE(lowFrames, 3);
}

TEST_F(JellyBall, NoSplatsWhileTheLevelIsLost) {
    Launch();
    StartLevel();
    session->Die();
    const size_t before = Splats(*scene).size();
    RunFor(2.0f);
    // The old splats slide off; no new ones come.
    EXPECT_LE(Splats(*scene).size(), before);
    auto* squash = Ball()
                       .GetTransform()
                       .Find("Squash and Stretch")
                       ->GetObject()
                       .GetComponent<engine::SquashStretchDeformer>();
    EXPECT_GE(squash->Factor(), BallController::SquashMin);
    EXPECT_LE(squash->Factor(), BallController::SquashMax);
}

TEST_F(JellyBall, BulgeStaysInItsRange) {
    Launch();
    auto* bulge = Ball().GetTransform().Find("Bulge")->GetObject().GetComponent<engine::BulgeDeformer>();
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        ASSERT_GE(bulge->Factor(), -0.12f);
        ASSERT_LE(bulge->Factor(), 0.0f);
    }
    EXPECT_FLOAT_EQ(BallController::NextBulge(-0.05f, -0.05f), 0.01f);
    EXPECT_FLOAT_EQ(BallController::NextBulge(-0.05f, -0.04f), -0.05f);
}

TEST_F(JellyBall, ContactsReachTheSessionByTag) {
    Launch();
    StartLevel();
    auto* collecter = Ball().GetComponent<CharCollecter>();
    const auto make = [&](const char* name, const char* tag) -> engine::Object& {
        engine::Object& o = scene->CreateObject(name);
        o.SetTag(tag);
        o.AddComponent<engine::BoxCollider>().SetIsTrigger(true);
        return o;
    };
    // A coin adds one and is taken away.
    engine::Object& coin = make("coin", "Coin");
    const engine::ObjectRef coinRef(&coin);
    collecter->OnTriggerEnter(*coin.GetComponent<engine::BoxCollider>());
    EXPECT_EQ(session->GetNumCoins(), 1);
    Frames(1);
    EXPECT_FALSE(coinRef);
    // A tube half entered twice in a row recolours once.
    engine::Object& half = make("2", "ColorTube");
    const size_t before = Count(SessionEvent::Kind::Tube);
    collecter->OnTriggerEnter(*half.GetComponent<engine::BoxCollider>());
    collecter->OnTriggerEnter(*half.GetComponent<engine::BoxCollider>());
    EXPECT_EQ(Count(SessionEvent::Kind::Tube), static_cast<int>(before) + 1);
    EXPECT_EQ(session->GetCurPlayerMaterial(), 2);
    // Something untagged is nothing; a trap's collision ends the level.
    engine::Object& wall = scene->CreateObject("wall");
    engine::Collision hit;
    hit.other = &wall;
    collecter->OnCollisionEnter(hit);
    EXPECT_EQ(session->state(), SceneState::InGame);
    engine::Object& trap = scene->CreateObject("trap");
    trap.SetTag("Trap");
    hit.other = &trap;
    collecter->OnCollisionEnter(hit);
    EXPECT_EQ(session->state(), SceneState::DeadStage);
    EXPECT_EQ(collecter->ActiveCollisionObject(), &trap);
}

TEST_F(JellyBall, TheSameTriggerTwiceInARowCountsOnce) {
    Launch();
    StartLevel();
    // Wait for the first row, then enter the ring of the ball's colour twice in a row by hand.
    RunUntil([this] { return session->NextRings().size() >= 3; }, 3.0f);
    engine::Object* own = nullptr;
    for (engine::Object* r : session->NextRings())
        if (ParseColorIndex(r->Name()) == session->GetCurPlayerMaterial() && own == nullptr) own = r;
    ASSERT_NE(own, nullptr);
    auto* collecter = Ball().GetComponent<CharCollecter>();
    auto* box = own->GetComponent<engine::BoxCollider>();
    collecter->OnTriggerEnter(*box);
    collecter->OnTriggerEnter(*box);
    EXPECT_EQ(session->GetNumCoins(), 1);
    // The rest of the row can no longer be touched.
    for (engine::Object* r : session->Entities()) {
        if (r->CompareTag("Ring") && r->GetTransform().Position().x == own->GetTransform().Position().x) {
            EXPECT_FALSE(r->GetComponent<engine::BoxCollider>()->Enabled());
        }
    }
    // The ball keeps its size: the growth per ring is 1 and the size never falls below the default.
    RunFor(0.4f);
    EXPECT_EQ(Ball().GetTransform().LocalScale(), glm::vec3(7.5f));
}

TEST_F(JellyBall, OnlyABallInASideLanePassesThroughATubeHalfAndThenOnlyOne) {
    struct Case {
        float z;
        std::vector<int> colours;  // the tube halves entered, in order
    };
    // The left half (colour 1) is on the +z side.
    const Case cases[] = {{0.0f, {}}, {1.0f, {}}, {-1.0f, {}}, {13.0f, {1}}, {-13.0f, {2}}, {6.5f, {1}}};
    const auto tubeTemplate = ResourceLoader::LoadTemplate("Prefabs/Platform/ColorTubeDouble");
    for (const Case& c : cases) {
        SCOPED_TRACE("ball at z " + std::to_string(c.z));
        Launch();
        StartLevel();
        engine::Object& tube = scene->Instantiate(*tubeTemplate, {70.0f, 0.66f, 0.0f}, glm::quat(1, 0, 0, 0));
        tube.GetTransform().Find("LeftTube")->GetObject().SetName("1");
        tube.GetTransform().Find("RightTube")->GetObject().SetName("2");
        const size_t before = events.size();
        // Pinned in its lane, bouncing, until the tube is well past it.
        RunUntil(
            [&] {
                glm::vec3 p = Ball().GetTransform().Position();
                p.z = c.z;
                Ball().GetTransform().SetPosition(p);
                return tube.GetTransform().Position().x < 0.0f;
            },
            5.0f);
        std::vector<int> entered;
        for (size_t i = before; i < events.size(); ++i)
            if (events[i].kind == SessionEvent::Kind::Tube) entered.push_back(events[i].color);
        EXPECT_EQ(entered, c.colours);
        EXPECT_EQ(session->state(), SceneState::InGame);
    }
}

TEST_F(JellyBall, ItsShadowStaysOnTheTrackUnderItAndFadesAsItRises) {
    Launch();
    engine::Object& shadow = Ball().GetTransform().Find("Shadow")->GetObject();
    float lowSize = 0, highSize = 1e9f, lowAlpha = 0, highAlpha = 1;
    for (int i = 0; i < 90; ++i) {
        glm::vec3 p = Ball().GetTransform().Position();
        p.z = 6.0f * std::sin(static_cast<float>(i) * 0.1f);  // steered about
        Ball().GetTransform().SetPosition(p);
        Frames(1);
        const glm::vec3 ball = Ball().GetTransform().Position(), at = shadow.GetTransform().Position();
        EXPECT_FLOAT_EQ(at.x, ball.x);
        EXPECT_FLOAT_EQ(at.z, ball.z);
        EXPECT_NEAR(at.y, BallShadow::FloorY, 1e-4f);
        const float size = shadow.GetTransform().LossyScale().x;
        const float alpha =
            shadow.GetComponent<engine::MeshRenderer>()->SharedMaterial(0)->GetColor("_Color").a;
        if (ball.y < 4.0f) lowSize = std::max(lowSize, size), lowAlpha = std::max(lowAlpha, alpha);
        if (ball.y > 14.0f) highSize = std::min(highSize, size), highAlpha = std::min(highAlpha, alpha);
    }
    // Near the track it is a little wider than the ball and dark; at the top smaller and faint.
    EXPECT_GT(lowSize, 7.5f);
    EXPECT_LT(highSize, 0.8f * lowSize);
    EXPECT_GT(lowAlpha, 0.4f);
    EXPECT_LT(highAlpha, 0.6f * lowAlpha);
}

// Its square's corners are clear in the soft round texture, so they are left out of what is drawn.
TEST_F(JellyBall, ItsShadowIsDrawnOnlyWhereItsRoundTextureShows) {
    Launch();
    auto* renderer = Ball().GetTransform().Find("Shadow")->GetObject().GetComponent<engine::MeshRenderer>();
    ASSERT_NE(renderer->GetMesh(), nullptr);
    EXPECT_NE(renderer->GetMesh(), engine::Mesh::Builtin("Quad"));
    for (const engine::Vertex& v : renderer->GetMesh()->vertices)
        EXPECT_LT(glm::length(glm::vec2(v.position.x, v.position.z)), 0.6f);
}

TEST_F(JellyBall, TubeHalvesRecolourTheBallEveryTimeTheyAlternate) {
    Launch();
    StartLevel();
    RunUntil(
        [this] {
            Autopilot();
            return Count(SessionEvent::Kind::SpawnTube) > 0;
        },
        15.0f);
    engine::Object* tube = nullptr;
    for (engine::Object* e : session->Entities())
        if (e->Name() == "ColorTubeDouble") tube = e;
    ASSERT_NE(tube, nullptr);
    engine::Object& left = tube->GetTransform().GetChild(0)->GetObject();
    engine::Object& right = tube->GetTransform().GetChild(1)->GetObject();
    auto* collecter = Ball().GetComponent<CharCollecter>();
    auto* leftBox = left.GetComponent<engine::BoxCollider>();
    auto* rightBox = right.GetComponent<engine::BoxCollider>();
    for (engine::BoxCollider* box : {leftBox, rightBox, leftBox}) collecter->OnTriggerEnter(*box);
    EXPECT_EQ(Count(SessionEvent::Kind::Tube), 3);
    const int c = ParseColorIndex(left.Name());
    EXPECT_EQ(session->GetCurPlayerMaterial(), c);
    // The ball takes the player's set of the tube's colour, both properties.
    auto player =
        engine::Resources::Load<engine::Material>("Materials/JellyMaterials/" + std::to_string(c + 1));
    const engine::Material& ball = *Ball().GetComponent<engine::MeshRenderer>()->SharedMaterial(0);
    EXPECT_EQ(ball.GetColor("_Color"), player->GetColor("_Color"));
    EXPECT_EQ(ball.GetColor("_ColorDimCurve"), player->GetColor("_ColorDimCurve"));
}

}  // namespace
