// The part of the screen the sky must fill: all of it but what big convex meshes hide for certain, as
// triangles that follow the meshes' outlines, each inside one band of rows (the sky's colour runs straight
// within a band). A software rasteriser shades every 4 × 4 block a triangle touches, so the triangles are
// as few and large as that allows: no pixel block is shaded for sky that a mesh covers whole, and a piece
// that reaches a side of the screen has no diagonal there, whose blocks both its triangles would shade.
#pragma once

#include <cstddef>
#include <glm/glm.hpp>
#include <span>
#include <vector>

namespace engine {

class SkyCover {
public:
    // How far inside an outline, in pixels, a pixel's centre must lie to be left out: more than the
    // rasteriser's rounding, so that no pixel at an outline's edge is left unfilled.
    static constexpr float kMargin = 1.0f;

    // Starts a frame on a screen of `size` pixels (y up, as GL's window coordinates), with nothing hidden,
    // cut into bands `bandRows` high from the bottom. Corners may lie up to `reach` pixels beyond the
    // screen's left and right sides (what the viewport holds there, so that nothing is clipped).
    void Begin(glm::vec2 size, float bandRows, float reach = 0.0f);
    // A convex outline in pixels, either winding, whose inside something drawn in front of the sky covers.
    void Hide(std::span<const glm::vec2> outline);
    // Triangles, three corners each in pixels, that hold every pixel centre of the screen not lying more
    // than kMargin inside a hidden outline, and that overlap neither each other nor much of what is hidden.
    // Valid until the next Begin; allocates nothing once its buffers have grown.
    const std::vector<glm::vec2>& Triangles();
    // The part of the screen, in pixels, that the last Triangles() hold.
    float Area() const { return area_; }

private:
    // One side of a hidden region across a run of rows: the edge it lies on, from (x0, y0) to (x1, y1).
    struct Side {
        long id;       // the edge's identity, so that runs on the same edge can be joined
        float x0, x1;  // where it crosses the first and the last row of the run of rows it is kept for
        float At(float y, float y0, float y1) const;
    };
    struct Gap {
        Side left, right;
        float y0, y1;
    };
    void Slab(float y0, float y1);
    void Run(float y0, float y1, float slabY0, float slabY1);
    void Close(const Gap& g);
    // The trapezoid with bottom corners a, b and top corners d, c, as two triangles.
    void Quad(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d);

    glm::vec2 size_{0.0f};
    float bandRows_ = 0.0f;
    float reach_ = 0.0f;
    std::vector<glm::vec2> points_;  // the hidden regions, already moved kMargin inwards, one after another
    std::vector<size_t> starts_;     // where each region's points begin in points_
    std::vector<glm::vec2> clipA_, clipB_;
    std::vector<float> cuts_;
    std::vector<Side> lefts_, rights_;  // per slab, each region's left and right side
    std::vector<size_t> order_;
    std::vector<Gap> open_, next_;
    std::vector<glm::vec2> triangles_;
    float area_ = 0.0f;
};

}  // namespace engine
