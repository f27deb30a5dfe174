// Scenes that lack a manager the game relies on: an error naming who looked for what, never a crash.
#include <gtest/gtest.h>

#include "engine/assets/ObjectFile.h"
#include "engine/assets/Resources.h"
#include "engine/core/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "game/GameComponents.h"
#include "game/core/PlayerPreferences.h"
#include "game/core/SceneLookup.h"
#include "tests/engine/TempDir.h"

namespace {

// Loads the objects and runs a few frames; the scene fault's message, or empty when there was none.
std::string FaultOf(const std::vector<engine::ObjectDesc>& objects) {
    testutil::TempDir data;
    engine::KeyValueStore store = engine::KeyValueStore::Open(data.Path());
    // The preferences instance is handed a pointer to this local store, so it must be reset before
    // the function returns, or it would outlive what it points to.
    PlayerPreferences::ResetInstance(&store);
    std::string fault;
    {
        // The inner block destroys the scene while the store is still in place, before the
        // preferences are reset.
        engine::Scene scene;
        try {
            scene.Load(objects);
            // Frames run as well as the load, so a lookup made only once the scene is running is
            // caught too. The first fault ends the run.
            for (int i = 0; i < 5; ++i) scene.Frame(1.0f / 60.0f);
        } catch (const SceneFaultError& e) {
            fault = e.what();
        }
    }
    PlayerPreferences::ResetInstance();
    return fault;
}

TEST(SceneFaultTest, AComponentAloneSaysWhichManagerItLacks) {
    RegisterGameComponents();
    for (const char* type :
         {"CharMovement", "CharCollecter", "LevelManager", "BallController", "RaceManager"}) {
        SCOPED_TRACE(type);
        engine::ObjectDesc solo;
        solo.name = "Solo";
        solo.components.push_back({type, nlohmann::json::object()});
        // LevelManager is expected to look the session object up by name and the other four by
        // tag, hence the one differing word in the message.
        EXPECT_EQ(FaultOf({solo}), std::string("scene fault: ") + type +
                                       " on \"Solo\" needs a SceneManager on an object " +
                                       (std::string(type) == "LevelManager" ? "named" : "tagged") +
                                       " \"SceneManager\", and the scene has none");
    }
}

TEST(SceneFaultTest, TheMainSceneWithItsSessionObjectRenamedOrGone) {
    RegisterGameComponents();
    const auto main = engine::Resources::Load<engine::SceneDesc>("Scenes/Main");
    // The unchanged scene has to run without a fault first; otherwise the faults below could not
    // be put down to the edits.
    EXPECT_EQ(FaultOf(main->objects), "");
    std::vector<engine::ObjectDesc> renamed = main->objects, removed;
    // Only the name changes and the copied object keeps its tag, so the fault expected below comes
    // from LevelManager, which searches by name.
    for (engine::ObjectDesc& o : renamed)
        if (o.name == "SceneManager") o.name = "SessionManager";
    for (const engine::ObjectDesc& o : main->objects)
        if (o.name != "SceneManager") removed.push_back(o);
    // Makes sure exactly one object was taken out; if none had that name, the removed case would
    // test the unchanged scene.
    ASSERT_EQ(removed.size() + 1, main->objects.size());
    EXPECT_NE(FaultOf(renamed).find("LevelManager on \"LevelManager\" needs a SceneManager"),
              std::string::npos);
    // With the object gone, lookups by tag and by name both fail, so the check leaves open which
    // component reports first.
    EXPECT_NE(FaultOf(removed).find("needs a SceneManager"), std::string::npos);
}

}  // namespace
