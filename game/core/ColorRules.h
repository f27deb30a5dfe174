// The rules that pick the colours of rows and tubes, and when the next one may be sent.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "game/core/MathUtil.h"

constexpr int NumJellyColors = 4;

// The colours a new row of rings carries, in spawn order (z = -13, 0, 13).
struct RowColors {
    std::array<int, 3> colors{};
    int forced = -1;  // the colour the row was built to contain
};

// The colours of a new double tube, and the half whose colour the coming rows will contain.
struct TubeColors {
    int rowsForNextTube = 2;  // drawn first: rows to send before the tube after this one
    int left = 0;
    int right = 0;
    int forced = 0;
};

// Seconds between spawns: shorter in the middle of the level.
inline float SpawnCooldown(float time) {
    return (time >= 10.0f && time < 25.0f) ? 1.0f : 1.5f;
}

// Three different colours, one of them `forced`. Draws 3 (first shuffle), then 2 (second shuffle).
template <class Rng>
RowColors BuildRowColors(int forced, Rng& rng) {
    std::vector<int> list{0, 1, 2, 3};
    MathUtil::Shuffle(list, rng);
    list.erase(list.begin());
    // Every row holds the colour the player is expected to have.
    if (std::find(list.begin(), list.end(), forced) == list.end()) {
        list.erase(list.begin());
        list.insert(list.begin(), forced);
    }
    MathUtil::Shuffle(list, rng);
    RowColors row;
    std::copy(list.begin(), list.end(), row.colors.begin());
    row.forced = forced;
    return row;
}

// Two different colours, neither of them the ball's. Draws 1 (rows before the next tube), 2 (shuffle of
// the candidates), 1 (the forced half).
template <class Rng>
TubeColors BuildTubeColors(int curPlayerMaterial, Rng& rng) {
    TubeColors tube;
    tube.rowsForNextTube = rng.Range(2, 4);
    std::vector<int> candidates;
    for (int c = 0; c < NumJellyColors; ++c)
        if (c != curPlayerMaterial) candidates.push_back(c);
    MathUtil::Shuffle(candidates, rng);
    tube.left = candidates[0];
    tube.right = candidates[1];
    tube.forced = rng.Range(0, 2) == 1 ? tube.right : tube.left;
    return tube;
}

// A ring's or tube half's colour read back from its name; std::invalid_argument unless the whole name
// is a decimal integer.
int ParseColorIndex(const std::string& name);
