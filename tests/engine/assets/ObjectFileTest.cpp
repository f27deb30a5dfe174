// Scene and template files: the object tree, template includes, and errors that point at the fault.
#include <gtest/gtest.h>

#include "engine/assets/MaterialDesc.h"
#include "engine/assets/ObjectFile.h"
#include "engine/assets/Resources.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "tests/engine/TempDir.h"

namespace {

using engine::ObjectDesc;
using engine::Resources;
using engine::SceneDesc;

// Writes small JSON files into a temporary folder, loads them through Resources, and checks either
// the resulting descriptions or the place and text of the error. The fixture points the
// process-wide resource root at that folder before a test body runs and puts the old root back
// afterwards, so paths in the tests are relative to the folder and carry no extension. Later tests
// build on the earlier ones: plain trees come first, then includes and their limits, then
// materials, and last a Scene that turns loaded descriptions into live objects and components.
class ObjectFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old root has to be read before SetRoot replaces it, or TearDown would have nothing
        // to go back to.
        oldRoot_ = Resources::Root();
        Resources::SetRoot(dir.Path());
    }
    // Runs before the fixture's members are destroyed, so the root has already left the temporary
    // folder when dir deletes it.
    void TearDown() override { Resources::SetRoot(oldRoot_); }

    testutil::TempDir dir;

private:
    std::filesystem::path oldRoot_;
};

TEST_F(ObjectFileTest, ReadsTheWholeObjectTree) {
    dir.Write("Prefabs/Ball.json", R"({
        "name": "Ball", "tag": "Player", "active": false,
        "position": [38, 1.5, 0], "euler": [0, 90, 0], "scale": 2,
        "// note": "comments are skipped",
        "components": [{"type": "SphereCollider", "radius": 0.5, "isTrigger": true}],
        "children": [{"name": "Rotate", "scale": [1, 2, 3], "children": [{"name": "Bulge"}]}]
    })");
    const auto ball = Resources::Load<ObjectDesc>("Prefabs/Ball");
    EXPECT_EQ(ball->name, "Ball");
    EXPECT_EQ(ball->tag, "Player");
    EXPECT_FALSE(ball->active);
    EXPECT_EQ(ball->position, glm::vec3(38, 1.5f, 0));
    EXPECT_EQ(ball->euler, glm::vec3(0, 90, 0));
    // A single number for scale stands for all three axes, so 2 becomes (2, 2, 2); the child below
    // gives the three-number form.
    EXPECT_EQ(ball->scale, glm::vec3(2));
    ASSERT_EQ(ball->components.size(), 1u);
    EXPECT_EQ(ball->components[0].type, "SphereCollider");
    // The "type" key is taken out of the properties and kept in its own field, so a component gets
    // just its own settings.
    EXPECT_EQ(ball->components[0].props, nlohmann::json({{"radius", 0.5}, {"isTrigger", true}}));
    ASSERT_EQ(ball->children.size(), 1u);
    // The child gives no tag, so this pins the default.
    EXPECT_EQ(ball->children[0].tag, "Untagged");
    EXPECT_EQ(ball->children[0].scale, glm::vec3(1, 2, 3));
    EXPECT_EQ(ball->children[0].children[0].name, "Bulge");
}

TEST_F(ObjectFileTest, IncludedTemplatesTakeTheEntrysOverridesAndExtras) {
    dir.Write("Prefabs/UI/Canvas.json", R"({"name": "Canvas", "tag": "UI", "position": [1, 2, 3],
        "components": [{"type": "Canvas"}], "children": [{"name": "Panel"}]})");
    dir.Write("Scenes/Main.json", R"({"objects": [
        {"prefab": "Prefabs/UI/Canvas"},
        {"prefab": "Prefabs/UI/Canvas", "name": "Overlay", "active": false, "position": [0, 0, 9],
         "components": [{"type": "UISafeArea"}], "children": [{"name": "Extra"}]}
    ]})");
    const auto scene = Resources::Load<SceneDesc>("Scenes/Main");
    ASSERT_EQ(scene->objects.size(), 2u);
    const ObjectDesc& plain = scene->objects[0];
    EXPECT_EQ(plain.name, "Canvas");
    EXPECT_EQ(plain.position, glm::vec3(1, 2, 3));
    const ObjectDesc& changed = scene->objects[1];
    EXPECT_EQ(changed.name, "Overlay");
    EXPECT_EQ(changed.tag, "UI");  // not overridden
    EXPECT_FALSE(changed.active);
    EXPECT_EQ(changed.position, glm::vec3(0, 0, 9));
    // An entry's components and children are added after the template's own, not put in their
    // place: the template's Canvas stays at index 0 and UISafeArea follows at index 1. Name,
    // active and position are replaced instead.
    ASSERT_EQ(changed.components.size(), 2u);
    EXPECT_EQ(changed.components[1].type, "UISafeArea");
    ASSERT_EQ(changed.children.size(), 2u);
    EXPECT_EQ(changed.children[1].name, "Extra");
    // The included template itself is untouched by the overrides.
    EXPECT_EQ(Resources::Load<ObjectDesc>("Prefabs/UI/Canvas")->name, "Canvas");
}

// One faulty file and the error it must give. Lines and columns count from 1, and 0, 0 means the
// error has no place, as for an empty file. The pointers own nothing, so the text must outlive the
// case; literals and the two constants below do.
struct BadFile {
    const char* what;
    const char* text;
    int line;
    int column;
    const char* message;  // a part of the error's text
};

// A component property nested 100,000 arrays deep, from line 2: the 510th bracket is the 513th level.
const std::string kDeepNesting = "{\"components\": [{\"type\": \"X\", \"p\":\n" + std::string(100000, '[') +
                                 std::string(100000, ']') + "}]}";

// An unknown key is reported at its value, not at the key. Here the brace and quote take columns 1
// and 2, the key 3 to 100002, then come a quote, a colon and a space, so the value 1 stands at
// column 100006.
const std::string kLongKey = "{\"" + std::string(100000, 'k') + "\": 1}";

TEST_F(ObjectFileTest, MalformedFilesNameTheFileLineAndColumn) {
    // Columns are counted by hand from the text, so editing a case's text means recounting. A
    // wrong value is reported at its first character, a missing "type" at the component's opening
    // brace, and a file cut short one past its last character: in the "cut short" case the bracket
    // is at column 14 and the error at 15.
    const BadFile cases[] = {
        {"nested too deep", kDeepNesting.c_str(), 2, 510, "nested more than 512 deep"},
        {"a key of any length is cut where it is quoted", kLongKey.c_str(), 1, 100006,
         "unknown key \"kkkkkkkkkk"},
        {"number beyond a double", "{\"name\": \"A\",\n \"scale\": 1e400}", 2, 11, "1e400"},
        {"syntax error", "{\n  \"name\": \"A\",\n  \"tag\" \"B\"\n}", 3, 9, "expected ':'"},
        {"cut short", "{\"name\": \"A\",\n \"children\": [", 2, 15, "unexpected end"},
        {"empty file", "  \n", 0, 0, "empty"},
        {"vector of two", "{\"name\": \"A\",\n  \"position\": [1, 2]}", 2, 15,
         "/position: expected an array of 3"},
        {"name not text", "{\"name\": 5}", 1, 10, "/name: expected a text"},
        {"unknown key", "{\"name\": \"A\",\n \"postion\": [0, 0, 0]}", 2, 13, "unknown key \"postion\""},
        {"component without type", "{\"components\": [\n  {\"radius\": 1}]}", 2, 3, "needs a \"type\""},
        {"deep fault", "{\"children\": [{\"name\": \"x\"},\n {\"children\": [{\"active\": 1}]}]}", 2, 27,
         "/children/1/children/0/active: expected true or false"},
        {"missing template", "{\"prefab\":\n  \"Prefabs/Nowhere\"}", 2, 3, "Prefabs/Nowhere"},
        {"not an object", "[1, 2]", 1, 1, "expected an object"},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write("Prefabs/Bad.json", c.text);
        // The cases share one path, so the cache is emptied to keep a result from an earlier case
        // from answering for this one.
        Resources::ClearCache();
        try {
            Resources::Load<ObjectDesc>("Prefabs/Bad");
            ADD_FAILURE() << "loaded";
        } catch (const engine::ResourceParseError& e) {
            EXPECT_EQ(e.File(), (dir / "Prefabs/Bad.json").string());
            EXPECT_EQ(e.Line(), c.line) << e.what();
            EXPECT_EQ(e.Column(), c.column) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // rfind with position 0 can match just at the start, so this checks that the message
            // begins with the file's path.
            EXPECT_EQ(std::string(e.what()).rfind(e.File(), 0), 0u) << e.what();
            // The key of 100,000 letters is the case that tests this bound; the limit covers the
            // whole message, path included.
            EXPECT_LT(std::string(e.what()).size(), 500u);  // what a file holds is quoted, not echoed whole
        }
    }
}

TEST_F(ObjectFileTest, FaultsInsideAnIncludedTemplateNameThatTemplate) {
    dir.Write("Prefabs/Broken.json", "{\"name\": \"B\", \"scale\": [1]}");
    dir.Write("Scenes/Main.json", R"({"objects": [{"prefab": "Prefabs/Broken"}]})");
    try {
        Resources::Load<SceneDesc>("Scenes/Main");
        FAIL() << "loaded";
    } catch (const engine::ResourceParseError& e) {
        EXPECT_EQ(e.File(), (dir / "Prefabs/Broken.json").string());
        // The bracket of the one-number scale is at column 24 of Broken.json. The including entry
        // in Main.json is sound, so the error must name the inner file and not the place of the
        // include.
        EXPECT_EQ(e.Column(), 24) << e.what();
    }
}

TEST_F(ObjectFileTest, TemplatesThatIncludeThemselvesAreAnError) {
    dir.Write("Prefabs/A.json", R"({"name": "A", "children": [{"prefab": "Prefabs/B"}]})");
    dir.Write("Prefabs/B.json", R"({"name": "B", "children": [{"prefab": "Prefabs/A"}]})");
    // A includes B and B includes A, so loading has to notice the loop and throw instead of
    // recursing without end.
    EXPECT_THROW(Resources::Load<ObjectDesc>("Prefabs/A"), engine::ResourceParseError);
    // And the failure leaves nothing behind: a good file loads afterwards.
    dir.Write("Prefabs/B.json", R"({"name": "B"})");
    // B.json was rewritten without clearing the cache, so this load succeeds only if the failed
    // attempt left neither a stale B nor a mark that A is still being loaded.
    EXPECT_EQ(Resources::Load<ObjectDesc>("Prefabs/A")->children.at(0).name, "B");
}

// Two separate limits are tested, and each set of files is shaped to reach just one of them. The T
// files go 24 includes deep, under the depth limit of 32, but would unfold to 2^25 - 1 objects.
// The C files go 40 deep with only 41 objects in all, so there it is the depth that stops them.
TEST_F(ObjectFileTest, TemplatesThatMultiplyAreStoppedWithTheirIncludeChain) {
    // Each template holds the next one twice: 24 levels would make 2^24 objects.
    for (int i = 0; i < 24; ++i) {
        const std::string next = "{\"prefab\": \"Prefabs/T" + std::to_string(i + 1) + "\"}";
        dir.Write("Prefabs/T" + std::to_string(i) + ".json",
                  "{\"name\": \"T\", \"children\": [" + next + ", " + next + "]}");
    }
    dir.Write("Prefabs/T24.json", R"({"name": "leaf"})");
    try {
        Resources::Load<ObjectDesc>("Prefabs/T0");
        FAIL() << "loaded";
    } catch (const engine::ResourceParseError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("more than 100000 objects"), std::string::npos) << what;
        // The message lists the files from the outermost inwards, joined by arrows, so the reader
        // can see which includes led to the limit.
        EXPECT_NE(what.find("T0.json -> "), std::string::npos) << what;
        EXPECT_NE(what.find("T1.json -> "), std::string::npos) << what;
    }
    // A chain of single includes longer than any real one.
    for (int i = 0; i < 40; ++i)
        dir.Write(
            "Prefabs/C" + std::to_string(i) + ".json",
            "{\"name\": \"C\", \"children\": [{\"prefab\": \"Prefabs/C" + std::to_string(i + 1) + "\"}]}");
    dir.Write("Prefabs/C40.json", R"({"name": "leaf"})");
    try {
        Resources::Load<ObjectDesc>("Prefabs/C0");
        FAIL() << "loaded";
    } catch (const engine::ResourceParseError& e) {
        EXPECT_NE(std::string(e.what()).find("more than 32 deep"), std::string::npos) << e.what();
    }
    // Within the limits a shared template is still copied where it is used.
    EXPECT_EQ(Resources::Load<ObjectDesc>("Prefabs/T17")->children.size(), 2u);
}

TEST_F(ObjectFileTest, MaterialsReadColoursFloatsAndTextures) {
    dir.Write("Materials/Ball.mat", R"({"shader": "Unlit",
        "colors": {"_Color": [1, 0.5, 0.25, 0.5], "_ColorDimCurve": [0, 0, 1]},
        "floats": {"_Glossiness": 0.8}, "textures": {"_MainTex": "Sprites/Dot"}})");
    const auto m = Resources::Load<engine::MaterialDesc>("Materials/Ball");
    EXPECT_EQ(m->shader, "Unlit");
    EXPECT_EQ(m->colors.at("_Color"), glm::vec4(1, 0.5f, 0.25f, 0.5f));
    // Three numbers are accepted for a colour and alpha is then 1; two numbers are an error, as
    // the bad file below shows.
    EXPECT_EQ(m->colors.at("_ColorDimCurve"), glm::vec4(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(m->floats.at("_Glossiness"), 0.8f);
    EXPECT_EQ(m->textures.at("_MainTex"), "Sprites/Dot");

    dir.Write("Materials/Bad.mat", "{\"shader\": \"Unlit\",\n \"colors\": {\"_Color\": [1, 0]}}");
    try {
        Resources::Load<engine::MaterialDesc>("Materials/Bad");
        FAIL() << "loaded";
    } catch (const engine::ResourceParseError& e) {
        EXPECT_EQ(e.Line(), 2);
        EXPECT_NE(std::string(e.what()).find("/colors/_Color"), std::string::npos) << e.what();
    }
}

// A component that keeps what its file gave it.
class Spinner : public engine::Component {
public:
    // A missing "speed" gives 0, but one of the wrong kind, such as a text, makes value() throw.
    // The BadWheel case below relies on that throw.
    void Load(const nlohmann::json& props) override { speed = props.value("speed", 0.0f); }
    float speed = 0.0f;
};

TEST_F(ObjectFileTest, SceneFilesBuildObjectsAndComponentsThroughTheRegistry) {
    // Files name components by text, so the name must be registered before the scene is loaded.
    engine::ComponentRegistry::Register<Spinner>("Spinner", {"speed"});
    dir.Write("Prefabs/Wheel.json", R"({"name": "Wheel", "components": [{"type": "Spinner", "speed": 3}]})");
    dir.Write("Scenes/Main.json", R"({"objects": [{"prefab": "Prefabs/Wheel", "position": [0, 1, 0]},
        {"name": "Holder", "children": [{"prefab": "Prefabs/Wheel", "name": "Inner"}]}]})");
    engine::Scene scene;
    scene.Load(Resources::Load<SceneDesc>("Scenes/Main")->objects);
    // The three are Wheel, Holder and Inner; the second include of the template is renamed by its
    // entry, which also leaves "Wheel" matching a single object further down.
    EXPECT_EQ(scene.ObjectCount(), 3u);
    engine::Object* inner = scene.Find("Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetTransform().Parent()->GetObject().Name(), "Holder");
    ASSERT_NE(inner->GetComponent<Spinner>(), nullptr);
    EXPECT_EQ(inner->GetComponent<Spinner>()->speed, 3.0f);
    EXPECT_EQ(scene.Find("Wheel")->GetTransform().Position(), glm::vec3(0, 1, 0));

    // A component that cannot read its properties is reported at its object's place in the file.
    dir.Write("Prefabs/BadWheel.json",
              "\n {\"name\": \"W\", \"components\": [{\"type\": \"Spinner\", \"speed\": \"fast\"}]}");
    // The description itself loads, since the file is well formed; the fault appears when the
    // component reads its properties while the object is being built.
    EXPECT_ANY_THROW(scene.Instantiate(*Resources::Load<ObjectDesc>("Prefabs/BadWheel")));
    EXPECT_EQ(scene.LoadFailure(),
              (dir / "Prefabs/BadWheel.json").string() + ":2:2: component \"Spinner\" on object \"W\"");

    // A template is cloned per instance: each has its own component.
    const auto wheel = Resources::Load<ObjectDesc>("Prefabs/Wheel");
    // glm::quat takes w first, so (1, 0, 0, 0) is no rotation.
    engine::Object& a = scene.Instantiate(*wheel, glm::vec3(5, 0, 0), glm::quat(1, 0, 0, 0));
    engine::Object& b = scene.Instantiate(*wheel, glm::vec3(6, 0, 0), glm::quat(1, 0, 0, 0));
    EXPECT_NE(a.GetComponent<Spinner>(), b.GetComponent<Spinner>());
}

}  // namespace
