// The recipes of the game's sound effects, one function each.
#pragma once

#include <string>
#include <vector>

#include "tools/sfx/Dsp.h"

namespace sfx {

struct Sound {
    std::string file;  // name under Sound/SFX/, with extension
    Buffer (*make)();
    const char* character;  // what it should sound like, printed in the report
};

const std::vector<Sound>& AllSounds();

}  // namespace sfx
