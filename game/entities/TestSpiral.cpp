/*
 * Adds one part for each frame the key is held, and after each one widens the bend to cover the
 * longer row. The size of partsBucket gives both the next position and the bend's values.
 */
#include "game/entities/TestSpiral.h"

#include "engine/core/Object.h"
#include "engine/core/ObjectDesc.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Deformer.h"
#include "game/core/ResourceLoader.h"

void TestSpiral::Start() {
    part = ResourceLoader::LoadTemplate("Prefabs/Part");
    if (engine::Transform* bend = GetTransform().Find("Bend"))
        _bendDeformer = bend->GetObject().GetComponent<engine::BendDeformer>();
}

void TestSpiral::Update() {
    if (GetScene().Service<engine::Input>().GetKey(engine::Key::Keypad6)) AddPart();
}

void TestSpiral::AddPart() {
    // Taken before the new part is stored, so the first one sits at 0.
    const float n = static_cast<float>(partsBucket.size());
    engine::Object& copy =
        GetScene().Instantiate(*part, {posOffset * n, 0.0f, 0.0f}, glm::quat(1, 0, 0, 0), &GetTransform());
    // The copy bends with every deformer of "Cloner": both hosts share one list.
    engine::Transform* cloner = GetTransform().Find("Cloner");
    auto* host = cloner != nullptr ? cloner->GetObject().GetComponent<engine::Deformable>() : nullptr;
    // If either side has no deformable, the part is still added, but without the shared bending.
    if (auto* own = copy.GetComponentInChildren<engine::Deformable>(true); own != nullptr && host != nullptr)
        own->ShareDeformersWith(*host);
    partsBucket.push_back(&copy);
    const float m = static_cast<float>(partsBucket.size());
    if (engine::BendDeformer* bend = _bendDeformer.Get()) {
        // Ten parts give an angle of 410 and a top of 0.95, just past the last part at 0.9.
        bend->SetAngle(m * 5.0f + 360.0f);
        bend->SetTop(posOffset * m - 0.05f);
    }
}
