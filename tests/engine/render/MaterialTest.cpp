/*
 * Checks materials at three levels: the values held by one Material, the sharing of a Material
 * between MeshRenderers, and .mat JSON files read through Resources. The first two tests need no
 * files. The file tests share a fixture that points Resources at a temporary folder, writes .mat
 * files into it and puts the root back at the end. Failures are checked by their message text as
 * well as by being thrown, so changing the wording of a load error changes these tests too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/ResourceErrors.h"
#include "engine/assets/Resources.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectDesc.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RegisterRenderComponents.h"

namespace engine {
namespace {

TEST(MaterialTest, ReadsAsTheShaderDefaultUntilSetAndCopiesEverything) {
    Material sky("Sky");
    EXPECT_TRUE(sky.HasProperty("_Exponent"));
    EXPECT_FALSE(sky.HasProperty("_MainTex"));
    EXPECT_EQ(sky.GetColor("_Color1"), glm::vec4(0.55f, 0.8f, 1.0f, 1));
    sky.SetColor("_Color1", {1, 0, 0, 1});
    sky.SetFloat("_Custom", 2.5f);
    EXPECT_TRUE(sky.HasProperty("_Custom"));

    // Starts from a different shader, so the name check below proves that copying carries the
    // shader along with the values.
    Material copy("Unlit");
    copy.CopyPropertiesFrom(sky);
    EXPECT_EQ(copy.ShaderName(), "Sky");
    EXPECT_EQ(copy.GetColor("_Color1"), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(copy.GetFloat("_Custom"), 2.5f);
    // If the copy shared its storage with the source, this green would show up in sky, which must
    // stay red.
    copy.SetColor("_Color1", {0, 1, 0, 1});
    EXPECT_EQ(sky.GetColor("_Color1"), glm::vec4(1, 0, 0, 1));
}

TEST(MaterialTest, ARendererMakesItsOwnInstanceOnFirstChangeAndLeavesTheSharedOneAlone) {
    Scene scene;
    auto shared = std::make_shared<Material>("Sky");
    shared->SetColor("_Color", {0, 0, 1, 1});
    auto& a = scene.CreateObject("a").AddComponent<MeshRenderer>();
    auto& b = scene.CreateObject("b").AddComponent<MeshRenderer>();
    // Both renderers hold the very same Material object, so a write through a that reached it
    // would be seen through b.
    a.SetSharedMaterial(shared);
    b.SetSharedMaterial(shared);
    EXPECT_FALSE(a.HasOwnMaterial(0));

    // GetMaterial() creates the instance, while SharedMaterial() only reads. Once the instance
    // exists, SharedMaterial() on a returns it, which is why the yellow is expected there and blue
    // on b.
    Material& own = a.GetMaterial();
    EXPECT_EQ(&own, &a.GetMaterial());  // made once
    own.SetColor("_Color", {1, 1, 0, 1});
    EXPECT_EQ(shared->GetColor("_Color"), glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(b.SharedMaterial()->GetColor("_Color"), glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(a.SharedMaterial()->GetColor("_Color"), glm::vec4(1, 1, 0, 1));

    // a new shared material replaces the instance
    a.SetSharedMaterial(std::make_shared<Material>("Unlit"));
    EXPECT_FALSE(a.HasOwnMaterial(0));
    EXPECT_EQ(a.SharedMaterial()->ShaderName(), "Unlit");
    EXPECT_THROW(b.GetMaterial(3), std::out_of_range);
}

class MaterialFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderComponents();
        // The process id keeps test processes running at the same time out of each other's folder.
        root_ = std::filesystem::temp_directory_path() / ("jl_mat_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_ / "Materials");
        Resources::SetRoot(root_);
    }
    void TearDown() override {
        std::filesystem::remove_all(root_);
        // The root outlives the fixture, so it is set back for whichever test runs next in this
        // process.
        Resources::SetRoot(std::getenv("JL_ASSETS") ? std::getenv("JL_ASSETS") : "assets");
    }
    void Write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test loads it.
        std::ofstream(root_ / "Materials" / (name + ".mat")) << text;
    }
    std::filesystem::path root_;
};

TEST_F(MaterialFileTest, LoadsShaderColoursFloatsAndQueueAndRejectsBadFiles) {
    Write("Ball", R"({"shader":"Unlit","colors":{"_Color":[1,0.5,0],"_ColorDimCurve":[0.5,0.25,0,1]},
                      "floats":{"_RimStrength":0.5,"_Transparent":1}})");
    auto m = Resources::Load<Material>("Materials/Ball");
    EXPECT_EQ(m->ShaderName(), "Unlit");
    // The file gives three numbers for _Color; the missing alpha reads as 1.
    EXPECT_EQ(m->GetColor("_Color"), glm::vec4(1, 0.5f, 0, 1));
    EXPECT_EQ(m->GetFloat("_RimStrength"), 0.5f);
    // The file names no queue: _Transparent at 1 is what puts the material there.
    EXPECT_EQ(m->Queue(), RenderQueue::Transparent);

    // Broken is malformed JSON, with a comma before the closing bracket; Unknown parses but names
    // a shader that does not exist. Both must end in the same exception type.
    Write("Broken", "{\"shader\":\"Unlit\",\n \"colors\": {\"_Color\": [1,0,]}}");
    Write("Unknown", R"({"shader":"Chrome"})");
    for (const char* path : {"Materials/Broken", "Materials/Unknown"}) {
        SCOPED_TRACE(path);
        try {
            Resources::Load<Material>(path);
            ADD_FAILURE() << "loaded a bad material";
        } catch (const ResourceParseError& e) {
            EXPECT_NE(std::string(e.what()).find(".mat"), std::string::npos) << e.what();
        }
    }
}

TEST_F(MaterialFileTest, ATextureOrSkyThatWillNotLoadNamesWhoAskedForIt) {
    const std::string root = root_.string();
    Write("Tiled", "{\"shader\": \"Unlit\",\n \"textures\": {\"_MainTex\": \"Sprites/Gone\"}}");
    try {
        Resources::Load<Material>("Materials/Tiled");
        ADD_FAILURE() << "loaded a material whose texture is missing";
    } catch (const ResourceParseError& e) {
        // 2:27 is line and column, counted from 1, of the opening quote of "Sprites/Gone", so the
        // message points at the value and not at its key.
        EXPECT_STREQ(e.what(), (root +
                                "/Materials/Tiled.mat:2:27: texture \"_MainTex\": no resource "
                                "\"Sprites/Gone\" in " +
                                root)
                                   .c_str());
    }

    // The sky is asked for by the scene's environment: the scene says which component on which object.
    Write("Sky", R"({"shader": "Sky", "textures": {"_MainTex": "Sprites/Gone"}})");
    struct Case {
        const char* sky;
        std::string message;
    };
    // The first sky has no file at all. The second has one whose texture is missing, so its
    // message nests: the property, then the file and position, then the resource.
    const Case cases[] = {
        {"Materials/Nowhere", "\"skybox\": no resource \"Materials/Nowhere\" in " + root},
        {"Materials/Sky", "\"skybox\": " + root +
                              "/Materials/Sky.mat:1:44: texture \"_MainTex\": no resource "
                              "\"Sprites/Gone\" in " +
                              root},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sky);
        ObjectDesc env;
        env.name = "Environment";
        env.components.push_back({"RenderEnvironment", {{"skybox", c.sky}}});
        Scene scene;
        try {
            scene.Load({env});
            ADD_FAILURE() << "loaded a scene whose sky is missing";
        } catch (const std::exception& e) {
            // The exception says what went wrong; LoadFailure() separately says which component on
            // which object was being loaded.
            EXPECT_EQ(e.what(), c.message);
            EXPECT_EQ(scene.LoadFailure(), "component \"RenderEnvironment\" on object \"Environment\"");
        }
    }
}

}  // namespace
}  // namespace engine
