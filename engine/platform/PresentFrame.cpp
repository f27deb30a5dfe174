/*
 * Clears the window if bars will show, blits the render target into the letterbox rectangle with
 * linear filtering, then swaps.
 */
#include "engine/platform/PresentFrame.h"

#include "engine/render/GL.h"

namespace engine {

void PresentFrame(const RenderTarget& target, Window& window, const Letterbox& lb) {
    const glm::ivec2 win = window.DrawableSize();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, win.x, win.y);
    // The scissor test would clip both the clear and the blit, so one left on by earlier drawing
    // must go.
    glDisable(GL_SCISSOR_TEST);
    if (lb.size != win) {  // black bars where the image does not reach
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.Framebuffer());
    glBlitFramebuffer(0, 0, target.Width(), target.Height(), lb.offset.x, lb.offset.y,
                      lb.offset.x + lb.size.x, lb.offset.y + lb.size.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    window.Swap();
}

}  // namespace engine
