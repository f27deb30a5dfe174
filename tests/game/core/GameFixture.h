// The main scene for the session and player tests: the session's events recorded, pointer presses, and an
// autopilot that takes every right ring.
#pragma once

#include <fstream>
#include <map>
#include <vector>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/fx/AnimationManager.h"
#include "game/fx/AudioManager.h"
#include "tests/game/MainSceneFixture.h"

class GameFixture : public MainSceneFixture {
protected:
    // A new run of the game, with the session's events recorded and its first frame run (the level
    // manager sets the saved level up in it).
    void Launch(uint64_t seed = 1) {
        LoadMainScene(seed);
        events.clear();
        session->SetListener([this](const SessionEvent& e) { events.push_back(e); });
        Frames(1);
    }

    engine::Object& Ball() { return *scene->FindWithTag("Player"); }
    engine::Input& Pointer() { return scene->Service<engine::Input>(); }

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
                    laneZ = h->Position().z > 0 ? 13.0f : -13.0f;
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

    std::vector<SessionEvent> events;
    std::map<engine::Handle, int> tubeForced;
    size_t tubesSeen = 0;
};
