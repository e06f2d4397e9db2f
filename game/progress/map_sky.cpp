/*
 * Runs three separate behaviours for the map's sky. A coroutine tied to enabling and disabling
 * picks one entry of m_Star per round and plays it from its first position. A star that is not a
 * duplicate rolls its speed, colour and scale once on waking and pushes the result to its linked
 * twin, so only one of the two ever rolls. The sky behaviour just starts its scroller.
 */
#include "game/progress/map_sky.h"

#include "engine/anim/animator.h"
#include "engine/core/component_registry.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/math/random.h"
#include "engine/render/sprite_renderer.h"
#include "engine/base/log.h"
#include "game/frame/camera_repeat_background.h"
#include "game/frame/mathematics.h"

ENGINE_COMPONENT(RandomStarsInMap, "RandomStarsInMap");
ENGINE_COMPONENT(SkyStar, "SkyStar");
ENGINE_COMPONENT(SkyInMap, "SkyInMap");
ENGINE_METHOD(RandomStarsInMap, EmmisionStars);
ENGINE_METHOD(RandomStarsInMap, EmmisionRandomStars);

void RandomStarsInMap::Fields(engine::FieldVisitor& v) {
    v("m_Star", m_Star);
}

void RandomStarsInMap::OnEnable() {
    EmmisionStars(true);
}

void RandomStarsInMap::OnDisable() {
    EmmisionStars(false);
}

void RandomStarsInMap::EmmisionStars(bool on) {
    if (on) {
        // A repeated call keeps the running coroutine: a second one would double the rate of
        // stars, and the handle needed to stop the first would be lost.
        if (m_Routine.IsNone() || !m_Routine.IsRunning()) m_Routine = StartCoroutine(Stars());
        return;
    }
    if (!m_Routine.IsNone()) StopCoroutine(m_Routine);
    m_Routine = {};
}

engine::Routine RandomStarsInMap::Stars() {
    // The first star comes 5 s after enabling, the next at 20 s, 35 s and so on. Enabling again
    // starts this count afresh.
    co_yield engine::WaitForSeconds{5};
    for (;;) {
        EmmisionRandomStars();
        co_yield engine::WaitForSeconds{15};
    }
}

void RandomStarsInMap::EmmisionRandomStars() {
    if (m_Star.empty()) return;
    // Relies on the integer Range leaving out its upper bound: with three entries the index is 0,
    // 1 or 2.
    auto& star = m_Star[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(m_Star.size())))];
    if (!star) return;
    star->SetOnFirstPosition();
    star->Move(2);
}

void SkyStar::Fields(engine::FieldVisitor& v) {
    v("m_Colors", m_Colors);
    v("m_SpriteRenderer", m_SpriteRenderer);
    v("m_Amimator", m_Amimator);
    v("m_DublicateInSecondBackground", m_DublicateInSecondBackground);
    v("m_IsDublicate", m_IsDublicate);
    v("m_MaxScale", m_MaxScale);
    v("m_MinScale", m_MinScale);
}

void SkyStar::Awake() {
    // A duplicate must not roll its own look, or it would overwrite the copied one whenever it
    // wakes after its source.
    if (m_IsDublicate) return;
    if (m_Amimator) m_Amimator->SetSpeed(engine::Random::Range(0.1f, 0.5f));
    if (m_SpriteRenderer && !m_Colors.empty())
        m_SpriteRenderer->SetColor(
            m_Colors[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(m_Colors.size())))]);
    const float s = engine::Random::Range(m_MinScale, m_MaxScale);
    GetTransform().SetLocalScale({s, s, s});
    // Comes last because the twin reads speed, colour and scale back from this star.
    if (m_DublicateInSecondBackground) m_DublicateInSecondBackground->SetDublicateParametr(*this);
}

float SkyStar::AnimationSpeed() const {
    return m_Amimator ? m_Amimator->Speed() : 1;
}

engine::Color SkyStar::Color() const {
    return m_SpriteRenderer ? m_SpriteRenderer->Color() : engine::Color::White();
}

engine::Vector3 SkyStar::Scale() const {
    return GetTransform().LocalScale();
}

void SkyStar::SetDublicateParametr(const SkyStar& star) {
    if (m_Amimator) m_Amimator->SetSpeed(star.AnimationSpeed());
    if (m_SpriteRenderer) m_SpriteRenderer->SetColor(star.Color());
    GetTransform().SetLocalScale(star.Scale());
}

void SkyInMap::Fields(engine::FieldVisitor& v) {
    v("m_Sky", m_Sky);
}

void SkyInMap::Awake() {
    if (!m_Sky) {
        engine::Log::Warning("SkyInMap: no scrolling sky set, the sky stays still");
        return;
    }
    m_Sky->StartMove();
}
