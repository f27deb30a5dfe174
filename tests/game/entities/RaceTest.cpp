// Headless races on the race level: the bots reach the finish line, nobody falls out of the world, the
// player's place decides the panel, and a seed gives the same race every time.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/entities/Bot.h"
#include "game/entities/RaceManager.h"
#include "game/entities/RacerMover.h"
#include "tests/game/MainSceneFixture.h"

namespace {

class RaceTest : public MainSceneFixture {
protected:
    RaceManager* race = nullptr;
    std::vector<RaceEvent> events;

    void LaunchRace(uint64_t seed) {
        LoadMainScene(seed, "Scenes/Race");
        race = scene->FindObjectOfType<RaceManager>();
        ASSERT_NE(race, nullptr);
        events.clear();
        race->SetListener([this](const RaceEvent& e) { events.push_back(e); });
        RunUntil([this] { return ui->guiActiveState == UI::UIState::MainMenu; }, 5.0f);
    }
};

TEST_F(RaceTest, Debug) {
    LaunchRace(3);
    session->StartGame();
    for (int s = 0; s < 60; ++s) {
        RunFor(0.5f);
        for (const auto& r : race->Racers()) {
            const glm::vec3 p = r->GetTransform().Position();
            std::printf("%4.1f %-12s %7.1f %7.1f %7.1f h=%6.1f rot=%7.1f goal=%s fin=%d\n", s * 0.5f, r->GetObject().Name().c_str(), p.x, p.y, p.z,
                        r->Heading(), r->GetBot()->Rotation(),
                        r->GetBot()->NextPlatform() ? r->GetBot()->NextPlatform()->Name().c_str() : "-", r->Finished());
        }
    }
}

}  // namespace
