// The game's start-up against a bare program's: the time from launch to the first screenshot written, and
// the peak resident memory, each as medians of several runs taken in turns; and the peak memory of a
// one-frame headless run. The programs' paths come from the build.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 7;

struct Run {
    double seconds = 0;
    double peakMb = 0;
};

// Runs a program to its end with stdout and stderr discarded; a failed run stops the benchmark.
Run Launch(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (std::freopen("/dev/null", "w", stdout) == nullptr ||
            std::freopen("/dev/null", "w", stderr) == nullptr)
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "startup bench: %s failed (status %d)\n", args[0].c_str(), status);
        std::exit(1);
    }
    Run r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in kilobytes
    return r;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Goal(const char* name, double value, double limit) {
    std::printf("goal %s at most %g: %s\n", name, limit, value <= limit ? "met" : "MISSED");
}

}  // namespace

int main() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const auto dir = std::filesystem::temp_directory_path() / "jl-bench-startup";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string png = (dir / "first.png").string(), data = (dir / "data").string();
    const std::vector<std::string> game = {JL_GAME_BINARY,           "--mute", "--data-dir", data,
                                           "--screenshot",           png,      "--at",       "0",
                                           "--exit-after-screenshot"};
    const std::vector<std::string> bare = {JL_BARE_WINDOW_BINARY, png};
    const std::vector<std::string> headless = {JL_GAME_BINARY, "--headless", "--mute", "--frames", "1",
                                               "--data-dir",   data};

    Launch(game), Launch(bare);  // the files they read are now in the page cache for both
    std::vector<double> gameS, bareS, gameMb, bareMb, headlessMb;
    for (int i = 0; i < kRuns; ++i) {
        std::filesystem::remove_all(data);
        const Run g = Launch(game), b = Launch(bare), h = Launch(headless);
        gameS.push_back(g.seconds), gameMb.push_back(g.peakMb);
        bareS.push_back(b.seconds), bareMb.push_back(b.peakMb);
        headlessMb.push_back(h.peakMb);
    }
    std::filesystem::remove_all(dir);

    std::printf("BENCH startup_game_s %.3f s\n", Median(gameS));
    std::printf("BENCH startup_bare_window_s %.3f s\n", Median(bareS));
    const double ratio = Median(gameS) / Median(bareS);
    std::printf("BENCH startup_ratio_vs_bare_window %.3f ratio\n", ratio);
    Goal("startup_ratio_vs_bare_window", ratio, 1.5);
    std::printf("BENCH rss_game_mb %.1f MB\n", Median(gameMb));
    std::printf("BENCH rss_bare_window_mb %.1f MB\n", Median(bareMb));
    const double over = Median(gameMb) - Median(bareMb);
    std::printf("BENCH rss_over_bare_window_mb %.1f MB\n", over);
    Goal("rss_over_bare_window_mb", over, 30);
    const double headlessPeak = Median(headlessMb);
    std::printf("BENCH headless_rss_mb %.1f MB\n", headlessPeak);
    Goal("headless_rss_mb", headlessPeak, 30);
    return 0;
}
