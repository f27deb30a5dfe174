// The main scene for UI tests: reach the UI tree by path, read its texts and fades, press its buttons.
#pragma once

#include <sstream>
#include <string_view>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/tween/Tweens.h"
#include "game/fx/AnimationManager.h"
#include "game/fx/AudioManager.h"
#include "game/ui/UITweens.h"
#include "tests/game/MainSceneFixture.h"

class UIFixture : public MainSceneFixture {
protected:
    // A new run of the game over the data folder (set saved values in `store` before); no frame yet.
    void Launch(uint64_t seed = 1) { LoadMainScene(seed); }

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
};
