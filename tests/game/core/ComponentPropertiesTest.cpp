// Component properties in scene and template files: each type reads the names it declares, and a name it
// does not read (a typo) is an error at its line and column, never silently ignored.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/ObjectFile.h"
#include "engine/assets/Resources.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "game/GameComponents.h"
#include "tests/engine/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::Resources;

TEST(ComponentPropertiesTest, EveryShippedSceneAndTemplateGivesOnlyPropertiesItsComponentsRead) {
    RegisterGameComponents();
    Resources::ClearCache();  // read again, now that every type says what it reads
    const fs::path root = Resources::Root();
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::path rel = fs::relative(entry.path(), root);
        if (!entry.is_regular_file() || rel.extension() != ".json") continue;
        const std::string path = (rel.parent_path() / rel.stem()).string();
        SCOPED_TRACE(path);
        try {
            try {
                Resources::Load<engine::SceneDesc>(path);
            } catch (const engine::ResourceTypeError&) {
                Resources::Load<engine::ObjectDesc>(path);
            }
            ++files;
        } catch (const engine::ResourceError& e) {
            ADD_FAILURE() << e.what();
        }
    }
    EXPECT_GT(files, 10);
    Resources::ClearCache();
}

class ComponentPropertiesFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameComponents();
        oldRoot_ = Resources::Root();
        Resources::SetRoot(dir.Path());
    }
    void TearDown() override { Resources::SetRoot(oldRoot_); }

    testutil::TempDir dir;

private:
    fs::path oldRoot_;
};

TEST_F(ComponentPropertiesFileTest, AGoodFileLoadsAndAPropertyNoTypeReadsIsAnErrorAtItsPlace) {
    // One component with one property, its value starting on line 2, column 5.
    const auto scene = [](const std::string& type, const std::string& key) {
        return R"({"objects": [{"name": "O", "components": [{"type": ")" + type + R"(", "// note": 1, ")" +
               key + "\":\n    1}]}]}";
    };
    dir.Write("Scenes/Good.json", scene("Camera", "fieldOfView"));
    engine::Scene good;
    good.Load(Resources::Load<engine::SceneDesc>("Scenes/Good")->objects);
    EXPECT_FLOAT_EQ(good.Find("O")->GetComponent<engine::Camera>()->fieldOfView, 1.0f);
    dir.Write("Scenes/GoodGame.json", scene("LevelMood", "fogActive"));
    EXPECT_NO_THROW(Resources::Load<engine::SceneDesc>("Scenes/GoodGame"));

    struct Case {
        const char* type;
        const char* key;
        const char* after;  // what the message says after the property's name
    };
    const Case cases[] = {
        {"Camera", "fieldOfVeiw", " (did you mean \"fieldOfView\"?)"},
        {"LevelMood", "fogActiv", " (did you mean \"fogActive\"?)"},
        {"Camera", "naer", " (did you mean \"near\"?)"},  // two letters swapped count as one slip
        // close to "startSpeed" too, but closer to this one
        {"ParticleSystem", "startSized", " (did you mean \"startSize\"?)"},
        // a property every collider shape reads, declared once for all of them
        {"SphereCollider", "IsTriger", " (did you mean \"isTrigger\"?)"},
        {"Camera", "zoom", " (it takes fieldOfView, near, far, depth, background)"},
        {"GameManager", "speed", " (it takes no properties)"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string name = "Scenes/Bad" + std::to_string(n++);
        dir.Write(name + ".json", scene(c.type, c.key));
        try {
            Resources::Load<engine::SceneDesc>(name);
            ADD_FAILURE() << "loaded";
        } catch (const engine::ResourceParseError& e) {
            EXPECT_EQ(e.what(), (dir.Path() / (name + ".json")).string() + ":2:5: /objects/0/components/0/" +
                                    c.key + ": unknown \"" + c.type + "\" property \"" + c.key + "\"" +
                                    c.after);
        }
    }

    // A template is checked alike, wherever it is included from.
    dir.Write("Prefabs/Eye.json",
              "{\"name\": \"Eye\", \"components\": [{\"type\": \"Camera\",\n\"nearr\": 1}]}");
    dir.Write("Scenes/WithEye.json", R"({"objects": [{"prefab": "Prefabs/Eye"}]})");
    try {
        Resources::Load<engine::SceneDesc>("Scenes/WithEye");
        ADD_FAILURE() << "loaded";
    } catch (const engine::ResourceParseError& e) {
        EXPECT_NE(
            std::string(e.what()).find((dir.Path() / "Prefabs/Eye.json").string() +
                                       ":2:10: /components/0/nearr: unknown \"Camera\" property \"nearr\" "
                                       "(did you mean \"near\"?)"),
            std::string::npos)
            << e.what();
    }
}

}  // namespace
