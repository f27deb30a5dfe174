// The wing component of winged characters; its operations are kept for level types with flying.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Entities {

enum class WingState { On = 0, Off = 1 };

// Nothing here moves anything yet: every operation leaves the character, its wings and both fields as
// they are.
class Flapper : public engine::Component {
public:
    void FlyStart() {}
    void FlyStop() {}
    void SetWing() {}
    void ResetWing() {}
    void AddWing() {}

    WingState wingState = WingState::On;
    std::vector<engine::ObjectRef> WingsBucket;
};

}  // namespace Entities
