// The game's main scene over a fresh data folder, run headless frame by frame: what the session, player
// and UI test fixtures share.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/analytics/Analytics.h"
#include "engine/assets/ObjectFile.h"
#include "engine/assets/Resources.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "game/GameComponents.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayerPreferences.h"
#include "game/core/SceneManager.h"
#include "game/ui/GUIManager.h"
#include "game/ui/MenuNotice.h"

class MainSceneFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        RegisterGameComponents();

        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("jl_game_") + std::to_string(::getpid()) + "_" +
                           info->test_suite_name() + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';  // parameterised tests
        dataDir = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(dataDir);
        store = std::make_unique<engine::KeyValueStore>(engine::KeyValueStore::Open(dataDir));
        engine::Analytics::SetLogFile(dataDir / engine::Analytics::kFileName);
    }

    void TearDown() override {
        scene.reset();
        PlayerPreferences::ResetInstance();
        MenuNotice::Clear();
        std::filesystem::remove_all(dataDir);
    }

    // A new run of the game: the shared progress is read again from the data folder (set saved values in
    // `store` before), then the scene loads; no frame has run yet.
    void LoadMainScene(uint64_t seed, const std::string& path = "Scenes/Main") {
        scene.reset();
        PlayerPreferences::ResetInstance(store.get());
        engine::SharedRandom().Seed(seed);
        scene = std::make_unique<engine::Scene>();
        scene->Load(engine::Resources::Load<engine::SceneDesc>(path)->objects);
        session = scene->FindWithTag("SceneManager")->GetComponent<SceneManager>();
        levels = scene->FindWithTag("LevelManager")->GetComponent<LevelManager>();
        ui = scene->FindWithTag("GUIManager")->GetComponent<GUIManager>();
    }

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

    std::filesystem::path dataDir;
    std::unique_ptr<engine::KeyValueStore> store;
    std::unique_ptr<engine::Scene> scene;
    SceneManager* session = nullptr;
    LevelManager* levels = nullptr;
    GUIManager* ui = nullptr;
};
