/*
 * Fills the trailer with physics bodies and drives it away. Start builds a pool of hidden copies
 * of the templates and makes the configured layers ignore one another. After that, AddToTractor
 * picks a hidden copy of the asked kind and Spawn shows it at the drop point on a randomly drawn
 * layer. Being shown is what marks a copy as used, and nothing here hides it again. MoveToTarget
 * does not touch the pool; it starts the drive and hands back its tween.
 */
#include "game/dreams/tap/tractor.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/data/instantiate.h"
#include "engine/math/random.h"
#include "engine/physics2d/body.h"
#include "engine/physics2d/physics.h"
#include "engine/tween/shortcuts.h"
#include "framework/core/utils.h"

ENGINE_COMPONENT(Dreams::Tap::TractorFruit, "Dreams::Tap::TractorFruit");
ENGINE_COMPONENT(Dreams::Tap::Tractor, "Dreams::Tap::Tractor");

namespace Dreams::Tap {

namespace tw = engine::tween;

// Works on an unsigned value because the <bit> functions accept no signed type. A mask of 8 has
// one bit set and gives layer 3; 0 and 6 both give -1.
int SingleLayerOf(engine::LayerMask mask) {
    const auto bits = static_cast<uint32_t>(mask.Value());
    return std::has_single_bit(bits) ? std::countr_zero(bits) : -1;
}

void TractorFruit::Fields(engine::FieldVisitor& v) {
    v("m_Category", m_Category);
}

void TractorFruit::Awake() {
    m_Rigidbody2D = GetSceneObject().GetComponent<engine::physics2d::Body>();
}

void TractorFruit::Spawn(engine::Vector3 position, int layer, engine::Transform* parent) {
    auto& t = GetTransform();
    // Must be read before the scale is zeroed: it is the size the body grows back to in 0.5 s.
    const engine::Vector3 size = t.LocalScale();
    t.SetLocalScale({0, 0, 0});
    tw::Scale(t, size, 0.5f);
    GetSceneObject().SetActive(true);
    t.SetPosition(position);
    if (m_Rigidbody2D) m_Rigidbody2D->AddForce({engine::Random::Range(-1.0f, 1.0f), 0}, engine::physics2d::ForceMode::Impulse);
    GetSceneObject().SetLayer(layer);
    if (parent) t.SetParent(parent, true);
}

void Tractor::Fields(engine::FieldVisitor& v) {
    v("m_Templates", m_Templates);
    v("m_ObjectNumber", m_ObjectNumber);
    v("m_FruitSpawn", m_FruitSpawn);
    v("m_Parent", m_Parent);
    v("m_BigWheel", m_BigWheel);
    v("m_SmallWheel", m_SmallWheel);
    v("m_Target", m_Target);
    v("m_Layers", m_Layers);
}

void Tractor::Start() {
    CreatePool();
    for (size_t i = 0; i < m_Layers.size(); ++i) {
        for (size_t j = i + 1; j < m_Layers.size(); ++j) {
            // Equal masks are passed over so that a layer is not told to ignore itself and bodies
            // sharing one can still pile up. Masks 256, 512 and 1024 yield the pairs 8-9, 8-10 and
            // 9-10.
            if (m_Layers[i] == m_Layers[j]) continue;
            const int a = SingleLayerOf(m_Layers[i]), b = SingleLayerOf(m_Layers[j]);
            if (a < 0 || b < 0) continue;
            engine::physics2d::Physics::SetLayerPairIgnored(a, b);
        }
    }
    for (const auto& mask : m_Layers)
        if (SingleLayerOf(mask) < 0)
            engine::Log::Error("Tractor: a layer mask of " + std::to_string(mask.Value()) + " names no single layer");
}

void Tractor::CreatePool() {
    for (const auto& body : m_Templates) {
        if (!body) continue;
        for (int i = 0; i < m_ObjectNumber; ++i) {
            engine::Ref<TractorFruit> copy = engine::Instantiate(*body, m_Parent ? m_Parent.Get() : nullptr);
            if (!copy) continue;
            copy->GetSceneObject().SetActive(false);
            m_Pool.push_back(copy);
        }
    }
}

// Each template of a category supplies m_ObjectNumber drops, so two templates of one kind at the
// default 20 allow 40.
void Tractor::AddToTractor(TapFruits::Category category) {
    auto body = std::find_if(m_Pool.begin(), m_Pool.end(), [category](const engine::Ref<TractorFruit>& f) {
        return f && f->Category() == category && !f->GetSceneObject().ActiveSelf();
    });
    if (body == m_Pool.end()) return;
    std::vector<int> layers;
    for (const auto& mask : m_Layers)
        if (SingleLayerOf(mask) >= 0) layers.push_back(SingleLayerOf(mask));
    // Without a usable mask the body keeps the layer it already has.
    const int layer = layers.empty() ? (*body)->GetSceneObject().Layer() : Zell::Utils::GetRandomElement(layers);
    const engine::Vector3 at = m_FruitSpawn ? m_FruitSpawn->Position() : GetTransform().Position();
    (*body)->Spawn(at, layer, m_Parent ? m_Parent.Get() : nullptr);
}

engine::tween::Tween Tractor::MoveToTarget() {
    if (m_BigWheel)
        tw::Rotate(*m_BigWheel, {0, 0, -270}, 5, tw::RotateMode::Exact).SetRelative(true).SetEase(tw::Ease::InSine);
    if (m_SmallWheel)
        tw::Rotate(*m_SmallWheel, {0, 0, -360}, 5, tw::RotateMode::Exact).SetRelative(true).SetEase(tw::Ease::InSine);
    auto& t = GetTransform();
    const engine::Vector3 s = t.LocalScale();
    // Ten half-second loops last the same 5 s as the wheels and the drive, and an even Yoyo count
    // ends on the starting scale.
    tw::Scale(t, engine::Vector3{s.x, s.y * 0.97f, 0}, 0.5f).SetLoops(10, tw::LoopType::Yoyo);
    const engine::Vector3 target = m_Target ? m_Target->Position() : t.Position();
    return tw::Move(t, target, 5).SetEase(tw::Ease::InSine);
}

}  // namespace Dreams::Tap
