// Components of the character scene: characters that go through every animation in turn, and the layered
// slabs they stand on.
#pragma once

#include "engine/core/Component.h"
#include "game/fx/Animation.h"

// Switches its character through idle, walking, winning and falling, one every `period` seconds, starting
// at `first`: {"type": "CharacterShowcase", "first": 1, "period": 2.5}.
class CharacterShowcase : public engine::Component {
public:
    void Load(const nlohmann::json& props) override;
    void Start() override;
    void Update() override;

private:
    void Show(Animation animation);
    int current_ = 0;
    float period_ = 2.5f;
    float elapsed_ = 0.0f;
};

// Gives its mesh renderer a unit box in four layers, one a material slot: 0 the middle, 1 the bottom, 2 the
// top and 3 a thin line under the top.
class LayeredSlab : public engine::Component {
public:
    void Awake() override;
};

void RegisterCharacterShowcase();
