#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Slider.h"
#include "tests/game/core/GameFixture.h"

namespace {

using Session = GameFixture;

TEST_F(Session, StartUpAsksForTheMenuAndSetsTheSavedLevelUp) {
    Launch();
    EXPECT_EQ(session->state(), SceneState::MainMenu);
    EXPECT_EQ(levels->currentLevel(), 1);
    EXPECT_FLOAT_EQ(session->GetTargetTime(), 33.0f);
    const glm::vec3 p = Ball().GetTransform().Position();
    EXPECT_EQ(glm::vec2(p.x, p.z), glm::vec2(38.0f, 0.0f));
    EXPECT_GE(p.y, 3.24f);  // already bouncing
    EXPECT_EQ(Ball().GetTransform().LocalScale(), glm::vec3(7.5f));
    EXPECT_LT(session->GetCurPlayerMaterial(), 3);
    // The warmed-up effects are gone a tenth of a second later.
    RunFor(0.2f);
    for (const char* fx : {"Confetti", "CloudSystem", "ColorExpo", "WindSystem", "InAirVfx", "CollectibleVfx",
                           "RingCollectedVFX", "DeadPuf"})
        EXPECT_EQ(scene->Find(fx), nullptr) << fx;
    EXPECT_EQ(store->GetInt("launch_count", 0), 1);
}

TEST_F(Session, TheFirstColourIsNeverTheFourth) {
    std::set<int> seen;
    for (uint64_t seed = 1; seed <= 24; ++seed) {
        Launch(seed);
        seen.insert(session->GetCurPlayerMaterial());
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

TEST_F(Session, ATouchStartsTheLevelOnlyOnceTheMenuIsUp) {
    Launch();
    Frames(1);
    ASSERT_NE(ui->guiActiveState, UI::UIState::MainMenu);
    // Held down from before the menu has come in: the level starts as soon as the menu is up.
    Pointer().PushPointer(engine::PointerAction::Down, {360.0f, 700.0f});
    Frames(2);
    EXPECT_EQ(session->state(), SceneState::MainMenu);
    WaitForMainMenu();
    Frames(3);
    EXPECT_EQ(session->state(), SceneState::InGame);
    EXPECT_FLOAT_EQ(ui->LevelProgressBar()->MaxValue(), 33.0f);
    ASSERT_FALSE(AnalyticsLines().empty());
    EXPECT_NE(AnalyticsLines()[0].find("\"1\""), std::string::npos);
}

TEST_F(Session, AWonLevelBanksItsRingsAndSetsTheNextLevelUp) {
    Launch();
    StartLevel();
    PlayLevelPerfectly();
    ASSERT_EQ(session->state(), SceneState::WinStage);
    // The win comes at the first physics step past the level's length.
    EXPECT_GT(session->GetTime(), 33.0f);
    EXPECT_LT(session->GetTime(), 33.0f + 0.021f);
    EXPECT_TRUE(session->Entities().empty());
    const int rings = session->GetNumCoins();
    // Every row sent was passed through the ring of the ball's colour.
    EXPECT_EQ(rings, Count(SessionEvent::Kind::Ring));
    EXPECT_EQ(rings, Count(SessionEvent::Kind::SpawnRow));
    EXPECT_GE(rings, 6);

    // The success panel opens 3 s later; its button banks the coins and records the win.
    RunUntil([this] { return ui->guiActiveState == UI::UIState::SucessLevel; }, 5.0f);
    EXPECT_EQ(scene->Find("RingCollectedVFX"), nullptr);  // each ring's burst ended with its particles
    RunFor(2.0f);
    ui->LevelSuccessButtons(UI::ButtonType::Normal);
    EXPECT_EQ(session->state(), SceneState::MainMenu);
    EXPECT_EQ(store->GetInt("coin", 0), rings);
    EXPECT_EQ(store->GetInt("level", 0), 2);
    EXPECT_EQ(store->GetInt("win_count", 0), 1);
    RunFor(0.3f);
    EXPECT_EQ(levels->currentLevel(), 2);
    EXPECT_FLOAT_EQ(session->GetTargetTime(), 36.0f);
    EXPECT_EQ(session->GetNumCoins(), 0);
    EXPECT_FLOAT_EQ(session->GetRingCd(), 5.0f);

    const auto lines = AnalyticsLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("\"1\""), std::string::npos);

    // Banking again without a level banks nothing.
    session->EndSession();
    EXPECT_EQ(store->GetInt("coin", 0), rings);
}

TEST_F(Session, EveryRowHoldsTheColourThePlayerIsExpectedToHave) {
    Launch(7);
    StartLevel();
    PlayLevelPerfectly();
    int expected = -1;
    int rowsSinceTube = 0;
    bool first = true;
    for (const SessionEvent& e : events) {
        if (e.kind == SessionEvent::Kind::SpawnRow) {
            const int want = expected == -1 ? e.ball : expected;
            EXPECT_EQ(e.forced, want);
            EXPECT_NE(std::find(e.colors.begin(), e.colors.end(), want), e.colors.end());
            const std::set<int> distinct(e.colors.begin(), e.colors.end());
            EXPECT_EQ(distinct.size(), 3u);
            ++rowsSinceTube;
        } else if (e.kind == SessionEvent::Kind::SpawnTube) {
            EXPECT_NE(e.colors[0], e.ball);
            EXPECT_NE(e.colors[1], e.ball);
            EXPECT_NE(e.colors[0], e.colors[1]);
            // Two rows before the first tube of a run, two or three afterwards.
            if (first) {
                EXPECT_EQ(rowsSinceTube, 2);
            }
            EXPECT_TRUE(rowsSinceTube == 2 || rowsSinceTube == 3);
            expected = e.forced;
            rowsSinceTube = 0;
            first = false;
        }
    }
    EXPECT_GE(Count(SessionEvent::Kind::SpawnTube), 3);
}

TEST_F(Session, SpawnsKeepTheirCooldownsAndStopEightSecondsBeforeTheEnd) {
    Launch(3);
    StartLevel();
    std::vector<float> spawnTimes;
    size_t seen = 0;
    RunUntil(
        [&] {
            RecordTubes();
            Autopilot();
            for (; seen < events.size(); ++seen)
                if (events[seen].kind == SessionEvent::Kind::SpawnRow ||
                    events[seen].kind == SessionEvent::Kind::SpawnTube)
                    spawnTimes.push_back(session->GetTime());
            return session->state() != SceneState::InGame;
        },
        60.0f);
    ASSERT_GE(spawnTimes.size(), 8u);
    // The first landing of the level sends something at once.
    EXPECT_LT(spawnTimes.front(), 0.8f);
    for (size_t i = 1; i < spawnTimes.size(); ++i) {
        SCOPED_TRACE(spawnTimes[i]);
        // Judged when the landing asks, strictly: the clock and the cool-down count the same steps.
        EXPECT_GT(spawnTimes[i] - spawnTimes[i - 1], SpawnCooldown(spawnTimes[i]) - 1e-4f);
    }
    EXPECT_LT(spawnTimes.back(), 33.0f - 8.0f);
    EXPECT_GT(spawnTimes.back(), 33.0f - 8.0f - 2.5f);
}

TEST_F(Session, ARingOfAnotherColourEndsTheLevelAndTheSameLevelComesBack) {
    Launch();
    StartLevel();
    // No steering at all: the ball stays in the middle lane until a ring of another colour comes.
    RunUntil([this] { return session->state() != SceneState::InGame; }, 40.0f);
    ASSERT_EQ(session->state(), SceneState::DeadStage);
    EXPECT_NE(scene->Find("DeadPuf"), nullptr);
    ASSERT_FALSE(events.empty());
    EXPECT_TRUE(session->Entities().empty());
    auto* vcam = scene->FindWithTag("VCAM")->GetComponent<engine::VirtualCamera>();
    EXPECT_FALSE(vcam->Follow());
    RunFor(0.5f);
    EXPECT_EQ(Ball().GetTransform().LocalScale(), glm::vec3(0.0f));
    // A second death, or a trap now, changes nothing.
    session->Die();
    EXPECT_EQ(session->state(), SceneState::DeadStage);

    RunUntil([this] { return ui->guiActiveState == UI::UIState::FailLevel; }, 4.0f);
    RunFor(1.0f);
    // The puff ends with its last particle: effects never pile up in the scene.
    EXPECT_EQ(scene->Find("DeadPuf"), nullptr);
    ui->LevelFailButtons(UI::ButtonType::Normal);
    RunFor(0.3f);
    EXPECT_EQ(store->GetInt("lose_count", 0), 1);
    EXPECT_EQ(store->GetInt("level", 1), 1);
    EXPECT_EQ(levels->currentLevel(), 1);
    EXPECT_EQ(Ball().GetTransform().LocalScale(), glm::vec3(7.5f));
    EXPECT_EQ(vcam->Follow().Get(), &Ball());
}

// Everything the level spawned, as handles: read empty once the objects are really gone.
std::vector<engine::ObjectRef> Spawned(SceneManager& session) {
    std::vector<engine::ObjectRef> refs;
    for (engine::Object* e : session.Entities()) refs.emplace_back(e);
    return refs;
}

TEST_F(Session, AWinAndADeathDestroyEveryRowAndTubeAndLaterContactsChangeNothing) {
    Launch();
    StartLevel();
    std::vector<engine::ObjectRef> before;
    RunUntil(
        [&] {
            RecordTubes();
            Autopilot();
            if (session->state() == SceneState::InGame) before = Spawned(*session);
            return session->state() != SceneState::InGame;
        },
        60.0f);
    ASSERT_EQ(session->state(), SceneState::WinStage);
    ASSERT_GE(before.size(), 3u);
    Frames(1);
    for (const engine::ObjectRef& r : before) EXPECT_FALSE(r) << "still in the scene after the win";
    // A trap (or a wrong ring) after the clock ran out changes nothing.
    session->Die();
    EXPECT_EQ(session->state(), SceneState::WinStage);
    EXPECT_EQ(scene->Find("DeadPuf"), nullptr);
    EXPECT_NE(Ball().GetTransform().LocalScale(), glm::vec3(0.0f));

    // The next level, lost: its rows go at once too, and the clock running out later wins nothing.
    RunUntil([this] { return ui->guiActiveState == UI::UIState::SucessLevel; }, 5.0f);
    RunFor(2.0f);
    ui->LevelSuccessButtons(UI::ButtonType::Normal);
    StartLevel();
    RunUntil(
        [&] {
            if (session->state() == SceneState::InGame) before = Spawned(*session);
            return session->state() != SceneState::InGame;
        },
        40.0f);
    ASSERT_EQ(session->state(), SceneState::DeadStage);
    Frames(1);
    for (const engine::ObjectRef& r : before) EXPECT_FALSE(r) << "still in the scene after the death";
    session->RunWinStage();
    EXPECT_EQ(session->state(), SceneState::DeadStage);
}

TEST_F(Session, ThePanelButtonsResetTheLevelAndReportTheSavedLevel) {
    store->SetInt("level", 6);  // real level 2
    Launch();
    StartLevel();
    PlayLevelPerfectly();
    ASSERT_EQ(session->state(), SceneState::WinStage);
    RunUntil([this] { return ui->guiActiveState == UI::UIState::SucessLevel; }, 5.0f);
    RunFor(2.0f);
    ui->LevelSuccessButtons(UI::ButtonType::Normal);
    // Reset for the next level, whatever the last one left.
    EXPECT_EQ(session->GetNumCoins(), 0);
    EXPECT_EQ(session->GetCurPlayerMaterial(), 0);
    EXPECT_EQ(session->GetLastForcedColorIndex(), -1);
    EXPECT_TRUE(session->NextRings().empty());
    EXPECT_FLOAT_EQ(session->GetRingCd(), 5.0f);
    EXPECT_FLOAT_EQ(session->GetTime(), 0.0f);

    // Its set-up waits 0.2 s of real time, even with the game clock stopped.
    scene->GetTime().timeScale = 0.0f;
    RunFor(0.1f);
    EXPECT_EQ(levels->currentLevel(), 6);
    RunFor(0.15f);
    EXPECT_EQ(levels->currentLevel(), 7);
    scene->GetTime().timeScale = 1.0f;

    // Then a loss through the other panel.
    StartLevel();
    RunUntil([this] { return session->state() != SceneState::InGame; }, 40.0f);
    RunUntil([this] { return ui->ButtonState(); }, 5.0f);
    const int rowsSinceTube = session->GetCurRingsForNextTube(),
              rowsPerTube = session->GetNumRingsForNextTube();
    ASSERT_NE(std::pair(rowsSinceTube, rowsPerTube), std::pair(0, 2)) << "the counts a fresh session has";
    ui->LevelFailButtons(UI::ButtonType::Normal);
    // The spawner's count of rows until the next tube goes on into the next level.
    EXPECT_EQ(session->GetCurRingsForNextTube(), rowsSinceTube);
    EXPECT_EQ(session->GetNumRingsForNextTube(), rowsPerTube);
    EXPECT_EQ(session->GetNumCoins(), 0);
    EXPECT_EQ(session->GetLastForcedColorIndex(), -1);
    EXPECT_TRUE(session->NextRings().empty());

    // The saved level (6, then 7), not the real one, and success as true with a score of 1.
    const auto lines = AnalyticsLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("\"level\":\"6\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"completed\":true"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("\"level\":\"6\""), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("\"score\":1"), std::string::npos) << lines[1];
    EXPECT_NE(lines[3].find("\"completed\":false"), std::string::npos) << lines[3];
    EXPECT_NE(lines[3].find("\"level\":\"7\""), std::string::npos) << lines[3];
    EXPECT_NE(lines[3].find("\"score\":0"), std::string::npos) << lines[3];
}

TEST_F(Session, SavedLevelsCycleThroughFourLengths) {
    const std::pair<int, float> cases[] = {{1, 33.0f}, {4, 42.0f}, {5, 33.0f}, {6, 36.0f}, {9, 33.0f}};
    for (auto [saved, length] : cases) {
        SCOPED_TRACE(saved);
        store->SetInt("level", saved);
        Launch();
        EXPECT_EQ(levels->currentLevel(), saved);
        EXPECT_FLOAT_EQ(session->GetTargetTime(), length);
    }
    EXPECT_EQ(LevelManager::RealLevel(8, 4), 4);
}

TEST_F(Session, CoinsWithinOneSecondShowOneEffect) {
    Launch();
    StartLevel();
    session->GainCoin({100.0f, 0.0f, 0.0f});
    session->GainCoin({100.0f, 0.0f, 0.0f});
    EXPECT_EQ(session->GetNumCoins(), 2);
    int effects = 0;
    for (engine::Object* o : scene->Objects()) effects += o->Name() == "CollectibleVfx" ? 1 : 0;
    EXPECT_EQ(effects, 1);
    EXPECT_TRUE(session->IsThereCoinVfx());
    RunFor(1.1f);
    EXPECT_FALSE(session->IsThereCoinVfx());
}

TEST_F(Session, BankedCoinsAreTheLevelsCoinsTimesAtLeastOne) {
    EXPECT_EQ(SceneManager::BankedCoins(7, 1.0f), 7);
    EXPECT_EQ(SceneManager::BankedCoins(7, 0.5f), 7);
    EXPECT_EQ(SceneManager::BankedCoins(7, 1.5f), 10);
    EXPECT_EQ(SceneManager::BankedCoins(0, 4.0f), 0);
}

}  // namespace
