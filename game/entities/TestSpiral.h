// A test component: while keypad 6 is held, lines up copies of a part along x and bends them into a curl.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
struct ObjectDesc;
class BendDeformer;
}  // namespace engine

class TestSpiral : public engine::Component {
public:
    void Start() override;
    void Update() override;

    std::vector<engine::ObjectRef> partsBucket;  // the parts added so far, oldest first

private:
    void AddPart();

    std::shared_ptr<const engine::ObjectDesc> part;
    engine::Ref<engine::BendDeformer> _bendDeformer;
    float posOffset = 0.1f;
};
