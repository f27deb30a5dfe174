// Loads the game's main scene (and with it the canvas template) over a fresh data folder, and runs it
// headless frame by frame, with helpers to reach the UI tree and press its buttons.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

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
#include "engine/tween/Tweens.h"
#include "game/GameComponents.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayerPreferences.h"
#include "game/core/SceneManager.h"
#include "game/fx/AnimationManager.h"
#include "game/fx/AudioManager.h"
#include "game/ui/GUIManager.h"
#include "game/ui/UITweens.h"

class UIFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        RegisterGameComponents();

        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("jl_ui_") + std::to_string(::getpid()) + "_" +
                           info->test_suite_name() + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dataDir = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(dataDir);
        store = std::make_unique<engine::KeyValueStore>(engine::KeyValueStore::Open(dataDir));
        engine::Analytics::SetLogFile(dataDir / engine::Analytics::kFileName);
    }

    void TearDown() override {
        scene.reset();
        PlayerPreferences::ResetInstance();
        std::filesystem::remove_all(dataDir);
    }

    // A new run of the game over the data folder (set saved values in `store` before).
    void Launch(uint64_t seed = 1) {
        scene.reset();
        PlayerPreferences::ResetInstance(store.get());
        engine::SharedRandom().Seed(seed);
        scene = std::make_unique<engine::Scene>();
        scene->Load(engine::Resources::Load<engine::SceneDesc>("Scenes/Main")->objects);
        ui = scene->FindWithTag("GUIManager")->GetComponent<GUIManager>();
        session = scene->FindWithTag("SceneManager")->GetComponent<SceneManager>();
        levels = scene->FindWithTag("LevelManager")->GetComponent<LevelManager>();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene->Frame(kFrame);
    }
    void RunFor(float seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5f)); }
    bool RunUntil(const std::function<bool()>& done, float maxSeconds) {
        for (float t = 0.0f; t < maxSeconds; t += kFrame) {
            if (done()) return true;
            scene->Frame(kFrame);
        }
        ADD_FAILURE() << "condition not reached within " << maxSeconds << " s";
        return false;
    }
    // Seconds of frames until `done` holds (or -1).
    float TimeUntil(const std::function<bool()>& done, float maxSeconds) {
        float t = 0.0f;
        for (; t < maxSeconds; t += kFrame) {
            if (done()) return t;
            scene->Frame(kFrame);
        }
        return -1.0f;
    }
    void WaitFor(UI::UIState state, float maxSeconds = 5.0f) {
        RunUntil([&] { return ui->guiActiveState == state; }, maxSeconds);
    }

    // An object of the UI tree by its path from the canvas ("SafeArea/LevelsSection/LevelBox1").
    engine::Object& Node(std::string_view path) {
        engine::Transform* t = &ui->GetTransform();
        std::stringstream parts{std::string(path)};
        for (std::string part; std::getline(parts, part, '/');) {
            t = t->Find(part);
            if (t == nullptr) throw std::runtime_error("no " + std::string(path) + " in the canvas");
        }
        return t->GetObject();
    }
    engine::Text& TextAt(std::string_view path) { return uitweens::TextIn(Node(path)); }
    float Alpha(std::string_view path) {
        engine::Object& o = Node(path);
        if (auto* image = o.GetComponent<engine::Image>()) return image->Alpha();
        return uitweens::TextOn(o).Alpha();
    }
    float ScaleOf(std::string_view path) { return Node(path).GetTransform().LocalScale().x; }

    // A press and release of the pointer on a widget, through the real input and the UI's hit test.
    void Press(std::string_view path) {
        const glm::vec3 p = Node(path).GetTransform().Position();
        engine::Input& input = scene->Service<engine::Input>();
        input.PushPointer(engine::PointerAction::Down, {p.x, p.y});
        Frames(1);
        input.PushPointer(engine::PointerAction::Up, {p.x, p.y});
        Frames(1);
    }

    // From the main menu into a running level, as the player's first touch does it.
    void StartLevel() {
        WaitFor(UI::UIState::MainMenu);
        session->StartGame();
        ASSERT_EQ(session->state(), SceneState::InGame);
    }

    std::filesystem::path dataDir;
    std::unique_ptr<engine::KeyValueStore> store;
    std::unique_ptr<engine::Scene> scene;
    GUIManager* ui = nullptr;
    SceneManager* session = nullptr;
    LevelManager* levels = nullptr;
};
