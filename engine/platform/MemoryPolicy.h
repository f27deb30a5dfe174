// How the process keeps memory that it frees.
#pragma once

namespace engine {

// Keeps memory freed at the top of the heap in the process for the next frame to reuse, instead of
// handing it back to the system at once. A software GL driver allocates and frees a few megabytes of
// binning data every frame; given back each time, every page of it costs a page fault and a clearing on
// the next frame. Has no effect where the C library offers no such setting.
void KeepFreedMemoryForReuse();

}  // namespace engine
