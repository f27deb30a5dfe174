// Builds a model's nodes under its object when it is created: {"model": "Characters/Hero"}.
#pragma once

#include <memory>

#include "engine/anim/Model.h"
#include "engine/core/Component.h"

namespace engine {

class ModelInstance : public Component {
public:
    void Load(const nlohmann::json& props) override;
    void Awake() override;
    // Sets the model before the component is awoken (by code).
    void SetModel(std::shared_ptr<const Model> model) { model_ = std::move(model); }
    const Model* GetModel() const { return model_.get(); }

private:
    std::shared_ptr<const Model> model_;
    bool built_ = false;
};

}  // namespace engine
