// Headless races on the race level: the bots reach the finish line, nobody falls out of the world, the
// player's place decides the panel, wings carry racers and are dropped, and a seed gives the same race.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/physics/Rigidbody.h"
#include "game/entities/Bot.h"
#include "game/entities/RaceManager.h"
#include "game/entities/RacerMover.h"
#include "game/entities/Weapon.h"
#include "game/fx/AudioManager.h"
#include "tests/game/MainSceneFixture.h"

namespace {

class RaceTest : public MainSceneFixture {
protected:
    RaceManager* race = nullptr;
    std::vector<RaceEvent> events;
    float lowestRoad = 1e9f;

    void LaunchRace(uint64_t seed) {
        LoadMainScene(seed, "Scenes/Race");
        race = scene->FindObjectOfType<RaceManager>();
        ASSERT_NE(race, nullptr);
        events.clear();
        race->SetListener([this](const RaceEvent& e) { events.push_back(e); });
        for (const char* tag : {"Platform", "Tower"})
            for (engine::Object* o : scene->FindObjectsWithTag(tag))
                lowestRoad = std::min(lowestRoad, o->GetTransform().Position().y);
        RunUntil([this] { return ui->guiActiveState == UI::UIState::MainMenu; }, 5.0f);
    }
    // Starts the level as the player's first touch would, without steering afterwards.
    void Go() {
        session->StartGame();
        Frames(2);
        ASSERT_EQ(session->state(), SceneState::InGame);
    }
    RacerMover& Player() { return *race->PlayerRacer(); }
    std::vector<std::string> Places() const {
        std::vector<std::string> out;
        for (RacerMover* r : race->Finishers()) out.push_back(r->GetObject().Name());
        return out;
    }
    int Count(RaceEvent::Kind kind, bool player) const {
        return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const RaceEvent& e) {
            return e.kind == kind && e.player == player;
        }));
    }
    // Runs until every computer racer is across the line, checking every frame that no racer is below
    // the course's lowest road by more than a fall.
    void RaceToTheEnd(float maxSeconds) {
        for (float t = 0.0f; t < maxSeconds && race->Finishers().size() < 3 + (Player().Finished() ? 1u : 0u);
             t += kFrame) {
            Frames(1);
            for (const auto& r : race->Racers())
                ASSERT_GT(r->GetTransform().Position().y, lowestRoad - RaceManager::FallDepth - 5.0f)
                    << r->GetObject().Name() << " fell out of the world at " << t << " s";
        }
    }
};

TEST_F(RaceTest, EveryBotReachesTheFinishLineAndNoRacerFallsOutOfTheWorld) {
    for (uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        LaunchRace(seed);
        Go();
        RaceToTheEnd(60.0f);
        int bots = 0;
        for (RacerMover* r : race->Finishers()) bots += r->IsPlayer() ? 0 : 1;
        EXPECT_EQ(bots, 3);
        EXPECT_EQ(Count(RaceEvent::Kind::Respawn, false), 0) << "a bot fell off the course";
        // Bots plan stage by stage: several goals each, the finish line last.
        EXPECT_GE(Count(RaceEvent::Kind::Goal, false), 3 * 8);
        const auto last = std::find_if(events.rbegin(), events.rend(), [](const RaceEvent& e) {
            return e.kind == RaceEvent::Kind::Goal && !e.player;
        });
        ASSERT_NE(last, events.rend());
        EXPECT_EQ(last->target, "FinishLine");
        // The player never steered: it ran straight off the course, was put back each time, and lost.
        EXPECT_GT(Count(RaceEvent::Kind::Respawn, true), 0);
        RunUntil([this] { return session->state() == SceneState::DeadStage; }, 0.5f);
        RunUntil([this] { return ui->guiActiveState == UI::UIState::FailLevel; }, 5.0f);
    }
}

TEST_F(RaceTest, TheSameSeedGivesTheSameRace) {
    struct Run {
        std::vector<std::string> places;
        uint64_t hash;
    };
    const auto run = [this](uint64_t seed) {
        LaunchRace(seed);
        Go();
        RaceToTheEnd(60.0f);
        return Run{Places(), scene->StateHash()};
    };
    const Run a = run(5), b = run(5), c = run(6);
    EXPECT_EQ(a.places, b.places);
    EXPECT_EQ(a.hash, b.hash);
    EXPECT_NE(a.hash, c.hash);
}

TEST_F(RaceTest, ThePlayersPlaceDecidesThePanel) {
    struct Case {
        bool playerFirst;
        SceneState state;
        UI::UIState panel;
        int place;
    };
    for (const Case c : {Case{true, SceneState::WinStage, UI::UIState::SucessLevel, 1},
                         Case{false, SceneState::DeadStage, UI::UIState::FailLevel, 2}}) {
        SCOPED_TRACE(c.playerFirst ? "first" : "second");
        LaunchRace(1);
        Go();
        engine::Object* finish = scene->FindWithTag("FinishLine");
        const glm::vec3 gate = finish->GetTransform().Position();
        // Put one racer on the last platform just before the gate, running at it: the first one across wins.
        engine::Object* lastPlatform = scene->Find("FinishPlatform");
        RacerMover* first = c.playerFirst ? &Player() : race->Racers().front().Get();
        ASSERT_EQ(first->IsPlayer(), c.playerFirst);
        first->GetTransform().SetPosition(gate + glm::vec3(-3.0f, 0.5f, 0.0f));
        first->SetLastRoad(lastPlatform);
        RunUntil([&] { return first->Finished(); }, 3.0f);
        if (!c.playerFirst) {
            Player().GetTransform().SetPosition(gate + glm::vec3(-3.0f, 0.5f, 6.0f));
            Player().SetLastRoad(lastPlatform);
            RunUntil([&] { return Player().Finished(); }, 3.0f);
        }
        EXPECT_EQ(race->PlayerPlace(), c.place);
        EXPECT_EQ(session->state(), c.state);
        RunUntil([&] { return ui->guiActiveState == c.panel; }, 5.0f);
    }
}

TEST_F(RaceTest, AWingRidesOnARacerWithItsSoundsAndIsDroppedAFewSecondsLater) {
    LaunchRace(1);
    auto* audio = scene->FindWithTag("AudioManager")->GetComponent<Managers::AudioManager>();
    Go();
    // Bring the first wing to the player's racer.
    engine::Object* wingObject = nullptr;
    for (engine::Object* o : scene->Objects())
        if (o->GetComponent<Weapon>() != nullptr && o->GetTransform().Parent() == nullptr) wingObject = o;
    ASSERT_NE(wingObject, nullptr);
    const engine::Handle wing = wingObject->GetHandle();
    wingObject->GetTransform().SetPosition(Player().GetTransform().Position() + glm::vec3(2.0f, 1.5f, 0.0f));
    RunUntil([&] { return Player().Gliding(); }, 1.0f);
    EXPECT_EQ(Count(RaceEvent::Kind::WingTaken, true), 1);
    EXPECT_EQ(wingObject->GetTransform().Parent(), &Player().Model());
    EXPECT_TRUE(audio->FlyingAudioSource()->IsPlaying());

    RunFor(RaceManager::WingFlightTime + 0.1f);
    EXPECT_EQ(wingObject->GetComponent<Weapon>()->GetState(), WeaponState::LANDED);
    EXPECT_NEAR(glm::distance(wingObject->GetTransform().LocalPosition(), RaceManager::WingSeat), 0.0f,
                1e-3f);

    RunUntil([&] { return !Player().Gliding(); }, RaceManager::GlideTime);
    EXPECT_EQ(Count(RaceEvent::Kind::WingReleased, true), 1);
    EXPECT_EQ(wingObject->GetComponent<Weapon>()->GetState(), WeaponState::DROPPED);
    EXPECT_EQ(wingObject->GetTransform().Parent(), nullptr);
    RunFor(1.2f);
    EXPECT_FALSE(audio->FlyingAudioSource()->IsPlaying());  // faded out over a second
    RunFor(Weapon::DropLifetime);
    EXPECT_EQ(scene->Get(wing), nullptr);
}

TEST_F(RaceTest, TheLevelClockDoesNotEndARace) {
    LaunchRace(1);
    race->SetEnabled(false);  // no finish line, no place: only the clock could end the level
    Go();
    RunFor(SceneManager::LevelLength(4) + 3.0f);
    EXPECT_EQ(session->state(), SceneState::InGame);
}

}  // namespace
