#include "engine/render/PipelineStatistics.h"

#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/render/GL.h"

namespace engine::test {
namespace {

// Flat-coloured rectangles drawn with no depth test: every covered pixel runs the fragment shader once per
// rectangle. A rasteriser shades blocks of pixels, and a software one counts whole blocks at some tile
// edges, so a count may lie a little over the pixels; every rectangle lies on the 4-pixel grid.
class PipelineStatisticsTest : public OffscreenGl {
protected:
    static constexpr int kW = kWidth, kH = kHeight;

    // The count is the pixels shaded, give or take the blocks counted whole (at most an eighth over).
    static void ExpectCount(uint64_t count, int pixels) {
        EXPECT_GE(count, static_cast<uint64_t>(pixels));
        EXPECT_LE(count, static_cast<uint64_t>(pixels) * 9 / 8);
    }

    void SetUp() override {
        OffscreenGl::SetUp();
        if (!PipelineStatistics::Supported()) GTEST_SKIP() << "no pipeline statistics on this context";
        glGenVertexArrays(1, &vao_);
        target_->Bind();
        glViewport(0, 0, kW, kH);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
    }
    void TearDown() override {
        if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
        OffscreenGl::TearDown();
    }
    // Pixels [x, x + w) × [y, y + h): one screen-wide triangle cut to them by the scissor, so that no
    // triangle edge crosses the rectangle and every pixel in it is shaded exactly once.
    void DrawRect(int x, int y, int w, int h) {
        const ShaderProgram& prog = renderer_->Program("test.Rect", R"(
void main() {
    gl_Position = vec4(gl_VertexID == 1 ? 5.0 : -2.0, gl_VertexID == 2 ? 5.0 : -2.0, 0.0, 1.0);
}
)",
                                                       R"(
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(1.0, 0.5, 0.25, 1.0); }
)");
        prog.Use();
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, w, h);
        glBindVertexArray(vao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDisable(GL_SCISSOR_TEST);
    }
    uint32_t vao_ = 0;
};

TEST_F(PipelineStatisticsTest, AFullScreenQuadRunsTheShaderOncePerPixel) {
    PipelineStatistics stats;
    stats.Begin();
    DrawRect(0, 0, kW, kH);
    stats.End();
    ExpectCount(stats.FragmentShaderInvocations(), kW * kH);
    // a target's pixels read back show the quad was really drawn, corner to corner
    EXPECT_EQ(Pixel(0, 0), glm::u8vec4(255, 128, 64, 255));
    EXPECT_EQ(Pixel(kW - 1, kH - 1), glm::u8vec4(255, 128, 64, 255));
}

TEST_F(PipelineStatisticsTest, OverlappingQuadsCountBothAndOnlyWhatWasDrawnWhileCounting) {
    PipelineStatistics stats;
    DrawRect(0, 0, kW, kH);  // before counting: not in the figure
    glFinish();
    stats.Begin();
    // the left two thirds and the right two thirds of the screen: the middle third is shaded twice
    DrawRect(0, 0, kW * 2 / 3, kH);
    DrawRect(kW / 3, 0, kW * 2 / 3, kH);
    stats.End();
    ExpectCount(stats.FragmentShaderInvocations(), 2 * (kW * 2 / 3) * kH);
    // a second count starts from nothing
    stats.Begin();
    DrawRect(8, 4, 20, 12);
    stats.End();
    ExpectCount(stats.FragmentShaderInvocations(), 20 * 12);
}

}  // namespace
}  // namespace engine::test
