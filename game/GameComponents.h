// Registers every component type the game's scene files name, engine and game alike, and the shaders its
// materials name.
#pragma once

void RegisterGameComponents();
