#include "game/player/BallShadow.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TrimmedQuad.h"

void BallShadow::Load(const nlohmann::json& props) {
    restHeight = props.value("restHeight", restHeight);
    jumpHeight = props.value("jumpHeight", jumpHeight);
    // Rise divides by this difference, so equal heights must not get through.
    if (!(jumpHeight > restHeight))
        throw std::invalid_argument("BallShadow \"jumpHeight\" must be above \"restHeight\"");
}

void BallShadow::Start() {
    auto* renderer = GetObject().GetComponent<engine::MeshRenderer>();
    if (renderer == nullptr || !renderer->SharedMaterial(0)) return;
    const engine::Material& material = *renderer->SharedMaterial(0);
    baseAlpha = material.GetColor("_Color").a;
    // the soft round shadow leaves its square's corners clear: drawn over only what can show, the same
    // picture costs a fraction less to shade
    if (const auto texture = material.GetTexture("_MainTex");
        texture && renderer->GetMesh() == engine::Mesh::Builtin("Quad"))
        if (auto trimmed = engine::TrimmedQuad(*texture)) renderer->SetMesh(std::move(trimmed));
}

float BallShadow::Rise(float y) const {
    // With the default heights, 9.12 gives 5.88 / 11.76 = 0.5; heights outside the range stop at 0
    // or 1.
    return std::clamp((y - restHeight) / (jumpHeight - restHeight), 0.0f, 1.0f);
}

void BallShadow::LateUpdate() {
    engine::Transform& t = GetTransform();
    const engine::Transform* ball = t.Parent();
    if (ball == nullptr) return;
    const glm::vec3 at = ball->Position();
    const float rise = Rise(at.y);
    t.SetPosition({at.x, FloorY, at.z});
    // Sized against the ball's own scale, so it shrinks away with the ball at a death.
    const float size = LowSize + (HighSize - LowSize) * rise;
    t.SetLocalScale(glm::vec3(size, 1.0f, size));
    if (auto* renderer = GetObject().GetComponent<engine::MeshRenderer>()) {
        engine::Material& m = renderer->GetMaterial(0);
        glm::vec4 c = m.GetColor("_Color");
        // Scaled from the stored opacity, not from c.a, which would fade further every frame.
        // Halfway up the factor is 0.36.
        c.a = baseAlpha * (LowAlpha + (HighAlpha - LowAlpha) * rise);
        m.SetColor("_Color", c);
    }
}
