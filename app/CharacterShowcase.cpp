/*
 * Drives two scene components: one steps a character through four animations on a timer, the other
 * builds a box mesh in code. The showcase takes its settings in Load, gives the child's animator
 * to CharAnimator in Start, and from then on Update moves the index that Show turns into flags.
 * The slab does all its work in Awake and keeps no state. Both are made known by name in the
 * registration function at the end.
 */
#include "app/CharacterShowcase.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/JsonMath.h"
#include "engine/render/MeshRenderer.h"
#include "game/fx/CharAnimator.h"

void CharacterShowcase::Load(const nlohmann::json& props) {
    // one of the four characters, checked before it becomes an index
    const float first = engine::ReadOr(props, "first", 0.0f, engine::ReadFloat);
    // The range test is negated so that NaN, which fails both comparisons, is refused as well. The
    // floor test then refuses fractions such as 1.5.
    if (!(first >= 0.0f && first <= 3.0f) || first != std::floor(first))
        throw std::invalid_argument("CharacterShowcase \"first\" must be a whole number from 0 to 3");
    current_ = static_cast<int>(first);
    period_ = engine::ReadOr(props, "period", period_, engine::ReadFloat);
}

void CharacterShowcase::Start() {
    if (auto* chars = GetComponent<CharAnimator>())
        chars->SetUp(GetObject().GetComponentInChildren<engine::Animator>());
    // Shows the first animation at once, so it doesn't wait for a period to pass.
    Show(static_cast<Animation>(current_));
}

void CharacterShowcase::Update() {
    elapsed_ += GetScene().GetTime().deltaTime;
    if (elapsed_ < period_) return;
    // Subtracting keeps the remainder: with a period of 2.5 and 2.6 elapsed, 0.1 counts towards
    // the next change. A long frame still moves on by one animation only.
    elapsed_ -= period_;
    current_ = (current_ + 1) % 4;
    Show(static_cast<Animation>(current_));
}

// One flag on, the others off; idle is what is left when none is on.
void CharacterShowcase::Show(Animation animation) {
    auto* chars = GetComponent<CharAnimator>();
    if (chars == nullptr) return;
    for (Animation a : {Animation::Move, Animation::Win, Animation::Fall})
        chars->SetAnimation(a, -1, a == animation);
    chars->SetAnimation(Animation::Idle, -1, animation == Animation::Idle);
}

void LayeredSlab::Awake() {
    auto* renderer = GetComponent<engine::MeshRenderer>();
    if (renderer == nullptr) return;
    auto mesh = std::make_shared<engine::Mesh>();
    // Heights of the layers' edges (the box spans -0.5 to 0.5) and the slot of each layer.
    const float edges[] = {-0.5f, -0.2f, 0.3f, 0.36f, 0.5f};
    const uint32_t slotOfLayer[] = {1, 0, 3, 2};
    // Indices are gathered by slot first, because a submesh is one unbroken run of indices while
    // slots 1 and 2 get quads from both the sides and the caps.
    std::vector<std::vector<uint32_t>> bySlot(4);
    auto quad = [&](uint32_t slot, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
        const auto base = static_cast<uint32_t>(mesh->vertices.size());
        // Each quad brings four vertices of its own, so faces that meet at an edge keep separate
        // normals.
        for (const glm::vec3& p : {a, b, c, d}) mesh->vertices.push_back({p, n, {0, 0}});
        bySlot[slot].insert(bySlot[slot].end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    const glm::vec3 normals[4] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
    for (int layer = 0; layer < 4; ++layer) {
        const float y0 = edges[layer], y1 = edges[layer + 1];
        for (const glm::vec3& n : normals) {
            const glm::vec3 side(-n.z, 0, n.x);  // along the face, so that a, b, c, d wind round its normal
            const glm::vec3 c = n * 0.5f;
            quad(slotOfLayer[layer], c - side * 0.5f + glm::vec3(0, y0, 0),
                 c - side * 0.5f + glm::vec3(0, y1, 0), c + side * 0.5f + glm::vec3(0, y1, 0),
                 c + side * 0.5f + glm::vec3(0, y0, 0), n);
        }
    }
    quad(2, {-0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, -0.5f}, {0, 1, 0});
    quad(1, {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f},
         {0, -1, 0});
    for (uint32_t slot = 0; slot < 4; ++slot) {
        // The start is read before the slot's indices are appended. The runs hold 24, 30, 30 and
        // 24 indices, so they start at 0, 24, 54 and 84.
        mesh->submeshes.push_back(
            {static_cast<uint32_t>(mesh->indices.size()), static_cast<uint32_t>(bySlot[slot].size())});
        mesh->indices.insert(mesh->indices.end(), bySlot[slot].begin(), bySlot[slot].end());
    }
    mesh->MarkChanged();
    renderer->SetMesh(mesh);
}

void RegisterCharacterShowcase() {
    engine::ComponentRegistry::Register<CharacterShowcase>("CharacterShowcase", {"first", "period"});
    engine::ComponentRegistry::Register<LayeredSlab>("LayeredSlab", {});
}
