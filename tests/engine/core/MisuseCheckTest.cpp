// Handles used against their lifetime rule stop the program with the handle's type in checked builds
// (debug and sanitizer), instead of reading freed memory or calling through null.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Check.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/tween/Tweens.h"
#include "tests/engine/core/Trace.h"

namespace {

using engine::ObjectRef;
using engine::Ref;
using engine::Scene;
using testutil::Counted;

class MisuseCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!JL_CHECKS) GTEST_SKIP() << "release builds leave these checks out";
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

TEST_F(MisuseCheckTest, EmptyReferencesSayWhichTypeWasMissing) {
    const Ref<Counted> missing;
    EXPECT_DEATH(missing->GetScene(), "engine::Ref<testutil::Counted>: -> on an empty reference");
    EXPECT_DEATH((void)&*missing, "engine::Ref<testutil::Counted>: \\* on an empty reference");
    const ObjectRef none;
    EXPECT_DEATH((void)none->Name(), "engine::ObjectRef: -> on an empty reference");
    // Reading one as empty is what the references are for, and stays quiet.
    EXPECT_EQ(missing.Get(), nullptr);
    EXPECT_FALSE(none);
}

TEST_F(MisuseCheckTest, HandlesReadAfterTheirSceneAreCaught) {
    Ref<Counted> component;
    ObjectRef object;
    engine::Tween tween;
    {
        auto scene = std::make_unique<Scene>();
        engine::Object& o = scene->CreateObject("o");
        component = &o.AddComponent<Counted>();
        object = &o;
        tween = engine::TweenScale(o.GetTransform(), 2.0f, 1.0f);
        ASSERT_TRUE(component && object && tween.IsActive());
        // A scene built where the old one stood is still not the old one.
        scene.reset();
        scene = std::make_unique<Scene>();
        EXPECT_DEATH((void)component.Get(),
                     "engine::Ref<testutil::Counted>: read after its scene was destroyed");
        EXPECT_DEATH((void)object.Get(), "engine::ObjectRef: read after its scene was destroyed");
        EXPECT_DEATH((void)tween.IsActive(),
                     "engine::TweenHandle: used after its scene's tween pool was destroyed");
    }
}

}  // namespace
