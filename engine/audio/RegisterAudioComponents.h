// Makes the audio components known to scene files and sound files known to the resource store.
#pragma once

namespace engine {

// Registers AudioSource and AudioListener, and calls RegisterAudioResources.
void RegisterAudioComponents();
// Lets Resources::Load<AudioClip> read ".wav" and ".ogg" files.
void RegisterAudioResources();

}  // namespace engine
