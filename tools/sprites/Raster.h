// A tiny anti-aliased rasteriser over signed distance functions, for drawing the UI's sprites.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace sprites {

struct Vec2 {
    float x = 0.0f, y = 0.0f;
};
inline Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec2 operator*(Vec2 a, float s) {
    return {a.x * s, a.y * s};
}
inline float Dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
inline float Length(Vec2 a) {
    return std::sqrt(Dot(a, a));
}
inline Vec2 Rotate(Vec2 p, float degrees) {
    const float r = degrees * 3.14159265f / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    return {c * p.x - s * p.y, s * p.x + c * p.y};
}

// Straight (not premultiplied) colour, each channel 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
};
Color Hex(uint32_t rgb, float alpha = 1.0f);
Color Mix(Color a, Color b, float t);
inline Color WithAlpha(Color c, float a) {
    return {c.r, c.g, c.b, a};
}

// --- signed distances in pixels, negative inside ---
inline float Circle(Vec2 p, Vec2 c, float r) {
    return Length(p - c) - r;
}
float RoundedBox(Vec2 p, Vec2 center, Vec2 halfSize, float radius);
float Segment(Vec2 p, Vec2 a, Vec2 b, float radius);
// A convex or concave simple polygon, by the even-odd rule.
float Polygon(Vec2 p, const std::vector<Vec2>& points);
float Star(Vec2 p, Vec2 c, float outer, float inner, int points, float rotationDegrees);
inline float Union(float a, float b) {
    return std::min(a, b);
}
inline float Subtract(float a, float b) {
    return std::max(a, -b);
}
inline float Intersect(float a, float b) {
    return std::max(a, b);
}
inline float Ring(float d, float halfThickness) {
    return std::fabs(d) - halfThickness;
}
inline float Grow(float d, float by) {
    return d - by;
}

class Image {
public:
    Image(int width, int height);
    int Width() const { return w_; }
    int Height() const { return h_; }

    // Paints `paint(p)` where `sdf(p)` < 0, with a one-pixel anti-aliased edge; p is the pixel centre,
    // y down.
    template <class Sdf, class Paint>
    void Draw(Sdf sdf, Paint paint) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const Vec2 p{x + 0.5f, y + 0.5f};
                const float d = sdf(p);
                const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
                if (cover > 0.0f) Blend(x, y, paint(p), cover);
            }
    }
    template <class Sdf>
    void Fill(Sdf sdf, Color c) {
        Draw(sdf, [c](Vec2) { return c; });
    }
    // A soft shadow of a shape: full strength `softness` pixels inside, fading out as far outside.
    template <class Sdf>
    void Shadow(Sdf sdf, Color c, float softness) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const Vec2 p{x + 0.5f, y + 0.5f};
                const float t = std::clamp((sdf(p) + softness) / (2.0f * softness), 0.0f, 1.0f);
                const float cover = 1.0f - t * t * (3.0f - 2.0f * t);
                if (cover > 0.0f) Blend(x, y, c, cover);
            }
    }

    // Writes an 8-bit RGBA PNG; false when the file cannot be written.
    bool WritePng(const std::string& path) const;

private:
    void Blend(int x, int y, Color c, float cover);
    int w_, h_;
    std::vector<float> px_;  // premultiplied RGBA
};

// A vertical gradient from `top` at y0 to `bottom` at y1.
struct VerticalGradient {
    Color top, bottom;
    float y0, y1;
    Color operator()(Vec2 p) const {
        return Mix(top, bottom, std::clamp((p.y - y0) / (y1 - y0), 0.0f, 1.0f));
    }
};

}  // namespace sprites
