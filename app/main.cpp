// The game's entry point: reads the command line and runs the game headless (the window run joins later).
#include <cinttypes>
#include <cstdio>
#include <exception>

#include "DemoComponents.h"
#include "Options.h"
#include "engine/assets/ObjectFile.h"
#include "engine/assets/Resources.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/storage/DataDirectory.h"

namespace {

constexpr uint64_t kDefaultFrames = 600;

// Loads the scene, runs its frames at a fixed frame time (or a replay's own) and prints the state hash.
int RunHeadless(const Options& options) {
    engine::SharedRandom().Seed(options.seed);
    RegisterDemoComponents();

    engine::Scene scene;
    engine::Input& input = scene.Service<engine::Input>();
    std::optional<engine::InputScript> replay;
    if (!options.replay.empty()) {
        replay = engine::InputScript::Load(options.replay);
        input.Play(*replay);
    }
    if (!options.record.empty()) input.StartRecording(options.record);

    const auto desc = engine::Resources::Load<engine::SceneDesc>(options.scene);
    try {
        scene.Load(desc->objects);
    } catch (const std::exception& e) {
        if (scene.LoadFailure().empty()) throw;
        std::fprintf(stderr, "jellylanes: %s: %s\n", scene.LoadFailure().c_str(), e.what());
        return 1;
    }

    const uint64_t frames = options.frames.value_or(replay ? replay->LastFrame() : kDefaultFrames);
    const float frameTime = static_cast<float>(1.0 / options.fps);
    for (uint64_t i = 1; i <= frames; ++i) {
        const std::optional<float> recorded = replay ? replay->FrameDelta(i) : std::nullopt;
        scene.Frame(recorded.value_or(frameTime));
    }
    input.StopRecording();
    std::printf("scene=%s frames=%" PRIu64 " objects=%zu seed=%" PRIu64 "\n", options.scene.c_str(), frames,
                scene.ObjectCount(), options.seed);
    std::printf("state_hash=%016" PRIx64 "\n", scene.StateHash());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "jellylanes: %s\n\n%s", e.what(), Usage("jellylanes").c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(Usage("jellylanes").c_str(), stdout);
        return 0;
    }
    engine::SetApplicationName("jellylanes");
    if (!options.dataDir.empty()) engine::SetDataDirectory(options.dataDir);

    if (!options.headless) {
        // No window run in this build yet: both the demo and a plain start run headless.
        std::printf("Running the headless demo (%s) without a window.\n", options.scene.c_str());
    }
    try {
        return RunHeadless(options);
    } catch (const engine::ResourceError& e) {
        std::fprintf(stderr, "jellylanes: %s\n", e.what());
    } catch (const engine::UnknownComponentError& e) {
        std::fprintf(stderr, "jellylanes: %s\n", e.what());
    } catch (const engine::InputFileError& e) {
        std::fprintf(stderr, "jellylanes: %s\n", e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "jellylanes: error: %s\n", e.what());
    }
    return 1;
}
