// character_gen OUTDIR          writes the character's model and controller into OUTDIR
// character_gen --check DIR     exits 1 unless DIR holds exactly what it would write
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/character/GltfWriter.h"

namespace {

// Binary mode keeps the bytes unchanged. A file that cannot be opened reads as empty, so a missing
// one counts as different from a freshly written one.
std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Returns 0 on success, 1 when files differ or an exception is caught, and 2 for a wrong number of
// arguments.
int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::string(argv[1]) == "--check") {
            // mkdtemp replaces the six X's in place, which is why the string is mutable and the
            // path is taken from it only afterwards.
            std::string pattern = (std::filesystem::temp_directory_path() / "character-XXXXXX").string();
            if (mkdtemp(pattern.data()) == nullptr)
                throw std::runtime_error("cannot make a temporary folder");
            const std::filesystem::path fresh = pattern;
            character::WriteCharacter(fresh);
            int differ = 0;
            // The loop goes on after a mismatch, so one run names all the files that differ.
            for (const char* name : {"Character.gltf", "Character.bin", "CharacterAnimator.controller"}) {
                const std::filesystem::path committed = std::filesystem::path(argv[2]) / name;
                if (Read(fresh / name) != Read(committed)) {
                    std::fprintf(stderr, "%s differs from what the generator makes\n",
                                 committed.string().c_str());
                    ++differ;
                }
            }
            std::filesystem::remove_all(fresh);
            return differ == 0 ? 0 : 1;
        }
        if (argc != 2) {
            std::fprintf(stderr, "usage: character_gen OUTDIR | --check DIR\n");
            return 2;
        }
        character::WriteCharacter(argv[1]);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "character_gen: %s\n", e.what());
        return 1;
    }
}
