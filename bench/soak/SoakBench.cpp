// Three hundred levels in a row played headless by the perfect bot: the live objects and the resident
// memory must stay flat, as a player who keeps playing for hours expects the game to.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Autoplay.h"
#include "RunReport.h"
#include "engine/assets/ObjectFile.h"
#include "engine/assets/Resources.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/KeyValueStore.h"
#include "game/GameComponents.h"
#include "game/core/PlayerPreferences.h"

namespace {

// Sets the frame limit and the failure message; the last entry of marks has to agree with it.
constexpr int kLevels = 300;

// Resident memory in bytes.
double ResidentBytes() {
    // The first two fields are total and resident size, both in pages: 5,000 resident pages of
    // 4,096 bytes give 20,480,000. If the file can't be read, the result is 0.
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

struct Sample {
    int level = 0;
    size_t objects = 0;
    double rss = 0;
    double wallSeconds = 0;
};

}  // namespace

int main() {
    RegisterGameComponents();
    engine::SetApplicationName("jellylanes-bench");
    const auto dir = std::filesystem::temp_directory_path() / "jellylanes-soak-bench";
    // Clears what an earlier, interrupted run may have left, so the game starts without saved
    // progress.
    std::filesystem::remove_all(dir);
    engine::SetDataDirectory(dir);
    engine::ResetDefaultStore();
    PlayerPreferences::ResetInstance();
    // Fixed seeds here and in the bot keep runs comparable.
    engine::SharedRandom().Seed(1);

    engine::Scene scene;
    scene.Load(engine::Resources::Load<engine::SceneDesc>("Scenes/Main")->objects);
    Autoplay bot(scene, AutoplayMode::Perfect, 1);
    RunReport report(scene, nullptr, "");
    report.Attach([&](const SessionEvent& e) { bot.OnSessionEvent(e); });

    // The rates below use entries 0, 1, 3 and 4 by index, with their distances of 40 and 50 levels
    // written out, so a change here must be carried there.
    const int marks[] = {10, 50, 100, 250, 300};
    Sample samples[std::size(marks)];
    size_t next = 0;
    const auto start = std::chrono::steady_clock::now();
    // No level takes five minutes; a run that stops making progress ends here.
    const long maxFrames = 60L * 300 * kLevels;
    // Ends at the last mark or after 60 × 300 × 300 = 5,400,000 frames.
    for (long f = 0; f < maxFrames && next < std::size(marks); ++f) {
        // The bot acts first, so the frame that follows already sees its input.
        bot.BeforeFrame();
        scene.Frame(1.0f / 60.0f);
        // The count stays the same for many frames; moving on to the next mark makes sure each is
        // sampled once.
        if (report.Levels() == marks[next]) {
            samples[next] = {marks[next], scene.ObjectCount(), ResidentBytes(),
                             std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
            ++next;
        }
    }
    std::filesystem::remove_all(dir);
    // A run cut short prints no BENCH figures and exits with 1.
    if (next < std::size(marks)) {
        std::fprintf(stderr, "the bot stopped after %d of %d levels\n", report.Levels(), kLevels);
        return 1;
    }
    for (const Sample& s : samples)
        std::printf("soak: after %3d levels %zu objects, %.1f MB resident, %.1f s\n", s.level, s.objects,
                    s.rss / 1e6, s.wallSeconds);
    const Sample& first = samples[0];
    const Sample& last = samples[std::size(marks) - 1];
    const double early = 40.0 / (samples[1].wallSeconds - samples[0].wallSeconds);
    const double late = 50.0 / (samples[4].wallSeconds - samples[3].wallSeconds);
    std::printf("soak: %.1f levels a second over levels 11-50, %.1f over 251-300\n", early, late);
    // 1.000 means no growth between level 10 and level 300.
    std::printf("BENCH soak_objects_growth %.3f ratio\n",
                static_cast<double>(last.objects) / static_cast<double>(first.objects));
    std::printf("BENCH soak_rss_growth %.3f ratio\n", last.rss / first.rss);
    return 0;
}
