// OpenGL entry points, and the liveness of the current context that GPU objects check before freeing.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>

namespace engine {

// The context the window or an offscreen surface made current; 0 while none is alive. Every GPU object
// remembers the generation it was made in, and frees itself only while that same context lives, so meshes
// and textures may outlive the context (tests, headless runs, scene teardown after the window closed).
uint32_t LiveGlGeneration();
void NotifyGlContextCreated();
void NotifyGlContextDestroyed();
// Whether the live context is OpenGL ES (shaders then get the ES header).
bool GlContextIsEs();
void SetGlContextIsEs(bool es);

}  // namespace engine
