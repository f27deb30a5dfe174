// The game's entry point: reads the command line, loads the scene and runs it in a window or headless.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "Autoplay.h"
#include "CharacterShowcase.h"
#include "DemoComponents.h"
#include "Options.h"
#include "RunReport.h"
#include "engine/assets/ObjectFile.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/platform/Window.h"
#include "engine/platform/WindowRunner.h"
#include "engine/render/ProgramBinaries.h"
#include "engine/render/Texture.h"
#include "engine/storage/DataDirectory.h"
#include "game/GameComponents.h"
#include "game/core/GameSettings.h"
#include "game/ui/GUIManager.h"
#include "game/ui/PauseOverlay.h"

namespace {

constexpr uint64_t kDefaultFrames = 600;
// A bot run that never reaches its level count still ends: no level lasts more than a few minutes.
constexpr double kSecondsPerLevelCap = 300.0;

// The window's icon, drawn by the sprite generator; a window without one is no reason to stop.
std::optional<engine::WindowIcon> LoadIcon() {
    try {
        const auto texture = engine::Resources::Load<engine::Texture>("Sprites/App/icon");
        engine::WindowIcon icon{texture->Width(), texture->Height(), {}};
        const auto row = static_cast<size_t>(icon.width) * 4;
        // textures keep their bottom row first; a window icon starts at the top
        for (int y = icon.height - 1; y >= 0; --y) {
            const auto from =
                texture->Pixels().begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y));
            icon.rgba.insert(icon.rgba.end(), from, from + static_cast<std::ptrdiff_t>(row));
        }
        return icon;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "jellylanes: no window icon: %s\n", e.what());
        return std::nullopt;
    }
}

// Runs `load` (the scene's files and objects) on a thread of its own while the window and its GL context
// are made here, which takes longer. Neither touches what the other does: the scene is not drawn, nor its
// services asked for, until both are done. The load's failure is thrown first, as when it ran alone; then
// the window's.
std::unique_ptr<engine::Window> LoadWhileWindowOpens(engine::Scene& scene, const engine::RunOptions& run,
                                                     const std::function<void()>& load) {
    const engine::Screen& screen = scene.Service<engine::Screen>();
    const glm::ivec2 renderSize(screen.Width(), screen.Height());
    std::exception_ptr loadFailure, windowFailure;
    std::thread loader([&] {
        try {
            load();
        } catch (...) {
            loadFailure = std::current_exception();
        }
    });
    std::unique_ptr<engine::Window> window;
    try {
        window = engine::OpenRunWindow(run, renderSize);
    } catch (...) {
        windowFailure = std::current_exception();
    }
    loader.join();
    if (loadFailure) std::rethrow_exception(loadFailure);
    if (windowFailure) std::rethrow_exception(windowFailure);
    return window;
}

int RunGame(const Options& options) {
    engine::SharedRandom().Seed(options.seed);
    RegisterDemoComponents();
    RegisterCharacterShowcase();
    RegisterGameComponents();

    engine::Scene scene;
    engine::Input& input = scene.Service<engine::Input>();
    std::optional<engine::InputScript> replay;
    if (!options.replay.empty()) {
        replay = engine::InputScript::Load(options.replay);
        input.Play(*replay);
    }
    if (!options.record.empty()) input.StartRecording(options.record);

    const bool windowed = !options.headless;
    auto& audio = scene.Service<engine::AudioSystem>();
    if (!options.audioOut.empty()) audio.SetRecordFile(options.audioOut);
    audio.SetMuted(options.mute);
    if (options.window.simulateNotch && options.headless)
        scene.Service<engine::Screen>().SimulateTypicalNotch();

    engine::RunOptions run = options.window;
    run.title = "Jelly Lanes";
    run.offscreen = options.demo;
    std::shared_ptr<const engine::SceneDesc> desc;
    const auto load = [&] {
        desc = engine::Resources::Load<engine::SceneDesc>(options.scene);
        scene.Load(desc->objects);
    };
    std::unique_ptr<engine::Window> window;
    try {
        if (windowed)
            window = LoadWhileWindowOpens(scene, run, load);
        else
            load();
    } catch (const std::exception& e) {
        if (scene.LoadFailure().empty()) throw;
        std::fprintf(stderr, "jellylanes: %s: %s\n", scene.LoadFailure().c_str(), e.what());
        return 1;
    }
    if (options.devKeys)
        if (engine::Object* o = scene.FindWithTag("GUIManager"))
            if (auto* gui = o->GetComponent<GUIManager>()) gui->EnableDeveloperKeys();

    // A replay plays back the recorded pointer; the bot only plays live runs.
    const AutoplayMode mode =
        options.autoplay.empty() || replay ? AutoplayMode::Off : ParseAutoplayMode(options.autoplay);
    Autoplay bot(scene, mode, options.seed);
    RunReport report(scene, stdout, options.trace);
    const bool isGame = report.Attach([&bot](const SessionEvent& e) { bot.OnSessionEvent(e); });
    const auto levelsDone = [&] {
        return options.levels && static_cast<uint64_t>(report.Levels()) >= *options.levels;
    };

    int code = 0;
    if (windowed) {
        GameSettings settings = GameSettings::Open(engine::DataDirectory());
        if (options.mute) settings.MuteForThisRun();
        if (options.window.showFps) settings.ShowFpsForThisRun();
        PauseOverlay pause(scene, settings);
        run.maxFrames = options.frames ? static_cast<long>(*options.frames) : 0;
        run.afterFrame = [&](long frame) {
            // With the first frame shown, the speakers open (even while the sound is off, so that M can
            // turn it on; a sound server can take a while to answer) and the mixer opens on a thread of its
            // own before the first sound.
            if (frame == 0) {
                if (!options.demo) audio.OpenOutputDevice();
                audio.OpenMixerAhead();
            }
            bot.BeforeFrame();
            return !levelsDone();
        };
        pause.Attach(run);
        run.icon = LoadIcon();
        // the whole UI still reads at this size: the game's image letterboxed at about 40 %
        run.minimumSize = {300, 650};
        if (const std::optional<SavedWindow> w = settings.Window())
            run.placement = engine::WindowPlacement{w->x, w->y, w->width, w->height, w->fullscreen};
        // a window nobody could see (the demo, no display) leaves the player's own place alone
        if (!options.demo && engine::DisplayAvailable())
            run.placementAtExit = [&settings](const engine::WindowPlacement& p) {
                settings.SetWindow({p.x, p.y, p.width, p.height, p.fullscreen});
            };
        bot.BeforeFrame();
        code = engine::RunWindow(scene, run, std::move(window));
    } else {
        const float frameTime = static_cast<float>(1.0 / options.fps);
        uint64_t frames = options.frames.value_or(replay ? replay->LastFrame() : kDefaultFrames);
        if (options.levels && !options.frames)
            frames = static_cast<uint64_t>(*options.levels * kSecondsPerLevelCap * options.fps);
        for (uint64_t done = 0; done < frames && !levelsDone(); ++done) {
            bot.BeforeFrame();
            const std::optional<float> recorded = replay ? replay->FrameDelta(done + 1) : std::nullopt;
            scene.Frame(recorded.value_or(frameTime));
        }
        if (options.levels && !levelsDone()) {
            std::fprintf(stderr, "jellylanes: the run ended after %d of %" PRIu64 " levels\n",
                         report.Levels(), *options.levels);
            code = 1;
        }
    }
    input.StopRecording();
    report.Finish();
    if (!isGame)
        std::printf("scene=%s frames=%" PRIu64 " objects=%zu seed=%" PRIu64 "\n", options.scene.c_str(),
                    scene.GetTime().frameCount, scene.ObjectCount(), options.seed);
    std::printf("state_hash=%016" PRIx64 "\n", scene.StateHash());
    if (isGame) std::printf("%s\n", report.SummaryLine(scene.StateHash()).c_str());
    return code;
}

// `make play` without a display: one level played by the bot offscreen, its lines and a screenshot. Its
// files go into a fresh folder only the player can write to, so nothing another user planted in the shared
// temporary folder (a link, a folder of theirs) is followed or in the way. False when it cannot be made.
bool MakeDemo(Options& options) {
    options.autoplay = "perfect";
    if (!options.levels) options.levels = 1;
    std::string& screenshot = options.window.screenshotFile;
    if (screenshot.empty() || options.dataDir.empty()) {
        std::error_code ec;
        const std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
        std::string dir = ((ec ? std::filesystem::path("/tmp") : tmp) / "jellylanes-demo-XXXXXX").string();
        if (mkdtemp(dir.data()) == nullptr) {
            std::fprintf(stderr, "jellylanes: cannot make a folder for the demo's files (%s): %s\n",
                         dir.c_str(), std::strerror(errno));
            return false;
        }
        if (screenshot.empty()) {
            screenshot = (std::filesystem::path(dir) / "jellylanes-demo.png").string();
            options.window.screenshotAt = 20.0;
        }
        // The demo plays from a fresh progress, never the player's own.
        if (options.dataDir.empty()) options.dataDir = (std::filesystem::path(dir) / "data").string();
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::printf("No display: playing one level offscreen; the screenshot goes to %s\n", screenshot.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "jellylanes: %s\nTry 'jellylanes --help' for the list of options.\n", e.what());
        return 2;
    }
    if (options.help) {
        std::fputs(Usage("jellylanes").c_str(), stdout);
        return 0;
    }
    if (options.demo && !MakeDemo(options)) return 1;
    engine::SetApplicationName("jellylanes");
    if (!options.dataDir.empty()) engine::SetDataDirectory(options.dataDir);
    // Shaders linked once are handed to the driver as its own binaries on later launches, sparing its
    // compiler, which costs several megabytes the first time it runs.
    if (const std::filesystem::path cache = engine::CacheDirectory(); !options.headless && !cache.empty())
        if (engine::CreatePrivateDirectories(cache / "programs"))
            engine::SetProgramBinaryDirectory(cache / "programs");

    // The game's errors name their file, scene or flag themselves: each is printed as it is.
    try {
        return RunGame(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "jellylanes: %s\n", e.what());
        return 1;
    }
}
