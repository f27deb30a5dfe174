#include "game/fx/RegisterAudioComponents.h"

#include "engine/audio/RegisterAudioComponents.h"
#include "engine/core/ComponentRegistry.h"
#include "game/fx/AudioManager.h"

void RegisterAudioFxComponents() {
    // The manager loads its clips through the resource store, which must know sound files by then.
    engine::RegisterAudioResources();
    // Created before the other managers, so its table is complete whenever they first look it up.
    engine::ComponentRegistry::Register<Managers::AudioManager>("AudioManager", {}, -100);
}
