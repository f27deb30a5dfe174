// The main scene's session with a floor of platforms and enemies added by code, run headless by physics
// steps: the stage the enemy's rules are checked on.
#pragma once

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/core/ObjectDesc.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/ColliderShapes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tweens.h"
#include "game/entities/Enemy.h"
#include "game/entities/EnemyEvents.h"
#include "game/fx/AnimationManager.h"
#include "game/fx/CharAnimator.h"
#include "game/player/BallController.h"
#include "game/player/CharMovement.h"
#include "tests/game/MainSceneFixture.h"

class EnemyFixture : public MainSceneFixture {
protected:
    static constexpr glm::vec3 kPlayerAt{0.0f, 1.5f, 0.0f};

    // The session up to its main menu, the ball parked at kPlayerAt at size 1 and held still, and a
    // 80 x 80 platform round it with its top at y = 1 (an enemy gets up only above y = 0).
    void SetUpStage() {
        LoadMainScene(1);
        Frames(1);
        engine::Object& ball = *scene->FindWithTag("Player");
        if (auto* c = ball.GetComponent<BallController>()) c->SetEnabled(false);
        if (auto* c = ball.GetComponent<CharMovement>()) c->SetEnabled(false);
        Park(kPlayerAt);
        // The ring level's track floor would stand under everything: only the test's own floor counts.
        if (engine::Object* track = scene->FindWithTag("Wave")) track->SetActive(false);
        engine::Object& floor = scene->CreateObject("Ground");
        floor.SetTag("Platform");
        floor.GetTransform().SetPosition({0, 0.5f, 0});
        floor.GetTransform().SetLocalScale({80, 1, 80});
        floor.AddComponent<engine::BoxCollider>();
        floor.AddComponent<engine::NavMeshSource>();
        engine::NavMeshSettings nav;
        nav.agentRadius = 0.4f;
        nav.agentHeight = 1.8f;
        scene->Service<engine::NavWorld>().Build(nav);
        scene->Service<EnemyEvents>().SetListener([this](const EnemyEvent& e) { enemyEvents.push_back(e); });
        session->SetListener([this](const SessionEvent& e) {
            if (e.kind == SessionEvent::Kind::State) states.push_back(e.state);
        });
        RunUntil([this] { return ui->guiActiveState == UI::UIState::MainMenu; }, 5.0f);
    }

    void Park(glm::vec3 at) {
        engine::Transform& t = scene->FindWithTag("Player")->GetTransform();
        engine::Tweens::Kill(*scene, engine::TweenTarget(t));  // the ball's own bounce
        t.SetPosition(at);
        t.SetLocalScale(1.0f);
    }

    void StartLevel() {
        session->StartGame();
        ASSERT_EQ(session->state(), SceneState::InGame);
    }

    // An enemy from the chase level's template, with an animator whose parameters can be read.
    Enemy& AddEnemy(glm::vec3 at, bool smart, bool big = false) {
        const auto desc = engine::Resources::Load<engine::ObjectDesc>("Prefabs/Chase/Enemy");
        engine::Object& o = scene->Instantiate(*desc, at, glm::quat(1, 0, 0, 0));
        engine::Object& body = scene->CreateObject("Rig", &o.GetTransform());
        auto& animator = body.AddComponent<engine::Animator>();
        animator.SetController(Controller());
        auto& enemy = *o.GetComponent<Enemy>();
        enemy.isBig = big;
        enemy.SetSmart(smart);
        return enemy;
    }

    static std::shared_ptr<engine::AnimatorController> Controller() {
        static auto clips = [] {
            auto c = std::make_shared<engine::AnimationClipSet>();
            c->clips.push_back({"Idle", 1.0f, {}});
            return c;
        }();
        auto c = std::make_shared<engine::AnimatorController>(clips);
        for (const char* p : {"Idle", "Walking", "Win", "Falling"})
            c->AddParameter({p, engine::ParameterType::Bool, 0.0f});
        c->AddState({"Idle", &clips->clips[0], 1.0f, true});
        return c;
    }

    static engine::Animator& AnimatorOf(Enemy& e) {
        return *e.GetObject().GetComponentInChildren<engine::Animator>(true);
    }
    static engine::Rigidbody& BodyOf(Enemy& e) { return *e.GetComponent<engine::Rigidbody>(); }

    // Physics steps, one frame each.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) scene->Frame(scene->GetTime().fixedDeltaTime);
    }
    AnimationManager& Anim() {
        return *scene->FindWithTag("AnimationManager")->GetComponent<AnimationManager>();
    }
    int Count(SceneState s) const { return static_cast<int>(std::count(states.begin(), states.end(), s)); }
    int Count(EnemyEvent::Kind k) const {
        int n = 0;
        for (const EnemyEvent& e : enemyEvents) n += e.kind == k ? 1 : 0;
        return n;
    }

    std::vector<EnemyEvent> enemyEvents;
    std::vector<SceneState> states;
};
