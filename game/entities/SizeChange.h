// A test component: keypad 7 and 8 stretch and shrink the object along z; touching an enemy is logged.
#pragma once

#include "engine/core/Component.h"

class SizeChange : public engine::Component {
public:
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    // The z scale moves by `step`, kept within [0.1, 1.25]; x and y are set to 1 and 0.75.
    void ChangeSize(float step);
};
