// Every scene, template and material shipped in the resource folder reads without an error.
#include <gtest/gtest.h>

#include "engine/assets/MaterialDesc.h"
#include "engine/assets/ObjectFile.h"
#include "engine/assets/Resources.h"

namespace {

namespace fs = std::filesystem;
using engine::Resources;

TEST(ShippedAssetsTest, EverySceneTemplateAndMaterialReads) {
    // The folder the game reads: JL_ASSETS, else the repository's own.
    const fs::path root = Resources::Root();
    ASSERT_TRUE(fs::is_directory(root)) << root;
    Resources::ClearCache();
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const fs::path rel = fs::relative(entry.path(), root);
        const std::string ext = rel.extension().string();
        const std::string path = (rel.parent_path() / rel.stem()).string();
        SCOPED_TRACE(rel.string());
        try {
            if (ext == ".mat") {
                Resources::Load<engine::MaterialDesc>(path);
            } else if (ext == ".json") {
                // A scene or a template; each refuses the other kind.
                try {
                    Resources::Load<engine::SceneDesc>(path);
                } catch (const engine::ResourceTypeError&) {
                    Resources::Load<engine::ObjectDesc>(path);
                }
            } else {
                continue;
            }
            ++files;
        } catch (const engine::ResourceError& e) {
            ADD_FAILURE() << e.what();
        }
    }
    RecordProperty("files", files);
}

}  // namespace
