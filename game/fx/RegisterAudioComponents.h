// Registers the audio components of game/fx (the audio manager) and the sound-file loaders they need.
#pragma once

void RegisterAudioFxComponents();
