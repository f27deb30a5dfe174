// Registers every component type the game's scene files name, engine and game alike.
#pragma once

void RegisterGameComponents();
