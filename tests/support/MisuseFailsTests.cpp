// Linked into every test binary: the engine's misuse reports fail the test that causes them, so misuse
// never passes a test quietly. Tests that provoke misuse on purpose catch it with a ScopedMisuseSink.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Report.h"

namespace {

class MisuseFailsTests : public ::testing::Environment {
public:
    void SetUp() override {
        engine::SetMisuseSink(
            [](std::string_view message) { ADD_FAILURE() << "engine misuse: " << message; });
    }
    void TearDown() override { engine::SetMisuseSink({}); }
};

[[maybe_unused]] ::testing::Environment* const kMisuseFailsTests =
    ::testing::AddGlobalTestEnvironment(new MisuseFailsTests);

}  // namespace
