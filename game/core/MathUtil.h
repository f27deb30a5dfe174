// Small maths helpers of the game: the in-place list shuffle, headings as vectors and the square spiral.
#pragma once

#include <cmath>
#include <glm/glm.hpp>
#include <utility>
#include <vector>

#include "engine/core/Random.h"

class MathUtil {
public:
    // (cos a, sin a) of an angle in degrees. For a heading h (0 along +z, 90 along +x) the direction is
    // (sin h, 0, cos h): the x part is the second element and the z part the first.
    static glm::vec2 AngularPos(float angle) {
        const float rad = angle * 0.017453292f;
        return {std::cos(rad), std::sin(rad)};
    }

    // The i-th cell of a square spiral round the origin: ring r holds the 8r cells with max(|x|, |y|) = r,
    // walked from just right of its bottom-left corner along the bottom, up the right, back along the top
    // and down the left, ending at (-r, -r). Negative indices give the origin.
    static glm::vec2 SpiralPos(int i) {
        if (i < 0) return {0.0f, 0.0f};
        const float n = static_cast<float>(i) + 1.0f;
        const float r = std::floor((std::sqrt(n) - 1.0f) / 2.0f) + 1.0f;
        const float p = (8.0f * r * (r - 1.0f)) / 2.0f;
        const float en = r * 2.0f;
        const float a = std::fmod(n - p, r * 8.0f);
        switch (static_cast<int>(std::floor(a / en))) {
            case 0:
                return {a - r, -r};
            case 1:
                return {r, std::fmod(a, en) - r};
            case 2:
                return {r - std::fmod(a, en), r};
            default:
                return {-r, r - std::fmod(a, en)};
        }
    }

    // Forward Fisher-Yates: for each i but the last, swap with a j drawn from [i, n). A list of n entries
    // uses n - 1 draws; empty and single lists use none.
    template <class T, class Rng>
    static void Shuffle(std::vector<T>& ts, Rng& rng) {
        const int n = static_cast<int>(ts.size());
        for (int i = 0; i < n - 1; ++i) {
            const int j = rng.Range(i, n);
            std::swap(ts[static_cast<size_t>(i)], ts[static_cast<size_t>(j)]);
        }
    }

    template <class T>
    static void Shuffle(std::vector<T>& ts) {
        Shuffle(ts, engine::SharedRandom());
    }
};
