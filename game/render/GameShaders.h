// The game's shaders ("Jelly", "Splat") and the look its characters' models take. Registered once, at
// start-up, before any scene or material loads.
#pragma once

void RegisterGameShaders();
