// The level mood: colours derived from one mood colour by their rules, or applied as set, to the fog, the
// sky and every platform's and tower's four slots.
#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "game/fx/LevelMood.h"

namespace {

using engine::MeshRenderer;
using Entities::ColorizeType;
using Entities::LevelMood;

// Compares channel by channel, alpha included, with a tolerance rather than exactly, because the
// expected values are rounded: 0.714286 stands for 5/7. The label and channel number tell which of
// many checks failed.
void ExpectColor(const glm::vec4& got, const glm::vec4& want, const char* what) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[c], want[c], 1e-5f) << what << " channel " << c;
}

// Serves for towers as well as platforms, since the tag is a parameter. Each slot gets a material
// of its own: with one shared by all slots, the last colour written would show in each of them.
// The scene owns the object, so the returned reference is good only while that scene lives.
engine::MeshRenderer& Platform(engine::Scene& scene, const char* tag, size_t slots) {
    engine::Object& o = scene.CreateObject(tag);
    o.SetTag(tag);
    auto& r = o.AddComponent<MeshRenderer>();
    for (size_t i = 0; i < slots; ++i) r.SetSharedMaterial(i, std::make_shared<engine::Material>("Jelly"));
    return r;
}

// For pure red, the sky bottom and the top slot divide the saturation by 3.5 (1 - 1/3.5 =
// 0.714286) and the middle slot divides it by 7 (1 - 1/7 = 0.857143). The bottom and line slots
// keep the saturation and divide the value by 4 and by 7. The fog halves the saturation and
// multiplies the value by 1.25, giving 1.25 and 1.25 * 0.5 = 0.625.
struct Expected {
    glm::vec4 skyTop, skyBottom, fog, middle, bottom, top, line;  // slot colours in slot order: 0 1 2 3
    // Each is its slot's colour with red, green and blue halved and alpha kept, as 0.857143
    // becomes 0.428571 for the red middle slot.
    glm::vec4 dimMiddle, dimBottom, dimTop, dimLine;
};

TEST(LevelMoodTest, ColoursFollowTheirRulesOrAreAppliedAsSet) {
    const float g = 0.6f;
    struct Case {
        const char* name;
        glm::vec4 mood;
        bool autoColorize;
        // In the case set by hand, the first seven colours are also the input, loaded as
        // properties below; only the dim colours are then derived.
        Expected e;
    } cases[] = {
        {"pure red",
         {1, 0, 0, 1},
         true,
         {{1, 0, 0, 1},
          {1, 0.714286f, 0.714286f, 1},
          {1.25f, 0.625f, 0.625f, 1},
          {1, 0.857143f, 0.857143f, 1},
          {0.25f, 0, 0, 1},
          {1, 0.714286f, 0.714286f, 1},
          {0.142857f, 0, 0, 1},
          {0.5f, 0.428571f, 0.428571f, 1},
          {0.125f, 0, 0, 1},
          {0.5f, 0.357143f, 0.357143f, 1},
          {0.071429f, 0, 0, 1}}},
        // grey: the saturation rules give the mood itself, the shades darken it, the fog brightens it by 1/4
        {"grey",
         {g, g, g, 1},
         true,
         {{g, g, g, 1},
          {g, g, g, 1},
          glm::vec4(glm::vec3(g * 1.25f), 1),
          {g, g, g, 1},
          glm::vec4(glm::vec3(g / 4), 1),
          {g, g, g, 1},
          glm::vec4(glm::vec3(g / 7), 1),
          glm::vec4(glm::vec3(g / 2), 1),
          glm::vec4(glm::vec3(g / 8), 1),
          glm::vec4(glm::vec3(g / 2), 1),
          glm::vec4(glm::vec3(g / 14), 1)}},
        // set by hand: applied as they are (alpha too), each dim colour still at half the value
        {"by hand",
         {1, 0, 0, 1},
         false,
         {{0.1f, 0.2f, 0.3f, 0.5f},
          {0.4f, 0.5f, 0.6f, 1},
          {0.7f, 0.8f, 0.9f, 1},
          {0.8f, 0.4f, 0.2f, 1},
          {0.2f, 0.4f, 0.8f, 1},
          {0.6f, 0.6f, 0.2f, 1},
          {0, 0.5f, 0.25f, 1},
          {0.4f, 0.2f, 0.1f, 1},
          {0.1f, 0.2f, 0.4f, 1},
          {0.3f, 0.3f, 0.1f, 1},
          {0, 0.25f, 0.125f, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Scene scene;
        MeshRenderer& platform = Platform(scene, "Platform", 4);
        MeshRenderer& tower = Platform(scene, "Tower", 4);
        MeshRenderer& small = Platform(scene, "Tower", 2);                  // fewer slots: those it has
        auto& mood = scene.CreateObject("Mood").AddComponent<LevelMood>();  // awoken at once
        (void)mood;
        // A second scene keeps the loaded mood's results apart from those of the default mood
        // above, as each scene supplies its own render settings and renderers.
        engine::Scene scene2;
        MeshRenderer& p2 = Platform(scene2, "Platform", 4);
        LevelMood* m = nullptr;
        {
            engine::Object& o = scene2.CreateObject("Mood");
            nlohmann::json props = {{"moodMain", {c.mood.r, c.mood.g, c.mood.b, c.mood.a}},
                                    {"autoColorize", c.autoColorize}};
            // The automatic cases load no colours of their own, so what is read back must come
            // from the mood colour.
            if (!c.autoColorize) {
                auto col = [](glm::vec4 v) { return nlohmann::json{v.r, v.g, v.b, v.a}; };
                props["skyTopColor"] = col(c.e.skyTop);
                props["skyBottomColor"] = col(c.e.skyBottom);
                props["fogColor"] = col(c.e.fog);
                props["platformMiddle"] = col(c.e.middle);
                props["platformBottom"] = col(c.e.bottom);
                props["platformTop"] = col(c.e.top);
                props["platformLine"] = col(c.e.line);
            }
            // Built the way a scene file builds it: properties first, then creation.
            auto owned = std::make_unique<LevelMood>();
            // Must come before Attach, which wakes the component and applies the colours; loaded
            // afterwards, the properties would come too late for the checks, which run no frame.
            owned->Load(props);
            // Ownership moves to the object here, so the pointer kept is only a view of the
            // component.
            m = static_cast<LevelMood*>(&o.Attach(std::move(owned), engine::HookMaskOf<LevelMood>(),
                                                  std::type_index(typeid(LevelMood))));
        }
        ASSERT_NE(m, nullptr);
        auto& rs = scene2.Service<engine::RenderSettings>();
        ExpectColor(rs.Skybox().GetColor("_Color2"), c.e.skyTop, "sky top");
        ExpectColor(rs.Skybox().GetColor("_Color1"), c.e.skyBottom, "sky bottom");
        ExpectColor(rs.fogColor, c.e.fog, "fog");
        // The array index is the material slot, so this order must match the slots: middle,
        // bottom, top, line.
        const glm::vec4 slots[4] = {c.e.middle, c.e.bottom, c.e.top, c.e.line};
        const glm::vec4 dims[4] = {c.e.dimMiddle, c.e.dimBottom, c.e.dimTop, c.e.dimLine};
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            ExpectColor(p2.SharedMaterial(i)->GetColor("_Color"), slots[i], "slot colour");
            ExpectColor(p2.SharedMaterial(i)->GetColor("_ColorDimCurve"), dims[i], "dim colour");
        }
        // The default mood is black: every platform and tower of the first scene got it, the small one too.
        for (MeshRenderer* r : {&platform, &tower, &small})
            for (size_t i = 0; i < r->MaterialCount(); ++i)
                ExpectColor(r->SharedMaterial(i)->GetColor("_Color"), {0, 0, 0, 1}, "black");
    }
}

TEST(LevelMoodTest, FogOffStillWritesItsColourAndDistancesAndNoPlatformsIsFine) {
    engine::Scene scene;
    engine::Object& o = scene.CreateObject("Mood");
    auto owned = std::make_unique<LevelMood>();
    // The mood is given three numbers and no alpha, yet the fog is expected to come out opaque.
    owned->Load(
        {{"fogActive", false}, {"fogDistanceStart", 12}, {"fogDistanceEnd", 34}, {"moodMain", {0, 0, 1}}});
    o.Attach(std::move(owned), engine::HookMaskOf<LevelMood>(), std::type_index(typeid(LevelMood)));
    const auto& rs = scene.Service<engine::RenderSettings>();
    EXPECT_FALSE(rs.fog);
    EXPECT_FLOAT_EQ(rs.fogStartDistance, 12.0f);
    EXPECT_FLOAT_EQ(rs.fogEndDistance, 34.0f);
    // Blue keeps its hue: the full channel goes to 1 * 1.25 = 1.25, not clamped to 1, and the
    // other two to 1.25 * 0.5 = 0.625.
    ExpectColor(rs.fogColor, {0.625f, 0.625f, 1.25f, 1}, "fog");
}

TEST(LevelMoodTest, AColourRuleOutsideTheEnumerationIsAnError) {
    // Attached to no object: the rules need only the mood colour, not a scene.
    const LevelMood mood;
    try {
        mood.AutoColorize(static_cast<ColorizeType>(9), 2.0f);
        // Reached only if nothing was thrown. The failure is recorded without ending the test, so
        // the last check still runs.
        ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "cType");
    }
    ExpectColor(mood.AutoColorize(ColorizeType::Complementary, 2.0f), {0, 0, 0, 1}, "unused rule");
}

}  // namespace
