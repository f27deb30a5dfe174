// Writes the game's sound effects as WAV files (sfx_synth OUT_DIR), or checks that a folder holds exactly
// what it would write (sfx_synth --check DIR). Prints each sound's length and levels.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/sfx/Sounds.h"

namespace {

struct Levels {
    double peak = 0.0, rms = 0.0, brightness = 0.0;  // brightness: zero crossings per second / 2
};

// A steady tone crosses zero twice a cycle, so 440 Hz makes about 880 crossings a second and a
// brightness near 440. Zero itself counts as positive. An empty buffer yields zeros instead of
// dividing by its length.
Levels Measure(const sfx::Buffer& b) {
    Levels l;
    double sum = 0.0;
    int crossings = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        l.peak = std::max(l.peak, std::fabs(b[i]));
        sum += b[i] * b[i];
        if (i > 0 && (b[i - 1] < 0.0) != (b[i] < 0.0)) ++crossings;
    }
    l.rms = b.empty() ? 0.0 : std::sqrt(sum / double(b.size()));
    l.brightness = b.empty() ? 0.0 : crossings / 2.0 / sfx::SecondsOf(b);
    return l;
}

// Relative to full scale at 1.0: 0.5 is about -6 dB. Silence gets -120, as its logarithm has no
// finite value.
double Db(double v) {
    return v > 0.0 ? 20.0 * std::log10(v) : -120.0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    // A lone argument starting with a dash is refused, so a mistyped option is not taken for a
    // folder name.
    if (!(argc == 2 && argv[1][0] != '-') && !check) {
        std::fprintf(stderr, "usage: sfx_synth OUT_DIR | sfx_synth --check DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[argc - 1];
    if (!check) {
        // A folder that already exists is not an error here.
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            std::fprintf(stderr, "sfx_synth: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
            return 1;
        }
    }
    // Faults are counted rather than ending the run, so the remaining sounds are still handled and
    // the exit code is 1 if there were any.
    int faults = 0;
    for (const sfx::Sound& s : sfx::AllSounds()) {
        const sfx::Buffer b = s.make();
        const std::vector<uint8_t> bytes = sfx::WavBytes(b);
        // Measured on the samples before they are clipped to 16 bits, so a peak above 0 dB shows
        // up in the printout.
        const Levels l = Measure(b);
        std::printf("%-18s %5.2f s  peak %6.1f dB  rms %6.1f dB  ~%5.0f Hz  %s\n", s.file.c_str(),
                    sfx::SecondsOf(b), Db(l.peak), Db(l.rms), l.brightness, s.character);
        const std::filesystem::path path = dir / s.file;
        if (check) {
            // A missing file reads as empty and so never equals the bytes, which have at least a
            // 44-byte header.
            std::ifstream in(path, std::ios::binary);
            const std::vector<uint8_t> have((std::istreambuf_iterator<char>(in)),
                                            std::istreambuf_iterator<char>());
            if (have != bytes) {
                std::fprintf(stderr, "sfx_synth: %s differs from what the synthesiser makes\n", path.c_str());
                ++faults;
            }
        } else {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            // Writing to a stream that failed to open does nothing and leaves it failed, so this
            // test covers the open too.
            if (!out) {
                std::fprintf(stderr, "sfx_synth: cannot write %s\n", path.c_str());
                ++faults;
            }
        }
    }
    return faults == 0 ? 0 : 1;
}
