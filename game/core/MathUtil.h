// Small maths helpers of the game: the in-place list shuffle.
#pragma once

#include <utility>
#include <vector>

#include "engine/core/Random.h"

class MathUtil {
public:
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
