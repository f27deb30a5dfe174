// Loads the real main scene with a fresh data folder and runs it headless, frame by frame.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/analytics/Analytics.h"
#include "engine/assets/ObjectFile.h"
#include "engine/assets/Resources.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/storage/KeyValueStore.h"
#include "game/GameComponents.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayerPreferences.h"
#include "game/core/SceneManager.h"
#include "game/fx/AnimationManager.h"
#include "game/fx/AudioManager.h"
#include "game/ui/GUIManager.h"

class GameFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        RegisterGameComponents();

        dataDir = std::filesystem::temp_directory_path() /
                  ("jl_game_" + std::to_string(::getpid()) + "_" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_suite()->name()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir);
        store = std::make_unique<engine::KeyValueStore>(engine::KeyValueStore::Open(dataDir));
        engine::Analytics::SetLogFile(dataDir / engine::Analytics::kFileName);
    }

    void TearDown() override {
        scene.reset();
        PlayerPreferences::ResetInstance();
        std::filesystem::remove_all(dataDir);
    }

    // A new run of the game: the shared progress is read again from the data folder, then the scene loads.
    void Launch(uint64_t seed = 1) {
        scene.reset();
        PlayerPreferences::ResetInstance(store.get());
        engine::SharedRandom().Seed(seed);
        scene = std::make_unique<engine::Scene>();
        scene->Load(engine::Resources::Load<engine::SceneDesc>("Scenes/Main")->objects);
        session = scene->FindWithTag("SceneManager")->GetComponent<SceneManager>();
        levels = scene->FindWithTag("LevelManager")->GetComponent<LevelManager>();
        ui = scene->FindWithTag("GUIManager")->GetComponent<GUIManager>();
        events.clear();
        session->SetListener([this](const SessionEvent& e) { events.push_back(e); });
        Frames(1);  // first activations: the level manager sets the saved level up
    }

    engine::Object& Ball() { return *scene->FindWithTag("Player"); }
    engine::Input& Pointer() { return scene->Service<engine::Input>(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene->Frame(kFrame);
    }
    void RunFor(float seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5f)); }
    // Runs frames until `done` holds; fails the test when it does not within `maxSeconds`.
    bool RunUntil(const std::function<bool()>& done, float maxSeconds) {
        for (float t = 0.0f; t < maxSeconds; t += kFrame) {
            if (done()) return true;
            scene->Frame(kFrame);
        }
        ADD_FAILURE() << "condition not reached within " << maxSeconds << " s";
        return false;
    }
    void WaitForMainMenu() {
        RunUntil([this] { return ui->guiActiveState == UI::UIState::MainMenu; }, 5.0f);
    }
    // A press in a frame long enough to hold a physics step, so the steering sees it.
    void Press(glm::vec2 at) {
        Pointer().PushPointer(engine::PointerAction::Down, at);
        scene->Frame(scene->GetTime().fixedDeltaTime);
    }
    void Release(glm::vec2 at) {
        Pointer().PushPointer(engine::PointerAction::Up, at);
        scene->Frame(scene->GetTime().fixedDeltaTime);
    }
    // A tap: press, then release a frame later, at the middle of the screen.
    void Tap() {
        Press({360.0f, 700.0f});
        Frames(1);
        Release({360.0f, 700.0f});
        Frames(1);
    }
    // From the main menu into a running level, by the player's first touch.
    void StartLevel() {
        WaitForMainMenu();
        Tap();
        ASSERT_EQ(session->state(), SceneState::InGame);
    }

    // Puts the ball into the lane of the ring it should take next (or the tube half the rows after it
    // will hold) just before it arrives; steering itself is tested on its own.
    void Autopilot() {
        engine::Transform& ball = Ball().GetTransform();
        float bestX = 1e9f;
        float laneZ = ball.Position().z;
        for (engine::Object* e : session->Entities()) {
            const float x = e->GetTransform().Position().x;
            if (x < ball.Position().x - 8.0f || x > bestX) continue;
            if (e->CompareTag("Ring")) {
                if (ParseColorIndex(e->Name()) != session->GetCurPlayerMaterial()) continue;
                bestX = x;
                laneZ = e->GetTransform().Position().z;
            } else if (auto forced = tubeForced.find(e->GetHandle()); forced != tubeForced.end()) {
                if (engine::Transform* h = e->GetTransform().Find(std::to_string(forced->second))) {
                    bestX = x;
                    laneZ = h->Position().z > 0 ? 10.0f : -10.0f;
                }
            }
        }
        glm::vec3 p = ball.Position();
        p.z = laneZ;
        ball.SetPosition(p);
    }
    // Plays frames with the autopilot until the level ends.
    void PlayLevelPerfectly() {
        RunUntil(
            [this] {
                RecordTubes();
                Autopilot();
                return session->state() != SceneState::InGame;
            },
            60.0f);
    }
    void RecordTubes() {
        for (; tubesSeen < events.size(); ++tubesSeen) {
            if (events[tubesSeen].kind != SessionEvent::Kind::SpawnTube) continue;
            for (engine::Object* e : session->Entities())
                if (e->Name() == "ColorTubeDouble" && !tubeForced.count(e->GetHandle()))
                    tubeForced[e->GetHandle()] = events[tubesSeen].forced;
        }
    }

    int Count(SessionEvent::Kind kind) const {
        int n = 0;
        for (const SessionEvent& e : events) n += e.kind == kind ? 1 : 0;
        return n;
    }
    std::vector<std::string> AnalyticsLines() const {
        std::vector<std::string> lines;
        std::ifstream in(dataDir / engine::Analytics::kFileName);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    std::filesystem::path dataDir;
    std::unique_ptr<engine::KeyValueStore> store;
    std::unique_ptr<engine::Scene> scene;
    SceneManager* session = nullptr;
    LevelManager* levels = nullptr;
    GUIManager* ui = nullptr;
    std::vector<SessionEvent> events;
    std::map<engine::Handle, int> tubeForced;
    size_t tubesSeen = 0;
};
