/*
 * Supplies the single definition of the static window that the fixture's suite set-up fills.
 */
#include "RenderTestSupport.h"

namespace engine::test {
std::unique_ptr<Window> OffscreenGl::window_;
}
