// The resource store: typed loads by path, caching, and the three kinds of failure.
#include <gtest/gtest.h>

#include "engine/assets/MaterialDesc.h"
#include "engine/assets/ObjectFile.h"
#include "engine/assets/Resources.h"
#include "tests/engine/TempDir.h"

namespace {

using engine::Resources;

// Checks the resource store against a temporary folder that each test fills with small files
// before loading them by path relative to the root, without extension. The root, the cache and the
// registered loaders are reached through static calls, so they are shared by the whole process.
// The fixture therefore keeps the old root in SetUp and puts it back in TearDown. Each test then
// compares the loaded value, the identity of the shared pointer, or the exact exception type and
// message.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldRoot_ = Resources::Root();
        Resources::SetRoot(dir.Path());
    }
    void TearDown() override { Resources::SetRoot(oldRoot_); }

    testutil::TempDir dir;

private:
    std::filesystem::path oldRoot_;
};

TEST_F(ResourcesTest, LoadsEachKindByPathWithoutExtensionAndSharesIt) {
    dir.Write("Prefabs/Platform/Ring.json", R"({"name": "Ring"})");
    dir.Write("Util/Names.txt", "Ann\nBob\n");
    dir.Write("Materials/Red.mat", R"({"shader": "Unlit", "colors": {"_Color": [1, 0, 0]}})");

    auto ring = Resources::Load<engine::ObjectDesc>("Prefabs/Platform/Ring");
    EXPECT_EQ(ring->name, "Ring");
    EXPECT_EQ(Resources::Load<engine::TextAsset>("Util/Names")->text, "Ann\nBob\n");
    // The file gives three colour components and the missing alpha reads as 1, so [1, 0, 0]
    // becomes (1, 0, 0, 1).
    EXPECT_EQ(Resources::Load<engine::MaterialDesc>("Materials/Red")->colors.at("_Color"),
              glm::vec4(1, 0, 0, 1));

    // Parsed once: a change on disk shows only after the cache is emptied.
    dir.Write("Prefabs/Platform/Ring.json", R"({"name": "Changed"})");
    // This compares shared pointers, not contents: equality shows that the same object came back
    // and the rewritten file was not parsed.
    EXPECT_EQ(Resources::Load<engine::ObjectDesc>("Prefabs/Platform/Ring"), ring);
    Resources::ClearCache();
    EXPECT_EQ(Resources::Load<engine::ObjectDesc>("Prefabs/Platform/Ring")->name, "Changed");
    EXPECT_TRUE(Resources::Exists("Util/Names"));
    EXPECT_FALSE(Resources::Exists("Util/Other"));
}

TEST_F(ResourcesTest, MissingWrongKindAndOutsidePathsFailWithTheirOwnError) {
    dir.Write("Sprites/Box.png", "\x89PNG");
    dir.Write("Scenes/Level.json", R"({"objects": []})");
    dir.Write("Prefabs/Ring.json", R"({"name": "Ring"})");
    // This file lies outside the root, so the error for "../outside" below is about where the path
    // leads, not about an absent file.
    dir.Write("../outside.txt", "secret");

    EXPECT_THROW(Resources::Load<engine::ObjectDesc>("Prefabs/Missing"), engine::ResourceNotFound);
    EXPECT_THROW(Resources::Load<engine::TextAsset>("../outside"), engine::ResourceNotFound);
    EXPECT_THROW(Resources::Load<engine::TextAsset>("/etc/hostname"), engine::ResourceNotFound);
    EXPECT_THROW(Resources::Load<engine::TextAsset>(""), engine::ResourceNotFound);
    EXPECT_EQ(Resources::TryLoad<engine::ObjectDesc>("Prefabs/Missing"), nullptr);

    EXPECT_THROW(Resources::Load<engine::ObjectDesc>("Sprites/Box"), engine::ResourceTypeError);
    // Scenes and templates share the .json extension, so here the contents decide the kind:
    // "objects" marks the scene and "name" the template.
    EXPECT_THROW(Resources::Load<engine::ObjectDesc>("Scenes/Level"), engine::ResourceTypeError);
    EXPECT_THROW(Resources::Load<engine::SceneDesc>("Prefabs/Ring"), engine::ResourceTypeError);
    EXPECT_THROW(Resources::Load<engine::TextAsset>("Prefabs/Ring"), engine::ResourceTypeError);
    // A wrong kind is not "absent": TryLoad still reports it.
    EXPECT_THROW(Resources::TryLoad<engine::ObjectDesc>("Sprites/Box"), engine::ResourceTypeError);

    // The throw itself is asserted above; this block looks only at the message, which must give
    // both the file and the requested type.
    try {
        Resources::Load<engine::ObjectDesc>("Sprites/Box");
    } catch (const engine::ResourceTypeError& e) {
        EXPECT_NE(std::string(e.what()).find("Box.png"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("engine::ObjectDesc"), std::string::npos) << e.what();
    }
}

struct Sprite {
    size_t bytes = 0;
};

TEST_F(ResourcesTest, ModulesAddLoadersAndTheirFailuresNameTheFile) {
    static int calls;  // the loader outlives the test
    // The static keeps its value if the test is repeated in one process, so the count has to start
    // from zero here.
    calls = 0;
    Resources::RegisterLoader<Sprite>(".png", [](const std::filesystem::path&, const std::string& bytes) {
        ++calls;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (bytes.rfind("\x89PNG", 0) != 0) throw std::runtime_error("not a PNG image");
        return std::make_shared<Sprite>(Sprite{bytes.size()});
    });
    // The length is explicit because the literal contains zero bytes; without it the string would
    // stop after 4 bytes instead of 6.
    dir.Write("Sprites/Box.png", std::string("\x89PNG\0\0", 6));
    dir.Write("Sprites/Bad.png", "GIF89a");

    EXPECT_EQ(Resources::Load<Sprite>("Sprites/Box")->bytes, 6u);
    Resources::Load<Sprite>("Sprites/Box");
    EXPECT_EQ(calls, 1);
    try {
        Resources::Load<Sprite>("Sprites/Bad");
        FAIL() << "a bad image loaded";
    } catch (const engine::ResourceParseError& e) {
        EXPECT_EQ(e.File(), (dir / "Sprites/Bad.png").string());
        EXPECT_NE(std::string(e.what()).find("not a PNG image"), std::string::npos);
    }
    // Errors are not cached: a fixed file loads.
    dir.Write("Sprites/Bad.png", "\x89PNG");
    EXPECT_EQ(Resources::Load<Sprite>("Sprites/Bad")->bytes, 4u);
}

}  // namespace
