/*
 * Numbers each GL context one higher than the last, so an object left from a destroyed context
 * does not match a later one.
 */
#include "engine/render/GL.h"

namespace engine {

namespace {
uint32_t g_nextGeneration = 1;
uint32_t g_live = 0;
bool g_es = false;
}  // namespace

uint32_t LiveGlGeneration() {
    return g_live;
}
void NotifyGlContextCreated() {
    g_live = g_nextGeneration++;
}
void NotifyGlContextDestroyed() {
    g_live = 0;
}
bool GlContextIsEs() {
    return g_es;
}
void SetGlContextIsEs(bool es) {
    g_es = es;
}

}  // namespace engine
