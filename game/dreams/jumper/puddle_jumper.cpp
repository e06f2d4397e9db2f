/*
 * Scores landings on puddles and lets moving items knock the runner back. As with nails, a report
 * only starts a search under the runner's feet, and each puddle found adds a point. FlowerKiosk is
 * separate scenery that picks its figure when enabled.
 */
#include "game/dreams/jumper/puddle_jumper.h"

#include "engine/anim/animator.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "engine/math/random.h"
#include "game/dreams/runner/character_runner.h"
#include "game/dreams/runner/top_landing.h"

ENGINE_COMPONENT(PuddleJumper, "PuddleJumper");
ENGINE_COMPONENT(Puddle, "Puddle");
ENGINE_COMPONENT(FlowerKiosk, "FlowerKiosk");

void PuddleJumper::CollisionJumperItem(const EventsContainer::OnCollisionJumperItem& e) {
    if (!e.Value || !m_Runner) return;
    if (auto* puddle = dynamic_cast<Puddle*>(e.Value.Get())) {
        // A splashed puddle is ignored until its chunk is reset, so bouncing on it scores once.
        if (puddle->IsActive()) return;
        engine::Ref<Puddle> reporting(puddle);
        for (const auto& hit : TopLanding::Find<Puddle>(m_Runner->GroundedPosition())) {
            (void)hit;
            if (reporting) reporting->Activate();
            ++m_CountPoints;
            // Points made outside the round show with the next shown one.
            if (m_InGame) m_OnScoreUpdate.Invoke(m_CountPoints, true);
        }
        return;
    }
    if (dynamic_cast<MovableJumperItem*>(e.Value.Get())) m_Runner->CollisionWithObstacle();
}

void Puddle::Fields(engine::FieldVisitor& v) {
    JumperItemBase::Fields(v);
    v("m_Animator", m_Animator);
}

void Puddle::Activate() {
    JumperItemBase::Activate();
    if (m_Animator) m_Animator->SetTrigger("Activate");
}

void Puddle::Deactivate() {
    JumperItemBase::Deactivate();
    // Drops a trigger the animator has not used yet, which could otherwise play the splash on a
    // reset puddle.
    if (m_Animator) m_Animator->ResetTrigger("Activate");
}

void FlowerKiosk::Fields(engine::FieldVisitor& v) {
    v("m_Characters", m_Characters);
}

void FlowerKiosk::OnEnable() {
    for (auto& figure : m_Characters)
        if (figure) figure->SetActive(false);
    // Leaves before the draw, since an empty list has no valid index to pick.
    if (m_Characters.empty()) return;
    auto& shown = m_Characters[engine::Random::Range(0, static_cast<int>(m_Characters.size()))];
    if (shown) shown->SetActive(true);
}

void FlowerKiosk::OnDisable() {
    for (auto& figure : m_Characters)
        if (figure) figure->SetActive(false);
}
