// The four jelly colours stay apart for players with any of the three kinds of colour blindness, on the
// ball and on the rings and tube halves, and each carries a shape of its own for the colour-blind assist.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/render/Material.h"
#include "game/GameComponents.h"

namespace {

using Rgb = std::array<double, 3>;

double ToLinear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double ToSrgb(double c) {
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

// Complete loss of one kind of cone, as a matrix on linear RGB (Machado, Oliveira and Fernandes 2009,
// severity 1).
struct Vision {
    const char* name;
    double m[3][3];
};
constexpr Vision kVisions[] = {
    {"typical", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    {"protanopia",
     {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}},
    {"deuteranopia",
     {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}},
    {"tritanopia",
     {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}},
};

Rgb Simulate(const Rgb& srgb, const Vision& v) {
    Rgb lin{}, out{};
    for (int i = 0; i < 3; ++i) lin[i] = ToLinear(srgb[i]);
    for (int i = 0; i < 3; ++i) {
        const double c = v.m[i][0] * lin[0] + v.m[i][1] * lin[1] + v.m[i][2] * lin[2];
        out[i] = ToSrgb(std::clamp(c, 0.0, 1.0));
    }
    return out;
}

// CIE L*a*b* under D65.
Rgb Lab(const Rgb& srgb) {
    const double r = ToLinear(srgb[0]), g = ToLinear(srgb[1]), b = ToLinear(srgb[2]);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

double DeltaE(const Rgb& a, const Rgb& b) {
    const Rgb la = Lab(a), lb = Lab(b);
    return std::sqrt((la[0] - lb[0]) * (la[0] - lb[0]) + (la[1] - lb[1]) * (la[1] - lb[1]) +
                     (la[2] - lb[2]) * (la[2] - lb[2]));
}

Rgb ColourOf(const engine::Material& m) {
    const glm::vec4 c = m.GetColor("_Color");
    return {c.r, c.g, c.b};
}

TEST(JellyColoursTest, EveryPairStaysApartForEveryKindOfColourVision) {
    RegisterGameComponents();  // the material loader
    constexpr double kLeast = 40.0;
    const struct {
        const char* what;
        const char* folder;
    } sets[] = {{"ball", "Materials/JellyMaterials/"},
                {"rings and tubes", "Materials/JellyMaterials/ColorChangers/"}};
    for (const auto& set : sets) {
        std::array<Rgb, 4> colours;
        for (int i = 0; i < 4; ++i)
            colours[i] =
                ColourOf(*engine::Resources::Load<engine::Material>(set.folder + std::to_string(i + 1)));
        for (const Vision& v : kVisions)
            for (int a = 0; a < 4; ++a)
                for (int b = a + 1; b < 4; ++b) {
                    const double de = DeltaE(Simulate(colours[a], v), Simulate(colours[b], v));
                    std::printf("%-16s %-13s colours %d-%d  dE %.1f\n", set.what, v.name, a + 1, b + 1, de);
                    EXPECT_GE(de, kLeast)
                        << set.what << ", " << v.name << ": colours " << a + 1 << " and " << b + 1;
                }
    }
}

// The simulation itself, on values worked out by hand: a pure red seen without red cones loses most of
// its lightness, and grey stays grey for everyone.
TEST(JellyColoursTest, TheSimulationKeepsGreysAndDarkensRedWithoutRedCones) {
    for (const Vision& v : kVisions) {
        const Rgb grey = Simulate({0.5, 0.5, 0.5}, v);
        for (double c : grey) EXPECT_NEAR(c, 0.5, 0.01) << v.name;
    }
    EXPECT_LT(Lab(Simulate({1, 0, 0}, kVisions[1]))[0], Lab({1, 0, 0})[0] - 10.0);
    EXPECT_NEAR(DeltaE({1, 1, 1}, {0, 0, 0}), 100.0, 0.1);
}

TEST(JellyColoursTest, EachColourCarriesItsOwnShapeOnBallRingsAndTubes) {
    RegisterGameComponents();
    for (const char* folder : {"Materials/JellyMaterials/", "Materials/JellyMaterials/ColorChangers/"}) {
        std::set<float> shapes;
        for (int i = 1; i <= 4; ++i) {
            const auto m = engine::Resources::Load<engine::Material>(folder + std::to_string(i));
            shapes.insert(m->GetFloat("_PatternShape"));
            EXPECT_EQ(m->GetFloat("_Pattern"), 0.0f) << "the assist is off until the player turns it on";
        }
        EXPECT_EQ(shapes.size(), 4u) << folder;
    }
}

}  // namespace
