// Linked GL programs kept on disk between runs, so that a later launch hands the driver its own binary
// instead of the sources. A software driver's compiler costs several megabytes the first time it runs in a
// process, even when that driver finds the program in a cache of its own; a phone's driver is spared the
// compile time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace engine {

// Where binaries are kept, a folder that exists; an empty path, the default, keeps none. The app sets it
// before the first program.
void SetProgramBinaryDirectory(std::filesystem::path dir);

// The file that holds the binary for these sources on the live context's driver.
std::filesystem::path ProgramBinaryFile(std::string_view vertex, std::string_view fragment);

// A program linked from the binary kept for exactly these sources on this driver, or 0: none is kept, the
// context takes no binaries, or the driver refuses the kept one (a new driver), which is then deleted.
uint32_t LoadProgramBinary(std::string_view vertex, std::string_view fragment);

// Tells the driver, before the program is linked, that its binary will be asked for: some drivers keep
// none otherwise. Nothing when no binaries are kept or the context takes none.
void AskForProgramBinary(uint32_t program);

// The most binaries kept: storing one more deletes those used least recently, so that sources changed
// over many launches do not pile up.
inline constexpr size_t kMaxProgramBinaries = 128;

// Keeps the linked program's binary for these sources. A failure to write only costs the next launch a
// compile, so it is not reported.
void StoreProgramBinary(uint32_t program, std::string_view vertex, std::string_view fragment);

}  // namespace engine
