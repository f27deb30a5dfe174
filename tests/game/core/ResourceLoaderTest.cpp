/*
 * Runs ResourceLoader against a small asset tree that the fixture writes to a temporary directory
 * and makes the Resources root for the length of a test. Loads by path without extension must give
 * the parsed content, a path with no file must raise FileNotFoundError with an exact text, and a
 * file of another kind must raise engine::ResourceTypeError instead.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/audio/RegisterAudioComponents.h"
#include "engine/core/ObjectDesc.h"
#include "engine/render/Material.h"
#include "engine/render/RegisterRenderComponents.h"
#include "game/core/ResourceLoader.h"
#include "game/render/GameShaders.h"

namespace {

class ResourceLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RegisterRenderComponents();
        engine::RegisterAudioResources();
        RegisterGameShaders();
        previous_ = engine::Resources::Root();
        // The process id keeps test processes running side by side out of each other's files; the
        // removal that follows clears anything left by an earlier process with the same id.
        root_ = std::filesystem::temp_directory_path() / ("jl_loader_assets_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        Write("Prefabs/Platform/Ring.json", R"({"name":"Ring","tag":"Ring"})");
        Write("Materials/JellyMaterials/1.mat", R"({"shader":"Jelly","colors":{"_Color":[1,0,0,1]}})");
        Write("Util/Notes.txt", "not a template");
        engine::Resources::SetRoot(root_);
    }
    void TearDown() override {
        // The old root goes back before the directory is deleted, so Resources is never left
        // pointing at a directory that is gone.
        engine::Resources::SetRoot(previous_);
        std::filesystem::remove_all(root_);
    }
    void Write(const std::string& rel, const std::string& text) {
        const auto path = root_ / rel;
        // An ofstream does not create missing directories; without this the write would fail
        // silently.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    std::filesystem::path root_, previous_;
};

// Catches FileNotFoundError alone: another exception escapes and fails the test, and a load that
// succeeds returns a text matching no expected message.
std::string MessageOf(const std::function<void()>& load) {
    try {
        load();
    } catch (const FileNotFoundError& e) {
        return e.what();
    }
    return "(nothing raised)";
}

TEST_F(ResourceLoaderTest, LoadsEachKindByPathWithoutExtension) {
    EXPECT_EQ(ResourceLoader::LoadTemplate("Prefabs/Platform/Ring")->tag, "Ring");
    EXPECT_EQ(ResourceLoader::LoadMaterial("Materials/JellyMaterials/1")->GetColor("_Color"),
              glm::vec4(1, 0, 0, 1));
}

TEST_F(ResourceLoaderTest, MissingResourcesRaiseTheFixedMessageAndClipsNameThePathFirst) {
    const std::string fixed = "...no file found - please check the configuration";
    EXPECT_EQ(MessageOf([] { ResourceLoader::LoadTemplate("Prefabs/Platform/Nothing"); }), fixed);
    EXPECT_EQ(MessageOf([] { ResourceLoader::LoadMaterial("Materials/Nothing"); }), fixed);
    // For clips the path is joined to the text with no separator: "Sound/SFX/blob...no file found
    // - please check the configuration".
    EXPECT_EQ(MessageOf([] { ResourceLoader::LoadAudioClip("Sound/SFX/blob"); }), "Sound/SFX/blob" + fixed);
}

TEST_F(ResourceLoaderTest, AResourceOfAnotherKindIsATypeError) {
    // Both files exist, so the error concerns their kind: a .txt asked for as a template, then a
    // .json template asked for as a material.
    EXPECT_THROW(ResourceLoader::LoadTemplate("Util/Notes"), engine::ResourceTypeError);
    EXPECT_THROW(ResourceLoader::LoadMaterial("Prefabs/Platform/Ring"), engine::ResourceTypeError);
}

}  // namespace
