// Writes the character as a glTF 2.0 model (".gltf" with its ".bin") and its animator controller.
#pragma once

#include <filesystem>

namespace character {

// Writes "Character.gltf", "Character.bin" and "CharacterAnimator.controller" into `folder`.
void WriteCharacter(const std::filesystem::path& folder);

}  // namespace character
