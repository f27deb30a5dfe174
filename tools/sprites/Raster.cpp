/*
 * Computes distances to boxes, capsules, polygons and stars, and stores the pixels painted from
 * them. The drawing templates turn a distance into coverage, Blend composites that over what is
 * already there, so paint order matters, and WritePng divides alpha back out before rounding to
 * bytes.
 */
#include "tools/sprites/Raster.h"

#include <stb_image_write.h>

namespace sprites {

Color Hex(uint32_t rgb, float alpha) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
}

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

float RoundedBox(Vec2 p, Vec2 center, Vec2 halfSize, float radius) {
    const float qx = std::fabs(p.x - center.x) - halfSize.x + radius;
    const float qy = std::fabs(p.y - center.y) - halfSize.y + radius;
    const float outside =
        std::sqrt(std::max(qx, 0.0f) * std::max(qx, 0.0f) + std::max(qy, 0.0f) * std::max(qy, 0.0f));
    // The outside term is zero within the core, where the larger q gives the depth instead. At the
    // centre of a 60 by 60 half-size box with radius 28, q is -32 and the result is -32 - 28 =
    // -60.
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float Segment(Vec2 p, Vec2 a, Vec2 b, float radius) {
    const Vec2 pa = p - a, ba = b - a;
    const float h = std::clamp(Dot(pa, ba) / Dot(ba, ba), 0.0f, 1.0f);
    return Length(pa - ba * h) - radius;
}

float Polygon(Vec2 p, const std::vector<Vec2>& v) {
    float d = Dot(p - v[0], p - v[0]);
    float sign = 1.0f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Vec2 e = v[j] - v[i];
        const Vec2 w = p - v[i];
        const Vec2 b = w - e * std::clamp(Dot(w, e) / Dot(e, e), 0.0f, 1.0f);
        d = std::min(d, Dot(b, b));
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        // An edge flips the sign when it spans p's row and passes on one side of p, whichever way
        // the vertices wind. The row test is half-open, so a vertex shared by two edges is not
        // counted twice.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
    }
    return sign * std::sqrt(d);
}

float Star(Vec2 p, Vec2 c, float outer, float inner, int points, float rotationDegrees) {
    std::vector<Vec2> v;
    for (int i = 0; i < points * 2; ++i) {
        const float r = (i % 2 == 0) ? outer : inner;
        const Vec2 dir = Rotate({0.0f, -1.0f}, rotationDegrees + 180.0f * i / points);
        v.push_back(c + dir * r);
    }
    return Polygon(p, v);
}

Image::Image(int width, int height)
    : w_(width), h_(height), px_(static_cast<size_t>(width * height * 4), 0.0f) {}

// Source-over on premultiplied values; x and y must lie inside the image, as nothing here checks
// them.
void Image::Blend(int x, int y, Color c, float cover) {
    float* d = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
    const float a = std::clamp(c.a * cover, 0.0f, 1.0f);
    d[0] = c.r * a + d[0] * (1.0f - a);
    d[1] = c.g * a + d[1] * (1.0f - a);
    d[2] = c.b * a + d[2] * (1.0f - a);
    d[3] = a + d[3] * (1.0f - a);
}

bool Image::WritePng(const std::string& path) const {
    std::vector<unsigned char> out(static_cast<size_t>(w_ * h_ * 4));
    for (size_t i = 0; i < static_cast<size_t>(w_ * h_); ++i) {
        const float a = px_[i * 4 + 3];
        for (int k = 0; k < 3; ++k) {
            // Stored red 0.5 at alpha 0.5 becomes 1.0; zero alpha would divide by zero, so it
            // gives black.
            const float straight = a > 0.0f ? px_[i * 4 + k] / a : 0.0f;
            out[i * 4 + k] =
                static_cast<unsigned char>(std::lround(std::clamp(straight, 0.0f, 1.0f) * 255.0f));
        }
        out[i * 4 + 3] = static_cast<unsigned char>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f));
    }
    return stbi_write_png(path.c_str(), w_, h_, 4, out.data(), w_ * 4) != 0;
}

}  // namespace sprites
