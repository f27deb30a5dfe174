/*
 * Checks an enemy's whole behaviour: chasing and killing the player, being knocked away and
 * getting up, falling out of the world, hiding and revealing. Most tests put enemies on the
 * fixture's single platform, park the ball at a chosen spot and advance by physics steps, because
 * the rules are counted in steps. Results are read from the enemy's state, its body and animator,
 * and from the session states and enemy events the fixture records. An enemy needs a step or two
 * after being added before it is set up and has seen the player.
 */
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "tests/game/entities/EnemyFixture.h"

namespace {

class EnemyTest : public EnemyFixture {
protected:
    void SetUp() override {
        // The base set-up has to come first, as SetUpStage loads the main scene on top of it.
        EnemyFixture::SetUp();
        SetUpStage();
    }
};

TEST_F(EnemyTest, InReachItChecksOncePerStepAndThePlayerDiesOnce) {
    StartLevel();
    Steps(60);  // the game screen has settled
    Enemy& e = AddEnemy({1.2f, 1, 0}, /*smart=*/true);
    Steps(2);  // set up, then seen: chasing
    ASSERT_EQ(e.state(), EnemyState::Attack);
    const size_t before = Anim().Animations().size();
    Steps(5);
    // Each step in reach adds one entry to the animation list, so five steps add five.
    EXPECT_EQ(Anim().Animations().size(), before + 5);
    // The enemy goes on checking its reach in these steps, yet both the death and the catch must
    // be reported once.
    Steps(70);
    EXPECT_EQ(Count(SceneState::DeadStage), 1);
    EXPECT_EQ(Count(EnemyEvent::Kind::Catch), 1);
    EXPECT_FALSE(e.Agent()->UpdatePosition());  // in reach the agent lets go
}

TEST_F(EnemyTest, APlayerWhoGotAwayWithinTheSecondIsNotKilled) {
    StartLevel();
    Steps(60);
    AddEnemy({1.2f, 1, 0}, /*smart=*/false);
    Steps(3);
    // The enemy has been in reach for three steps, so the kill is already under way. Moving the
    // player from 1.2 to about 17 units away must call it off.
    Park({18, 1.5f, 0});  // out of reach, still in sight
    Steps(60);
    EXPECT_EQ(Count(SceneState::DeadStage), 0);
    EXPECT_EQ(session->state(), SceneState::InGame);
}

TEST_F(EnemyTest, AfterThePlayerDiedItOnlyCheers) {
    StartLevel();
    // Starts 3 above the floor's top at y = 1, so that gravity would visibly move it if it were
    // still applied.
    Enemy& high = AddEnemy({10, 4, 0}, /*smart=*/false);
    Enemy& low = AddEnemy({-10, 1, 0}, /*smart=*/false);
    Steps(2);
    ASSERT_EQ(high.state(), EnemyState::Attack);
    // Taken before the death, since the check is that these two flags stay as they were, whatever
    // their values.
    const bool walking = AnimatorOf(high).GetBool("Walking"), falling = AnimatorOf(high).GetBool("Falling");
    session->Die();
    // At y = -40 it is past the limit of -30, where an enemy is normally destroyed.
    low.GetTransform().SetPosition({-10, -40, 0});
    // Leftover speed would carry it on even without chase or gravity, and the exact position check
    // would fail.
    BodyOf(high).SetVelocity(glm::vec3(0.0f));
    const glm::vec3 at = high.GetTransform().Position();
    Steps(10);
    // No chase and no gravity: it hangs where it was; no fall check: the one far below is still there.
    EXPECT_EQ(high.GetTransform().Position(), at);
    EXPECT_EQ(BodyOf(high).Velocity(), glm::vec3(0.0f));
    EXPECT_TRUE(AnimatorOf(high).GetBool("Win"));
    EXPECT_EQ(high.GetComponent<CharAnimator>()->CurrentAnimation(), Animation::Win);
    EXPECT_EQ(AnimatorOf(high).GetBool("Walking"), walking);  // nothing else is set
    EXPECT_EQ(AnimatorOf(high).GetBool("Falling"), falling);
    EXPECT_NE(scene->Get(low.GetObject().GetHandle()), nullptr);
    EXPECT_EQ(Count(EnemyEvent::Kind::Death), 0);
}

TEST_F(EnemyTest, WhileItsAgentDrivesItNoExtraGravityPullsItAndItDoesNotFall) {
    // Only the tag goes. The collider and the navigation mesh remain, so the enemies still have a
    // floor under them but don't count it as a platform.
    scene->Find("Ground")->SetTag("");  // no platform to stand on
    StartLevel();
    Enemy& smart = AddEnemy({12, 1, 0}, /*smart=*/true);
    Enemy& plain = AddEnemy({-12, 1, 0}, /*smart=*/false);
    Steps(4);
    // The rest holds only while the agent moves the enemy, so that is made sure of first.
    ASSERT_TRUE(smart.Agent()->UpdatePosition());
    Steps(20);
    EXPECT_FALSE(smart.IsOnPlatform());
    EXPECT_FALSE(AnimatorOf(smart).GetBool("Falling"));
    EXPECT_GT(BodyOf(smart).Velocity().y, -1.0f);
    EXPECT_TRUE(AnimatorOf(smart).GetBool("Walking"));
    // The same floor under an enemy that steers itself: it gets the extra gravity and falls.
    EXPECT_TRUE(AnimatorOf(plain).GetBool("Falling"));
}

TEST_F(EnemyTest, BigSmartEnemiesRunAtThreeAndTheOthersAtFive) {
    struct Case {
        bool smart, big;
        float speed;
    };
    // Size matters only together with being smart: a big enemy that steers itself still runs at 5.
    const Case cases[] = {{true, false, 5}, {true, true, 3}, {false, false, 5}, {false, true, 5}};
    StartLevel();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "smart " << c.smart << " big " << c.big);
        Enemy& e = AddEnemy({0, 1, 18}, c.smart, c.big);
        Steps(15);  // up to speed
        const glm::vec3 a = e.GetTransform().Position();
        Steps(50);
        const glm::vec3 b = e.GetTransform().Position();
        // The distance covered in 50 steps is compared with the speed itself, which works because
        // 50 steps make one second. The tolerance of 12 percent is 0.6 at speed 5 and 0.36 at 3,
        // so the two can't be mistaken for each other.
        EXPECT_NEAR(glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)), c.speed, 0.12f * c.speed);
        scene->DestroyImmediate(&e.GetObject());
    }
}

TEST_F(EnemyTest, AHitPushesAwayWithItsStrengthAndLetsItSeeFarther) {
    struct Case {
        float distance, energy;
        bool big;
        float m, E;
    };
    // m is 20 at distance 10 and 5 from 25 on. E is the energy, but at least 0.4, and a big enemy
    // takes 1.4 from an energy of 2. For the big enemy at 10 with energy 2 the push away is 20 *
    // 1.4 = 28 times a draw between 7 and 9, so 196 to 252.
    const Case cases[] = {
        {25, 1, false, 5, 1},    {40, 1, false, 5, 1},    {10, 1, false, 20, 1}, {10, 0, false, 20, 0.4f},
        {10, 0, true, 20, 0.4f}, {10, 2, true, 20, 1.4f}, {10, 2, false, 20, 2}, {10, 0.3f, true, 20, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "d " << c.distance << " energy " << c.energy << " big " << c.big);
        Enemy& e = AddEnemy({0, 1, 15}, /*smart=*/true, c.big);
        // One step lets the set-up run; position and speeds are then set exactly, so nothing it
        // did in that step affects the result.
        Steps(1);
        e.GetTransform().SetPosition({0, 1, c.distance});
        // At the enemy's own height and straight behind it, so the push away is purely along +Z
        // and the upward part comes from its own draw.
        Park({0, 1, 0});
        BodyOf(e).SetVelocity(glm::vec3(0.0f));
        BodyOf(e).SetAngularVelocity(glm::vec3(0.0f));
        // A copy of the shared generator yields the numbers OnHit is about to draw without using
        // them up. It must be taken right before the hit and drawn in the same order: away, up,
        // then the three spins.
        engine::RandomGenerator probe = engine::SharedRandom();
        const float u1 = probe.Range(7.0f, 9.0f), u2 = probe.Range(2.0f, 5.0f);
        const float u3 = probe.Range(0.3f, 0.8f), u4 = probe.Range(0.3f, 0.8f), u5 = probe.Range(0.3f, 0.8f);
        e.OnHit(c.energy);
        const glm::vec3 v = BodyOf(e).Velocity();
        EXPECT_NEAR(v.x, 0.0f, 1e-3f);
        EXPECT_NEAR(v.z, c.m * u1 * c.E, 1e-3f);
        EXPECT_NEAR(v.y, c.m * u2 * c.E, 1e-3f);
        const glm::vec3 w = BodyOf(e).AngularVelocity();
        EXPECT_NEAR(w.x, c.E * c.m * u3, 1e-3f);
        EXPECT_NEAR(w.y, c.E * c.m * u4, 1e-3f);
        EXPECT_NEAR(w.z, c.E * c.m * u5, 1e-3f);
        EXPECT_EQ(e.state(), EnemyState::GetHit);
        EXPECT_EQ(e.PointOfView(), 1000.0f);
        EXPECT_EQ(BodyOf(e).Constraints(), engine::RigidbodyConstraints::None);
        scene->DestroyImmediate(&e.GetObject());
    }
}

TEST_F(EnemyTest, KnockedOnAPlatformItGetsUpAndThenSeesThePlayerFromFarAway) {
    StartLevel();
    Enemy& e = AddEnemy({0, 1, 12}, /*smart=*/true);
    Park({0, 1.5f, -18});  // 30 away: the weakest push, which keeps it on the floor
    Steps(30);
    // Energy 0 still counts as 0.4, and with the player 25 or more away the factor is 5 * 0.4 = 2:
    // 14 to 18 away and 4 to 10 up.
    e.OnHit(0.0f);
    Park({0, 1.5f, -400});  // far beyond the 30 it saw before the hit
    // Reads empty once the enemy is destroyed. The wait below then ends early, and e is not
    // touched after it is gone.
    const engine::ObjectRef alive(&e.GetObject());
    ASSERT_TRUE(RunUntil([&] { return !alive || Count(EnemyEvent::Kind::GetUp) == 1; }, 6.0f));
    ASSERT_TRUE(alive);
    const auto up = std::find_if(enemyEvents.begin(), enemyEvents.end(),
                                 [](const EnemyEvent& ev) { return ev.kind == EnemyEvent::Kind::GetUp; });
    EXPECT_EQ(up->state, EnemyState::Idle);
    EXPECT_EQ(e.GetUpTries(), 0);
    // Upright again: the hit had released all rotation, and now it can turn only about the
    // vertical axis.
    EXPECT_EQ(BodyOf(e).Constraints(),
              engine::RigidbodyConstraints::FreezeRotationX | engine::RigidbodyConstraints::FreezeRotationZ);
    Frames(1);
    // The player is about 400 away, within the 1000 that the hit set as its sight.
    EXPECT_EQ(e.state(), EnemyState::Attack);
}

TEST_F(EnemyTest, KnockedWhereThereIsNoPlatformItTriesThreeMoreTimesThenGivesUp) {
    scene->Find("Ground")->SetTag("");
    StartLevel();
    Enemy& e = AddEnemy({0, 1, 12}, /*smart=*/false);
    Park({0, 1.5f, -18});
    Steps(10);
    e.OnHit(0.0f);
    Steps(50 * 7);
    // The count stops at three however long it lies there, and the enemy stays in GetHit.
    EXPECT_EQ(e.GetUpTries(), 3);
    EXPECT_EQ(e.state(), EnemyState::GetHit);
    EXPECT_EQ(Count(EnemyEvent::Kind::GetUp), 0);
}

TEST_F(EnemyTest, FallingBelowTheWorldDestroysItOnce) {
    StartLevel();
    // The floor is 80 wide and centred on the origin, so it ends at x = 40.
    Enemy& e = AddEnemy({100, 1, 0}, /*smart=*/false);  // beyond the floor's edge
    // Taken while the enemy exists: after the fall e refers to a destroyed object, and only the
    // handle may be used.
    const engine::Handle h = e.GetObject().GetHandle();
    Steps(100);
    EXPECT_EQ(scene->Get(h), nullptr);
    EXPECT_EQ(Count(EnemyEvent::Kind::Death), 1);
    // Gone in the step it passed y = -30, not later.
    for (const EnemyEvent& ev : enemyEvents)
        if (ev.kind == EnemyEvent::Kind::Death) {
            EXPECT_LT(ev.position.y, -30.0f);
            EXPECT_GT(ev.position.y, -33.0f);
        }
}

TEST_F(EnemyTest, HidingAndRevealingMoveItByTenAndTenAndAHalf) {
    struct Case {
        int hides;
        bool reveal;
        float rise;  // the highest it gets, from where it stood
    };
    // A hide moves it down 10 and a reveal up 10.5: one of each ends 0.5 higher, two hides end 20
    // lower, and a reveal alone rises 10.5.
    const Case cases[] = {{1, true, 0.5f}, {2, false, -20.0f}, {0, true, 10.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hides << " hides, reveal " << c.reveal);
        Enemy& e = AddEnemy({0, 1, 14}, /*smart=*/true);
        const float y0 = e.GetTransform().LocalPosition().y;
        for (int i = 0; i < c.hides; ++i) e.Hide();  // the first before its set-up has run
        if (c.hides > 0) {
            EXPECT_EQ(e.state(), EnemyState::Disabled);
            EXPECT_TRUE(BodyOf(e).IsKinematic());
        }
        Frames(2);
        if (c.reveal) e.Reveal();
        // The peak is recorded because a revealed enemy is no longer kinematic and can drop back.
        // Sampling starts after the hides have had two frames, or the starting height would count
        // as the peak.
        float highest = -1e9f;
        for (int f = 0; f < 90; ++f) {
            Frames(1);
            highest = std::max(highest, e.GetTransform().LocalPosition().y);
        }
        EXPECT_NEAR(highest - y0, c.rise, 0.01f);
        if (c.reveal) {
            EXPECT_FALSE(BodyOf(e).IsKinematic());
        }
        scene->DestroyImmediate(&e.GetObject());
    }
}

// Needs no stage: a bare scene and an enemy at (1, 0, 1) will do. The point (4, 0, 1) lies towards
// +X and gives 90, (2, 0, 2) gives 45, and the height of 5 in the first case is ignored.
TEST(EnemyHeading, IsTheYawTowardsThePoint) {
    engine::Scene scene;
    engine::Object& o = scene.CreateObject("Enemy");
    o.GetTransform().SetPosition({1, 0, 1});
    Enemy& e = o.AddComponent<Enemy>();
    struct Case {
        glm::vec3 p;
        float heading;
    };
    const Case cases[] = {
        {{1, 5, 4}, 0}, {{4, 0, 1}, 90}, {{1, 0, -2}, 180}, {{-2, 0, 1}, 270}, {{2, 0, 2}, 45}};
    for (const Case& c : cases) EXPECT_NEAR(e.GetTargetDestinationAngle(c.p), c.heading, 1e-3f) << c.heading;
}

}  // namespace
