// A whole 42 s level played headless by the perfect bot: how much faster than real time it runs, and
// what the frames without a spawn, a screen change or a destruction allocate.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "Autoplay.h"
#include "RunReport.h"
#include "bench/common/AllocationCounter.h"
#include "engine/assets/ObjectFile.h"
#include "engine/assets/Resources.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/KeyValueStore.h"
#include "game/GameComponents.h"
#include "game/core/PlayerPreferences.h"
#include "game/core/SceneManager.h"
#include "game/ui/GUIManager.h"

namespace {

struct LevelRun {
    double simulated = 0;  // level clock at the win
    double wall = 0;       // seconds spent on the level's frames
    long frames = 0;
    long quietFrames = 0;  // frames with nothing spawned, opened or destroyed, and no session event
    size_t quietAllocs = 0;
    bool won = false;
};

LevelRun PlayLevelFour(const std::filesystem::path& dataDir) {
    std::filesystem::remove_all(dataDir);
    engine::SetDataDirectory(dataDir);
    engine::ResetDefaultStore();
    PlayerPreferences::ResetInstance();
    engine::DefaultStore().SetInt("level", 4);  // real level 4: the longest, 42 s
    engine::SharedRandom().Seed(1);

    engine::Scene scene;
    scene.Load(engine::Resources::Load<engine::SceneDesc>("Scenes/Main")->objects);
    Autoplay bot(scene, AutoplayMode::Perfect, 1);
    RunReport report(scene, nullptr, "");
    bool eventThisFrame = false;
    report.Attach([&](const SessionEvent& e) {
        eventThisFrame = true;
        bot.OnSessionEvent(e);
    });
    auto* session = scene.FindWithTag("SceneManager")->GetComponent<SceneManager>();
    auto* ui = scene.FindWithTag("GUIManager")->GetComponent<GUIManager>();
    const float dt = 1.0f / 60.0f;

    for (int i = 0; i < 60 * 30 && session->state() != SceneState::InGame; ++i) {
        bot.BeforeFrame();
        scene.Frame(dt);
    }
    LevelRun run;
    const auto start = std::chrono::steady_clock::now();
    while (session->state() == SceneState::InGame && run.frames < 60 * 120) {
        const size_t objectsBefore = scene.ObjectCount();
        // A frame may create one object and destroy another (a splat comes as an old one goes): the
        // count stays, but the scene's make-up changes, so it is no quiet frame.
        const uint64_t structureBefore = scene.StructureVersion();
        const UI::UIState uiBefore = ui->guiActiveState;
        eventThisFrame = false;
        const size_t before = AllocationCount();
        bot.BeforeFrame();
        scene.Frame(dt);
        const size_t allocs = AllocationCount() - before;
        ++run.frames;
        if (!eventThisFrame && scene.ObjectCount() == objectsBefore &&
            scene.StructureVersion() == structureBefore && ui->guiActiveState == uiBefore) {
            ++run.quietFrames;
            run.quietAllocs += allocs;
        }
    }
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.simulated = session->GetTime();
    run.won = session->state() == SceneState::WinStage;
    return run;
}

}  // namespace

int main() {
    RegisterGameComponents();
    engine::SetApplicationName("jellylanes-bench");
    const auto dir = std::filesystem::temp_directory_path() / "jellylanes-level-bench";
    double best = 0;
    LevelRun last;
    for (int rep = 0; rep < 3; ++rep) {
        last = PlayLevelFour(dir);
        if (!last.won) {
            std::fprintf(stderr, "the bot did not win the level (clock %.2f s)\n", last.simulated);
            return 1;
        }
        best = std::max(best, last.simulated / last.wall);
    }
    std::filesystem::remove_all(dir);
    std::printf("level: %.2f s of play in %ld frames; %ld quiet frames\n", last.simulated, last.frames,
                last.quietFrames);
    std::printf("BENCH level_speedup_x %.0f x\n", best);
    std::printf("BENCH level_steady_frame_allocs %zu count\n", last.quietAllocs);
    return 0;
}
